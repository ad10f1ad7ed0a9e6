// Gang attacks on the player and the ped flags they change.
#pragma once

#include "runtime/host/game.h"

// Puts back every ped behaviour flag the plug-in changed; given the pool as
// read this frame, which may be absent.
void RestoreAllPedBehaviourFlags(const host::HostPool& pool);
void ResetGangAttack(bool clearCooldowns);
void ResetGangTable();
// Forgets the gang attack slots without touching their peds.
void ClearGangAttackSlots();
