// Robbery and the deferred reactions it leaves behind.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"
#include "world/world.h"

// Identities whose stopping as an active offender has already earned honor.
extern std::unordered_set<uint32_t> paidOffenders;

// What a robbed person does (the number the "ROBBERY" log line shows).
enum RobberyOutcome : uint32_t {
    ROB_PAYS = 0,
    ROB_REFUSES = 1,
    ROB_FIGHTS = 2,
    ROB_FLEES = 3,
    ROB_NO_MONEY = 4,
    ROB_ROBBED_BEFORE = 5,
};
struct RobberyRoll {
    RobberyOutcome outcome = ROB_ROBBED_BEFORE;
    int32_t amount = 0;  // dollars offered (ROB_PAYS only)
};

// A ped that runs from the player once dueTick is reached.
struct DeferredReaction {
    PedRef ped;
    uint32_t dueTick = 0;  // GetTickCount ms; 0 = at once
};
extern std::vector<DeferredReaction> deferredReactions;

// A robbery reaches 3.8 m (squared metres), although its notice speaks of 4.
constexpr float kRobberyRangeSq = 14.44f;
// A paying victim gives at most this much.
constexpr int32_t kMaxRobberyPayout = 350;
// The player's money never goes above this.
constexpr int32_t kMaxPlayerMoney = 999999999;
// A ped's cash is an int16.
constexpr int32_t kMaxPedCash = 32767;
// The paying victim stands still this long, and runs off this late (ms).
constexpr uint32_t kRobberyFleeDelayMs = 4200;

// The threat CJ poses: his current weapon, whether it is loaded and whether
// he aims (+8), at most 95.
int32_t RobberyThreat(int32_t weaponType, bool loaded, bool aiming);
// Marks the person robbed (with its memory of it) and decides what it does;
// a person robbed before only gives ROB_ROBBED_BEFORE and keeps its record.
RobberyRoll RollRobberyOutcome(PersonRecord& person, int32_t threat, int32_t victimCash, bool armed, bool fighter);
// Moves `amount` dollars when both hold a non-negative sum, the amount is at
// most 32767, the giver has it and the receiver stays within 32767; false,
// with nothing changed, otherwise.
bool TransferCashToPed(int32_t& from, int32_t& to, int32_t amount);

void ClearDeferredReactions();
// Robs the focused person.
void TryRobFocusedPerson(const host::HostPool& pool, host::HostAddress player);
// Paying and penniless victims run from the player when their time comes.
void RunDeferredReactions(const host::HostPool& pool, host::HostAddress player);
