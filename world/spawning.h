// Spawning and restore of known persons near the player.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "runtime/host/game.h"

// Identities restored this session, and when each may be spawned again
// (tick deadline, 0 none).
extern std::unordered_set<uint32_t> restoredSet;
extern std::unordered_map<uint32_t, uint32_t> spawnCooldowns;

// The identity of the last manual restore; 0 none.
extern uint32_t reunionIdentity;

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

bool SpawnRequestPending();
void ClearSpawnRequest();
void RestorePendingIdentity(const host::HostPool& pool, host::HostAddress player, bool forced);
bool HasSpawnRoom(const host::HostPool& pool, bool forced);
// Asks for a known person to be spawned at a point; forcedBy names the
// feature of a forced request.
void RequestPersonSpawn(uint32_t id, const host::HostVec3& position, bool manual, SpawnFeature forcedBy);
// Brings an absent identity near a point the player is within 60 units of:
// a spawn forced by the feature at a relaxed safe arrival point, unless the
// identity is live or another spawn is pending.
void EnsurePersonNearPoint(const host::HostPool& pool, host::HostAddress player, uint32_t id,
                           const host::HostVec3& point, SpawnFeature forcedBy);
// The identity's bound ped is valid, alive, in the player's area and within
// 30 units of the player (3-D): a line it speaks is still heard.
bool IsIdentityNearPlayer(uint32_t identityId, const host::HostPool& pool, host::HostAddress player);
// Forgets the spawn state of an identity whose record is reused.
void ForgetSpawnState(uint32_t id);
// Drops restored identities that are no longer bound to a ped.
void DropUnboundRestoredIdentities(bool (*isBound)(uint32_t));
void ResetSpawningForNewProcess();
