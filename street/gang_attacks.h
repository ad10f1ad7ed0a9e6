// Gang attacks on the player, and the ped fields street features change for a
// while and give back: the gang members' hostility toward the player and the
// combat tuner's bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

// A member of a failed standoff who is to attack CJ.
struct GangAttackSlot {
    PedRef ped;
    int32_t gangType = 0;  // ped type of the gang when the slot was made
    uint32_t expiry = 0;   // GetTickCount ms: the slot ends unassigned then
    uint32_t nextTry = 0;  // not looked at before it; 0 = never looked at
};
// In creation order; only a failed standoff fills it (after emptying it).
extern std::vector<GangAttackSlot> gangAttackSlots;

// A gang member whose hostility bits toward the player's types are off.
struct GangFlagRestore {
    PedRef ped;
    int32_t gangType = 0;     // ped type when the entry was made
    uint32_t untilTick = 0;   // GetTickCount ms: the override lasts until then
    uint32_t savedBitsA = 0;  // bits 0x101 of the first mask before the override
    uint32_t savedBitsB = 0;  // bits 0x101 of the second mask
    uint8_t saved = 0;        // 1 once the two fields above hold the old bits
};
// At most kMaxGangFlagRestores entries, one per ped, in insertion order.
extern std::vector<GangFlagRestore> gangFlagRestores;
constexpr size_t kMaxGangFlagRestores = 64;

// The combat tuner's record of one ped: whether the prior values are held, the
// prior values and the values it applied.
struct CombatTuning {
    uint8_t saved = 0;
    uint8_t priorStance = 0;   // +0x46E & 0x48
    uint8_t priorCrouch = 0;   // +0x46F & 0x02
    uint8_t priorCombatA = 0;  // +0x719
    uint8_t priorCombatB = 0;  // +0x71A
    uint8_t appliedStance = 0;
    uint8_t appliedCrouch = 0;
    uint8_t appliedCombatA = 0;
    uint8_t appliedCombatB = 0;
};
struct CombatOverride {
    PedRef ped;
    CombatTuning tuning;
    uint32_t lastSeenTick = 0;  // GetTickCount ms of the last tuning
};
// At most kMaxCombatOverrides entries, one per ped, in insertion order.
extern std::vector<CombatOverride> combatOverrides;
constexpr size_t kMaxCombatOverrides = 32;

// Hostility bits of the player (type 0) and his gang (type 8).
constexpr uint32_t kPlayerHostilityBits = 0x101;
// The combat tuner's bits: hold position (+0x46E) and crouch (+0x46F).
constexpr uint8_t kStanceBits = 0x48;
constexpr uint8_t kCrouchBit = 0x02;
constexpr uint8_t kCrouchBlockedBit = 0x01;  // the game's own bit in +0x46F

// Slot timing (ms) and the attack the game is given.
constexpr uint32_t kGangAttackSlotMs = 8000;
constexpr uint32_t kGangAttackRetryMs = 250;
constexpr uint32_t kGangAttackTaskMs = 45000;
constexpr float kGangAttackRangeSq = 625.0f;  // 25 m
// Task type ids of the game's own fights.
constexpr int32_t kFirstCombatTaskType = 1000;
constexpr int32_t kLastCombatTaskType = 1034;

// A rival street gang: types 7..16 except Grove (8).
bool IsRivalGangPedType(int32_t pedType);
// Works the attack slots: gives the free members the game's attack on CJ.
void UpdateGangAttackSlots(const host::HostPool& pool, host::HostAddress player);
// With restoreAll, empties the slots and runs ResetGangTable; always clears
// the running standoff.
void ResetGangAttack(bool restoreAll);
// Switches the ped's hostility bits 0x101 off until untilTick, remembering the
// bits it had. False when the override could not be recorded (an invalid
// reference, or the list is full and holds no entry of the ped): the ped then
// keeps its hostility.
bool ClearPedFlagBitsTracked(const host::HostPool& pool, const PedRef& ped, int32_t gangType, uint32_t untilTick);
// Gives back the bits of overrides that ended (all false) or of every one.
void RestoreGangPedFlags(bool all);
// RestoreGangPedFlags(true), then every gang table entry becomes inactive.
void ResetGangTable();
// Forgets the gang attack slots without touching their peds.
void ClearGangAttackSlots();
// Puts one ped's tuned values back where the game has not changed them since.
void RestorePedBehaviourFlags(CombatTuning& tuning, host::HostAddress ped);
// Puts back every ped behaviour value the combat tuner changed and empties
// its list; given the pool as read this frame, which may be absent.
void RestoreAllPedBehaviourFlags(const host::HostPool& pool);

// Everything back to load time.
void ResetGangAttacksForNewProcess();
