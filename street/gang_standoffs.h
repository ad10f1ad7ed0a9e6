// Gang standoffs and truces.
#pragma once

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

// Greet, provoke or defuse on a gang member; true when the standoff took it.
bool HandleGangMemberAction(const host::HostPool& pool, host::HostAddress player, const PedRef& focused, bool provoke);
void UpdateGangStandoff(const host::HostPool& pool, host::HostAddress player);
// Session reset: the three standoff timers.
void ResetStandoffTimers();
