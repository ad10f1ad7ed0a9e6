// Combat behaviour of armed peds.
#pragma once

#include "runtime/host/game.h"

void UpdateCombatAI(const host::HostPool& pool, host::HostAddress player, bool missionBusy, bool scriptBusy);
