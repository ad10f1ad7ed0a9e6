// Street actions: greet, provoke and defuse on the focused person, the peds
// held still for a street talk, and the persons who attacked CJ.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "runtime/host/game.h"
#include "runtime/paths.h"
#include "runtime/ped_refs.h"
#include "world/world.h"
#include "street/street_encounters.h"

// A ped that stands still facing CJ after a street talk or reaction; at most
// one entry per identity.
struct StreetHoldEntry {
    uint32_t identity = 0;
    PedRef ped;
    host::HostAddress task = 0;
    uint32_t holdUntilTick = 0;
};
extern std::vector<StreetHoldEntry> streetHoldList;

// Persons who attacked CJ unprovoked: identity -> tick until which they count
// as active offenders.
extern std::unordered_map<uint32_t, uint32_t> activeOffenders;

// No street line's cooldown runs and nobody speaks or waits to speak: a
// street action may run now.
bool StreetActionReady(uint32_t now);

// The action's number is the one the "WALK SOCIAL" log line shows.
enum StreetAction : uint32_t { GREET = 0, PROVOKE = 1, DEFUSE = 2 };

// Every street line pushes the shared cooldown this far ahead (ms).
constexpr uint32_t kStreetReplyCooldownMs = 2800;
constexpr uint32_t kNewsCooldownMs = 3000;
constexpr uint32_t kMemoryLineCooldownMs = 3500;
constexpr uint32_t kBusyCooldownMs = 3500;
constexpr uint32_t kMustGoCooldownMs = 4000;
constexpr uint32_t kGrudgeCooldownMs = 4000;
// A street action reaches this far (squared metres: 8 m).
constexpr float kStreetActionRangeSq = 64.0f;
// The attend task of a street hold runs this long (ms); the hold itself lasts
// until the line has been said and a second more.
constexpr int32_t kStreetHoldTaskMs = 15000;
constexpr uint32_t kStreetHoldAfterLineMs = 1000;
// A held ped is let go when the player is farther than this (squared m: 30 m).
constexpr float kStreetHoldRangeSq = 900.0f;
// A grudge of this much colours the person's answer to Greet and Defuse.
constexpr uint32_t kGrudgeReactionMin = 20;
// At this grievance a Defuse no longer works.
constexpr uint32_t kDefuseMaxGrievance = 55;

// A street action on the focused person.
void HandleStreetAction(const host::HostPool& pool, host::HostAddress player, StreetAction action);

// Defuse has something to calm: the person is angry, runs an attack the
// plug-in gave it, or holds a grudge; never for a blocked person, at feud, at
// grievance 55 or more, or twice in an encounter.
bool NeedsDefuse(const PersonRecord& person, const StreetEncounter& encounter, bool hasTrackedTask);
// The person felt let down by CJ: anger at least 30, grievance at least 15,
// and the argued flag.
void MarkLetDown(PersonRecord& person);
// A person with a grudge answers Greet and Defuse with it; true when it did.
bool HandleGrudgeReaction(PersonRecord& person, StreetAction action);
// Makes the ped stand still facing CJ until holdUntilTick (an existing hold of
// the identity only takes the new tick).
void HoldPedForStreetTalk(const host::HostPool& pool, uint32_t identity, const PedRef& ped, uint32_t holdUntilTick);
// Ends the street holds whose time is up, whose ped is gone or reserved, or
// whose ped the player left more than 30 m behind.
void ReleaseEndedStreetHolds(const host::HostPool& pool, host::HostAddress player);
// A person with a grudge met CJ in the street (avoided: it walked away).
void RecordStoryConfrontation(World& world, uint32_t identity, uint8_t avoided);

// Marks a person as an offender against the player until `untilTick`.
void MarkActiveOffender(uint32_t identityId, uint32_t untilTick);
// The person's offender tick is still ahead of now (signed difference).
bool IsActiveOffender(uint32_t identityId, uint32_t now);

// What a session reset ends of the street talk: the encounters, the reaction
// trend, the focus with its scan tick and the shared cooldown (the holds and
// offenders the reset empties itself).
void ResetStreetActionsForSession();
// Everything of the street talk, focus and help marker back to load time.
void ResetStreetActionsForNewProcess();
