// Per-key cooldowns on the tick clock, kept in the order they were set: when
// the list is full, the entry set longest ago goes first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TickCooldown {
    uint32_t key = 0;
    uint32_t untilTick = 0;  // the key is cooling down until this tick
};
using TickCooldownList = std::vector<TickCooldown>;

// The key's cooldown is still ahead of now.
bool TickCooldownAhead(const TickCooldownList& list, uint32_t key, uint32_t now);
// The key cools down until untilTick and becomes the newest entry; beyond
// `cap` entries the oldest one is dropped.
void SetTickCooldown(TickCooldownList& list, uint32_t key, uint32_t untilTick, size_t cap);
