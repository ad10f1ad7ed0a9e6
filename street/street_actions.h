// Street actions: greet, provoke, defuse, rob.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

// A ped that stands still facing CJ after a street talk or reaction; at most
// one entry per identity.
struct StreetHoldEntry {
    uint32_t identity = 0;
    PedRef ped;
    host::HostAddress task = 0;
    uint32_t holdUntilTick = 0;
};
extern std::vector<StreetHoldEntry> streetHoldList;

// Persons who attacked CJ unprovoked: identity -> tick until which they count
// as active offenders.
extern std::unordered_map<uint32_t, uint32_t> activeOffenders;

enum StreetAction : uint32_t { GREET = 1, PROVOKE = 2, DEFUSE = 3 };

// A street action on the focused person.
void HandleStreetAction(const host::HostPool& pool, host::HostAddress player, StreetAction action);

// Marks a person as an offender against the player until `untilTick`.
void MarkActiveOffender(uint32_t identityId, uint32_t untilTick);
// The person's offender tick is still ahead of now (signed difference).
bool IsActiveOffender(uint32_t identityId, uint32_t now);
void ResetStreetActionsForNewProcess();
