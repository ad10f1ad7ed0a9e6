/*
 * Keeps one entry per key by erasing before appending, so position in the list shows age and
 * trimming from the front drops the oldest.
 */
#include "runtime/tick_cooldowns.h"

#include <algorithm>

#include "runtime/game_state.h"

bool TickCooldownAhead(const TickCooldownList& list, uint32_t key, uint32_t now) {
    const auto it = std::find_if(list.begin(), list.end(), [key](const TickCooldown& e) { return e.key == key; });
    // An untilTick of 0 counts as already reached.
    return it != list.end() && !IsTickReached(now, it->untilTick);
}

void SetTickCooldown(TickCooldownList& list, uint32_t key, uint32_t untilTick, size_t cap) {
    std::erase_if(list, [key](const TickCooldown& e) { return e.key == key; });
    list.push_back(TickCooldown{key, untilTick});
    if (list.size() > cap) list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - cap));
}
