// Gang standoffs and truces.
#pragma once

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

// Greet, provoke or defuse on a gang member; true when the standoff took it.
bool HandleGangMemberAction(const host::HostPool& pool, host::HostAddress player, const PedRef& focused, bool provoke);
void UpdateGangStandoff(const host::HostPool& pool, host::HostAddress player);
// Forgets the running standoff: its members, gang and deadline.
void ClearGangStandoff();
// CJ can talk the focused gang member down.
bool CanTalkDownGang(const host::HostPool& pool, const PedRef& focused);
// A gang standoff runs.
bool GangStandoffActive();
// Session reset: the three standoff timers.
void ResetStandoffTimers();
