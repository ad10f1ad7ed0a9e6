// The street's trend of reactions to CJ: every third different person who
// reacts the same way within ten minutes moves honor by one step.
#pragma once

#include <cstdint>
#include <unordered_map>

// A person's reaction counts again for the trend after this long (ms).
constexpr uint32_t kReactionTrendWindowMs = 600000;
// Persons of one sign that make one honor step.
constexpr uint32_t kReactionTrendPersons = 3;

struct ReactionTrend {
    std::unordered_map<uint32_t, uint32_t> positive;  // identity -> tick of its reaction
    std::unordered_map<uint32_t, uint32_t> negative;
    uint32_t positiveCount = 0;
    uint32_t negativeCount = 0;
};
extern ReactionTrend reactionTrend;

// The honor step of a street reaction: +1 or -1 when it is the third new
// person of its sign, else 0 (also for identity 0).
int32_t NoteReactionForTrend(uint32_t identity, bool positive, uint32_t now);
void ResetReactionTrend();
