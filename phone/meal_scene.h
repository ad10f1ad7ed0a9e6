// The meal scene of a joint activity.
#pragma once

#include "runtime/host/game.h"

void StopEatTasks(const host::HostPool& pool, bool all);
