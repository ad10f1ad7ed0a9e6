// Combat behaviour of armed gang members near the player: their firing
// stance and combat bytes while they fight, and, while a script is busy, a
// target of their own for the idle ones.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"
#include "street/gang_attacks.h"

// Pass timing, process-wide (GetTickCount ms; 0 at load).
struct CombatPassState {
    uint32_t nextPassTick = 0;
    uint32_t startIndex = 0;  // the pool slot a pass starts at
};
extern CombatPassState combatPass;

constexpr uint32_t kCombatPassMs = 750;
constexpr uint32_t kCombatStartStep = 37;
// Entries not tuned for this long are given back (two passes).
constexpr uint32_t kCombatOverrideKeepMs = 1500;
// Peds within 80 m of the player are looked at; targets within 50 m of the
// shooter and 4 m of its height (squared metres, metres).
constexpr float kCombatReachSq = 6400.0f;
constexpr float kTargetReachSq = 2500.0f;
constexpr float kTargetHeightReach = 4.0f;
// Budgets of one pass.
constexpr uint32_t kMaxAttacksPerPass = 3;
constexpr uint32_t kMaxSearchesPerPass = 6;
constexpr uint32_t kMaxSightTestsPerPass = 24;
// A target already given to n shooters weighs n x 144 more (12 m squared).
constexpr float kShooterWeight = 144.0f;
constexpr uint32_t kArmedAttackMs = 18000;
// Weapon types that are tuned.
constexpr int32_t kFirstTunedWeapon = 22;
constexpr int32_t kLastTunedWeapon = 34;
// The tuning without a target assumes 15 m; the hold stance only beyond 9 m
// and the crouch from 4 m (squared metres).
constexpr float kNoTargetDistanceSq = 225.0f;
constexpr float kHoldStanceFromSq = 81.0f;
constexpr float kCrouchFromSq = 16.0f;
// Below this health a ped fights in the wounded mode.
constexpr float kWoundedHealth = 35.0f;
constexpr uint8_t kSteadyFloor = 45;   // tuning mode 1
constexpr uint8_t kDefaultFloor = 35;  // modes 0 and 2

// The range band (m) of a weapon type.
float CombatRangeBand(int32_t weaponType);
// Applies one ped's tuning and updates its record; d2 is the squared distance
// to its target.
void ApplyCombatTuning(CombatTuning& tuning, host::HostAddress ped, int32_t tuningMode, float d2, int32_t weaponType);
// Once a frame; busy: the game's mission byte or mission function; scriptBusy:
// IsHostScriptBusy.
void UpdateCombatAI(const host::HostPool& pool, host::HostAddress player, bool busy, bool scriptBusy);
// Back to load time.
void ResetCombatForNewProcess();
