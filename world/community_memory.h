// Community memory: what persons remember and tell of CJ.
#pragma once

#include <cstdint>

#include "world/world.h"

// The mood of CJ's phone message to the person; false when it had no effect.
bool ApplyReplyMood(World& world, uint32_t identityId, uint32_t code);
