// The registry of ambient pedestrians: identities bound to live game peds.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

void RegisterAmbientPedestrians(const host::HostPool& pool, host::HostAddress player);
// The identity bound to the ped, 0 when none.
uint32_t PersonIdForPed(const PedRef& ped);
// Empties the index of present persons by 128-unit cell.
void ResetSpatialIndex();
