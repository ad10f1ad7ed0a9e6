// Ambushes: pickpockets, muggers, hotheads and lost wallets.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

void UpdateAmbushOutcome(const host::HostPool& pool, host::HostAddress player);
// The ped is the ambusher of a running hothead ambush.
bool IsHotheadAmbusher(const PedRef& ped);
// Ends the running ambush and removes its blip.
void ResetAmbushState();
// The person a revenge ambush acts for, set only while one starts (0 none).
extern uint32_t ambushAvenger;
// Starts an ambush of the kind against the player; false when none started.
bool StartAmbush(const host::HostPool& pool, host::HostAddress player, uint32_t kind);
// An ambush runs.
bool AmbushActive();
