// Districts and their moods towards CJ, the counters of the game week, the
// story news of the phone's news pages and the sightings of known persons: the
// World's data and its rules. What a district's mood does in the street (the
// notice, the greetings and the fleeing) is society/district_moods.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/host/game.h"
#include "world/world.h"

// Counters of WeekStats.
enum WeekCounter : uint32_t {
    WEEK_MET = 0,
    WEEK_HELPED = 1,
    WEEK_ROBBERIES = 2,
    WEEK_OUTINGS = 3,
    WEEK_BIRTHDAY_GIFTS = 4,
};

enum StoryNewsKind : uint32_t {
    NEWS_ROBBED = 1,
    NEWS_HURT = 2,
    NEWS_HELPED = 3,
    NEWS_PEACE = 4,
    NEWS_CONFRONT = 5,
    NEWS_AVOID = 6,
    NEWS_SICK = 7,
    NEWS_JOB = 8,
    NEWS_WORK = 9,
    NEWS_FAMILY = 10,
    NEWS_RECOVERED = 11,
    NEWS_INSULT = 12,
    NEWS_MEMORY = 13,
    NEWS_DIED = 14,
};

// Moods at or beyond these make a district liked, a hero's, feared or hated.
constexpr int32_t kLikedMood = 40;
constexpr int32_t kHeroMood = 70;
constexpr int32_t kFearedMood = -kLikedMood;
// News of one person and kind less than this many minutes apart are one entry.
constexpr uint64_t kNewsMergeMinutes = 60;
constexpr uint32_t kStoryIdCap = 1000000000;

// The id of the first district rectangle holding (x, y) (lower bounds
// inside, upper bounds outside), 0 when none does.
uint32_t DistrictAt(float x, float y);
// The district of the player's position; 0 without a player.
uint32_t CurrentDistrictId();
// "DIST_" followed by the id.
std::string DistrictNameKey(uint32_t district);
std::string DistrictMoodKey(int32_t mood);
// Half price from mood 70, three quarters from 40; unknown districts pay full.
uint32_t ApplyDistrictDiscount(const World& world, uint32_t district, uint32_t price);
// The week's record, fresh (all 0) when the stored one is of another week.
WeekStats CurrentWeekRecord(const World& world);
// Counts one life event of the game week (WeekCounter; any larger kind counts
// as a birthday gift), saturating at 1000000.
void CountWeeklyLifeEvent(World& world, uint32_t kind);

// Adds a story headline about the person (and another, 0 none). False when
// the news merged into an entry of the last hour or was refused.
bool AddStoryNews(World& world, uint32_t identityId, uint32_t kind, uint32_t other);
// The headlines the phone may show, newest first; filter 0 keeps every person.
std::vector<StoryNews> CollectStoryNews(const World& world, uint32_t personFilter);

// Where a known person last saw a connected one; true when the World changed.
bool RecordSighting(World& world, uint32_t a, uint32_t b, float x, float y, float z);
