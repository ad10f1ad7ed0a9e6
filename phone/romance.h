// Romance, wedding and family.
#pragma once

#include "runtime/host/game.h"
#include "world/world.h"

void UpdateRelationshipStates();
// A partner greeted in the street may invite CJ home; true when it did.
bool OfferRomanceHome(const host::HostPool& pool, host::HostAddress player, host::HostAddress ped,
                      PersonRecord& person);
