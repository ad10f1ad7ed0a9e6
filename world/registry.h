// The registry of ambient pedestrians: identities bound to live game peds.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"

// A game ped as the plug-in keeps it across frames.
struct PedRef {
    int32_t index = -1;
    uint8_t generation = 0;
    int32_t model = -1;
};

void RegisterAmbientPedestrians(const host::HostPool& pool, host::HostAddress player);
// The identity bound to the ped, 0 when none.
uint32_t PersonIdForPed(const PedRef& ped);
// Empties the index of present persons by 128-unit cell.
void ResetSpatialIndex();
