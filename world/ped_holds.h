// Holds that keep a ped in the world while a feature uses its person: the ped
// becomes a mission ped, and the hold remembers what to give back. The holds
// never name a feature: whether a person is still used is asked of the tests
// the conductor lists at build time (plugin/feature_ties.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

// Who asked for a spawn. A natural request (the restore, routines, the
// reunion key) is not forced; every other is forced by the feature that
// needs the person now. The ped a forced request lands is held for that
// feature, and the pending request and the hold both end when the feature
// no longer runs for the person.
enum SpawnFeature : uint8_t {
    SPAWN_NATURAL = 0,
    SPAWN_FOR_MEETING = 1,
    SPAWN_FOR_ACTIVITY = 2,
    SPAWN_FOR_SERVICE = 3,
    SPAWN_FOR_SCENE = 4,  // a relative who joins a walk
    SPAWN_FOR_RIDE = 5,   // the pickup of an accepted ride or talk request
};

constexpr size_t kSpawnFeatureCount = 6;

struct PedHold {
    PedRef ped;
    uint32_t owner = 0;  // the identity the ped is held for
    uint8_t savedCreator = host::kPedCreatorAmbient;
    bool guarded = false;       // the outing guard neutralised its fight settings
    bool savedFlag = false;     // bit 0 of the fight flag byte before the guard
    bool attackLogged = false;  // the guard logged a stopped attack of this hold's ped
    // The feature whose forced spawn made the ped; SPAWN_NATURAL for a hold
    // taken on a ped that was already there.
    SpawnFeature spawnFeature = SPAWN_NATURAL;
    std::array<uint32_t, host::kPedFightDwordCount> savedDwords{};
};

// One hold per ped, by pool index.
extern std::unordered_map<int32_t, PedHold> pedHolds;

// A question about one identity that a feature answers: does it use the
// person now?
using IdentityTest = bool (*)(uint32_t identity);
// Every feature that may be using a person (a scene event, the activity
// partner, a meeting, a drop-off, a recognition approach, a life offer, the
// battery event, a side request's asker), in the order they are asked.
extern const std::span<const IdentityTest> identityInUseTests;
// For each SpawnFeature, whether that feature still runs for the identity
// (nullptr for SPAWN_NATURAL, which never ends a hold).
extern const std::array<IdentityTest, kSpawnFeatureCount> spawnFeatureRunningTests;

void AddPedHold(const PedRef& ped, uint32_t owner, SpawnFeature spawnFeature = SPAWN_NATURAL);
void ReleasePedHoldsOf(uint32_t owner);
void ReleaseAllPedHolds();
// The identity is still used by a feature; its holds must stay.
bool IsIdentityInUse(uint32_t identity);
// The feature still runs for the identity: its meeting is active, it is the
// activity partner, the service provider, in a community scene, or the
// person of the accepted ride or talk request.
bool IsSpawnFeatureRunning(SpawnFeature feature, uint32_t identity);
// Releases the holds of persons a forced spawn brought for a feature that no
// longer runs for them, unless another feature uses them now.
void ReleaseHoldsOfEndedSpawns();
void ReleaseIdentityIfIdle(uint32_t identity);
// A hold at the pool index whose reference still names its ped.
bool HasValidHoldAt(int32_t poolIndex);
void ResetPedHoldsForNewProcess();
