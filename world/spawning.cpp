#include "world/spawning.h"

std::unordered_set<uint32_t> restoredSet;
std::unordered_map<uint32_t, uint32_t> spawnCooldowns;
uint32_t reunionIdentity = 0;

bool SpawnRequestPending() {
    // Will report a requested spawn that has not yet happened.
    return false;
}

void ClearSpawnRequest() {
    // Will drop the requested spawn.
}

void RestorePendingIdentity(const host::HostPool&, host::HostAddress, bool) {
    // Will spawn the requested person's ped once there is room.
}

bool HasSpawnRoom(const host::HostPool&, bool) {
    // Will count free ped slots against the spawn reserve.
    return false;
}

void RequestPersonSpawn(uint32_t, const host::HostVec3&, bool, bool) {
    // Will record the spawn request that RestorePendingIdentity carries out.
}

void ForgetSpawnState(uint32_t id) {
    restoredSet.erase(id);
    spawnCooldowns.erase(id);
}

void DropUnboundRestoredIdentities(bool (*isBound)(uint32_t)) {
    for (auto it = restoredSet.begin(); it != restoredSet.end();) {
        it = isBound(*it) ? std::next(it) : restoredSet.erase(it);
    }
}

void ResetSpawningForNewProcess() {
    restoredSet.clear();
    spawnCooldowns.clear();
}
