// Questions about a person's place in the social world.
#pragma once

#include <cstdint>

#include "world/world.h"

// The person has an appointment that is scheduled or due.
bool HasActiveAppointment(const World& world, uint32_t identityId);
// Alive, present, not blocked or robbed, anger <= 29, grievance <= 39.
bool IsApproachable(const PersonRecord& person);
// The person is sick or with family for now.
bool IsLifeStateBlocking(const World& world, const PersonRecord& person);
