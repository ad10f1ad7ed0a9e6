// Traffic reactions of pedestrians ahead of the player's car.
#pragma once

#include "runtime/host/game.h"

void UpdateTrafficReactions(const host::HostPool& pool, host::HostAddress player);
// Session reset: the reaction timers and the per-person cooldowns.
void ResetTrafficReactions();
