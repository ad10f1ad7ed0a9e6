// The World's mailbox as data: storing a message, within the list's cap and
// the id counter's limit. What the phone shows and sends is phone/messages.h.
#pragma once

#include <cstdint>
#include <string>

#include "world/world.h"

// No message is stored once the id counter reaches this; the player stops
// texting one below it.
constexpr uint32_t kMessageIdLimit = 1000000000;

// Stores a message; its id, or 0 when nothing was stored.
uint32_t AddMessage(World& world, uint32_t personId, const std::string& text, bool outgoing, uint32_t kind,
                    uint32_t subjectId, bool viaCall);
