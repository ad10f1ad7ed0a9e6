// Requests and birthdays.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"
#include "world/world.h"

// Once a second: contacts' requests and birthdays, then the district mood.
void UpdateRequestsAndBirthdays(const host::HostPool& pool, host::HostAddress player);
void ResetRequestsForNewProcess();
// Completes the open request of that kind by that person; true when one was
// completed.
bool CompleteRequest(World& world, uint32_t kind, uint32_t identityId);
