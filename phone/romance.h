// Romance, wedding and family.
#pragma once

#include <string>

#include "runtime/host/game.h"
#include "world/world.h"

void UpdateRelationshipStates();
// A partner greeted in the street may invite CJ home; true when it did.
bool OfferRomanceHome(const host::HostPool& pool, host::HostAddress player, host::HostAddress ped,
                      PersonRecord& person);
// The relationship status shown under a person's name ("" none).
std::string RelationshipStatusLabel(const PersonRecord& person);
