// Spawning and restore of known persons near the player.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"
#include "world/ped_holds.h"
#include "world/person_queries.h"
#include "world/restored_identities.h"

// The person the reunion key brings back: the last manual restore, or the
// person whose contact page the phone showed since; 0 none.
extern uint32_t reunionIdentity;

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
void ResetSpawningForNewProcess();
