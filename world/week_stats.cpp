/*
 * Counts life events per game week; a stored record of another week is replaced when the next
 * event is counted, while reading alone leaves it.
 */
#include "world/week_stats.h"

#include <algorithm>

namespace {
constexpr uint32_t kWeekCounterCount = 5;
}  // namespace

WeekStats CurrentWeekRecord(const World& w) {
    const uint64_t week = WeekOfClock(w.clock);
    if (w.weekStats.week == week) return w.weekStats;
    WeekStats fresh;
    fresh.week = week;
    return fresh;
}

void CountWeeklyLifeEvent(World& w, uint32_t kind) {
    w.weekStats = CurrentWeekRecord(w);
    // Kind 9 lands in counter 4.
    uint32_t& counter = w.weekStats.counters[std::min(kind, kWeekCounterCount - 1)];
    counter = SaturatingAdd(counter, 1);
}
