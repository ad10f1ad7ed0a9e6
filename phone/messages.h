// Phone messages: the mailbox's store and the player's texting.
#pragma once

#include <cstdint>
#include <string>

#include "world/world.h"

// Stores a message in the person's thread; false when it was not stored.
bool AddMessage(World& world, uint32_t personId, const std::string& text, bool outgoing, uint32_t kind,
                uint32_t subjectId, bool viaCall);
