// The counters of the game week: the World's record of the week's life
// events, as the phone's pages show them.
#pragma once

#include <cstdint>

#include "world/world.h"

// Counters of WeekStats.
enum WeekCounter : uint32_t {
    WEEK_MET = 0,
    WEEK_HELPED = 1,
    WEEK_ROBBERIES = 2,
    WEEK_OUTINGS = 3,
    WEEK_BIRTHDAY_GIFTS = 4,
};

// The week's record, fresh (all 0) when the stored one is of another week.
WeekStats CurrentWeekRecord(const World& world);
// Counts one life event of the game week (WeekCounter; any larger kind counts
// as a birthday gift), saturating at 1000000.
void CountWeeklyLifeEvent(World& world, uint32_t kind);
