/*
 * Probes linearly from the seed for an unused index, with the caller's state carrying one bit per
 * used index between calls.
 */
#include "runtime/fresh_variant.h"

#include <algorithm>

uint32_t PickFreshVariant(FreshVariantState& state, uint32_t n, uint32_t seed) {
    n = std::clamp<uint32_t>(n, 1, kMaxFreshVariants);
    uint32_t all = (1u << n) - 1u;
    // lastIndex outlives this reset: with n 3, last 2 and seed 5, index 2 is skipped and 0
    // returned.
    if ((state.usedMask & all) == all) state.usedMask = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t k = (seed + i) % n;
        if ((state.usedMask & (1u << k)) == 0 && (n == 1 || k != state.lastIndex)) {
            state.lastIndex = k;
            state.usedMask |= 1u << k;
            return k;
        }
    }
    uint32_t k = (state.lastIndex + 1) % n;
    state.lastIndex = k;
    state.usedMask = 1u << k;
    return k;
}
