// Street requests and life offers.
#pragma once

#include <cstdint>

#include "runtime/ped_tasks.h"

void ShiftLifeOfferTimers(uint32_t pausedMs);
#include "runtime/host/game.h"

// Night calls may not start again before this tick; 0 none.
extern uint32_t nightCallCooldownTick;
// Starts a street request of a kind (6 the night call); true when one started.
bool StartStreetRequest(const host::HostPool& pool, host::HostAddress player, uint32_t kind);
// The person of the running life offer.
bool IsLifeOfferPerson(uint32_t identityId);
// The life offer's companion ped and task; null when none runs.
PedTaskRef* LifeOfferCompanionTask();
// Locks again the house entrances a night stay opened, once the player is
// outdoors.
void RelockEntrances();
