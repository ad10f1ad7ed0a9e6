// The queue of delayed consequences as data: what may be queued, and when it
// falls due. Carrying them out is society/consequences.h.
#pragma once

#include <cstdint>

#include "world/world.h"

// Kinds of delayed consequence.
enum ConsequenceKind : uint32_t {
    LATER_THANKS = 1,
    LATER_GIFT_OR_THANKS = 2,
    LATER_REVENGE = 3,
    LATER_FAVOUR_MARK = 4,
    LATER_VISIT = 5,
    LATER_STORY_STEP = 6,
    LATER_INTRODUCTION = 7,
};

// Queues a delayed consequence for the person (other: a second person, 0
// none); false when it was not queued.
bool ScheduleConsequence(World& world, uint32_t identityId, uint32_t kind, uint32_t other = 0);
