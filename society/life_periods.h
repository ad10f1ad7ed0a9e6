// Life periods of journal persons (sickness, job search, new work, family
// time) and the grudge onset of old harm.
#pragma once

#include <cstdint>

#include "world/world.h"
#include "society/consequences.h"

// Life period kinds beyond those that block meetings.
constexpr uint32_t kLifeWork = 3;

// Starts a life period of kind 1..4 for a named journal person; false when
// refused.
bool StartLifePeriod(World& world, uint32_t identityId, uint32_t kind);
// Moves the person's life on: a grudge onset, the first life event, a new
// period or the end of one; busy persons only get the first two. True when
// something changed.
bool UpdatePersonLifeState(World& world, uint32_t identityId, bool busy);
