// The story news of the phone's news pages: headlines about persons, merged
// within the hour, and the ones the phone may show.
#pragma once

#include <cstdint>
#include <vector>

#include "world/world.h"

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

// News of one person and kind less than this many minutes apart are one entry.
constexpr uint64_t kNewsMergeMinutes = 60;
constexpr uint32_t kStoryIdCap = 1000000000;

// Adds a story headline about the person (and another, 0 none). False when
// the news merged into an entry of the last hour or was refused.
bool AddStoryNews(World& world, uint32_t identityId, uint32_t kind, uint32_t other);
// The headlines the phone may show, newest first; filter 0 keeps every person.
std::vector<StoryNews> CollectStoryNews(const World& world, uint32_t personFilter);
