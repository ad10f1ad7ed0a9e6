// The tasks the features give held peds, and how they end: a street hold's
// task, the drop-offs, the meetings' peds, the activity partner's and the
// life offer's companion's tasks. The holds themselves are world/ped_holds.h.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"
#include "world/ped_holds.h"

void DropIdentityPedTasks(uint32_t identity);
void ReleaseDropOffPeds();
void ReleaseMeetingPeds();
void AbortPartnerTask();
void AbortCompanionTask();
bool IsPedIdleOrPartner(host::HostAddress ped, uint32_t identity);
