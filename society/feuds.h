// Feuds and social street life.
#pragma once

#include "runtime/host/game.h"

void UpdateFeudAttacks(const host::HostPool& pool, host::HostAddress player);
void UpdateSocialStreetLife(const host::HostPool& pool, host::HostAddress player);
// Session reset: the street life's ticks, start indexes and cached contacts.
void ResetSocialStreetLife();
// A newly loaded plug-in: the street life and the feud attack cooldowns,
// which no session reset clears.
void ResetFeudsForNewProcess();
