// Ambushes: pickpockets, muggers, hotheads and lost wallets.
#pragma once

#include "runtime/host/game.h"

void UpdateAmbushOutcome(const host::HostPool& pool, host::HostAddress player);
