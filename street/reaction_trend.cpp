/*
 * Counts different people for each sign of reaction and returns an honor step for every third one,
 * leaving the caller to apply it.
 */
#include "street/reaction_trend.h"

#include <iterator>

ReactionTrend reactionTrend;

int32_t NoteReactionForTrend(uint32_t identity, bool positive, uint32_t now) {
    if (identity == 0) return 0;
    std::unordered_map<uint32_t, uint32_t>& seen = positive ? reactionTrend.positive : reactionTrend.negative;
    uint32_t& count = positive ? reactionTrend.positiveCount : reactionTrend.negativeCount;
    for (auto it = seen.begin(); it != seen.end();) {
        it = now - it->second >= kReactionTrendWindowMs ? seen.erase(it) : std::next(it);
    }
    // A repeat keeps its first tick, so the window runs from the reaction that counted.
    if (!seen.emplace(identity, now).second) return 0;
    if (++count < kReactionTrendPersons) return 0;
    count = 0;
    return positive ? +1 : -1;
}

void ResetReactionTrend() { reactionTrend = ReactionTrend{}; }
