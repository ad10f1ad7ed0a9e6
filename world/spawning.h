// Spawning and restore of known persons near the player.
#pragma once

#include "runtime/host/game.h"

bool SpawnRequestPending();
void ClearSpawnRequest();
void RestorePendingIdentity(const host::HostPool& pool, host::HostAddress player, bool forced);
bool HasSpawnRoom(const host::HostPool& pool, bool forced);
