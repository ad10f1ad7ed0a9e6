// Running street requests: rides, visits and night stays.
#pragma once

#include <cstdint>
#include "runtime/host/game.h"

void UpdateStreetRequestSession(const host::HostPool& pool, host::HostAddress player, uint32_t frameDeltaMs);
