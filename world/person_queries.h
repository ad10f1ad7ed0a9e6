// Questions about a person that features outside the World ask.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"
#include "world/households.h"

// The identity's bound ped is valid, alive, in the player's area and within
// 30 units of the player (3-D): a line it speaks is still heard.
bool IsIdentityNearPlayer(uint32_t identityId, const host::HostPool& pool, host::HostAddress player);
// The same on the game's ped pool and player.
bool IsIdentityNearPlayer(uint32_t identityId);
// The identity's ped stands beside the player for a talk in person: no story
// scene runs; both on foot and available, CJ holding no weapon beyond type 1;
// the ped bound, valid, eligible, not kept by the game, in the player's area,
// within 5 units, less than 2.5 units apart in height and on screen. `out`
// receives the ped.
bool IsIdentityBesidePlayer(host::HostAddress player, uint32_t identityId, PedRef& out);
// The person and CJ know each other: its name learned, in the journal,
// helped, out together, or one of CJ's own gang.
bool IsAcquainted(const PersonRecord& person);
