// Ambushes: pickpockets, muggers, hotheads and lost wallets.
#pragma once

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

void UpdateAmbushOutcome(const host::HostPool& pool, host::HostAddress player);
// The ped is the ambusher of a running hothead ambush.
bool IsHotheadAmbusher(const PedRef& ped);
// Ends the running ambush and removes its blip.
void ResetAmbushState();
// Starts an ambush of a kind (1..4) now; false, with nothing changed, when it cannot.
bool StartAmbush(const host::HostPool& pool, host::HostAddress player, uint32_t kind);
// An ambush runs.
bool AmbushActive();
