// Street requests and life offers.
#pragma once

#include <cstdint>

void ShiftLifeOfferTimers(uint32_t pausedMs);
// Locks again the house entrances a night stay opened, once the player is
// outdoors.
void RelockEntrances();
