// Holds that keep a ped in the world while a feature uses its person: the ped
// becomes a mission ped, and the hold remembers what to give back.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"
#include "world/spawning.h"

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
void DropIdentityPedTasks(uint32_t identity);
void ReleaseDropOffPeds();
void ReleaseMeetingPeds();
void AbortPartnerTask();
void AbortCompanionTask();
bool IsPedIdleOrPartner(host::HostAddress ped, uint32_t identity);
// A hold at the pool index whose reference still names its ped.
bool HasValidHoldAt(int32_t poolIndex);
void ResetPedHoldsForNewProcess();
