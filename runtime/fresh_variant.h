// A no-repeat chooser over n variants: within a cycle every index comes once,
// and a new cycle never starts with the index the last one ended on.
#pragma once

#include <cstdint>

struct FreshVariantState {
    uint32_t usedMask = 0;
    uint32_t lastIndex = 31;  // none
};

// At most this many variants; more are chosen among the first 30.
constexpr uint32_t kMaxFreshVariants = 30;

// An index 0..n-1 (n taken as 1..30), starting the search at seed mod n.
uint32_t PickFreshVariant(FreshVariantState& state, uint32_t n, uint32_t seed);
