// Tasks the plug-in gives game peds.
#pragma once

#include "runtime/host/game.h"

// Takes back tracked tasks that ran out (or all of them).
void StopExpiredPedTasks(const host::HostPool& pool, bool all);
