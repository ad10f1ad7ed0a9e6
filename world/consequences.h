// Personal stories and delayed consequences.
#pragma once

#include "runtime/host/game.h"

void ProcessDueConsequences(const host::HostPool& pool, host::HostAddress player, bool revengeAllowed);
