// Street requests and life offers.
#pragma once

#include <cstdint>

#include "runtime/ped_tasks.h"

void ShiftLifeOfferTimers(uint32_t pausedMs);
// The person of the running life offer.
bool IsLifeOfferPerson(uint32_t identityId);
// The life offer's companion ped and task; null when none runs.
PedTaskRef* LifeOfferCompanionTask();
// Locks again the house entrances a night stay opened, once the player is
// outdoors.
void RelockEntrances();
