// Persons at feud with CJ attacking him in the street.
#pragma once

#include "runtime/host/game.h"

void UpdateFeudAttacks(const host::HostPool& pool, host::HostAddress player);
// A newly loaded plug-in: the feud attack cooldowns, which no session reset
// clears.
void ResetFeudsForNewProcess();
