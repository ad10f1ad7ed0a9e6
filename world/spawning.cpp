#include "world/spawning.h"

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
