// Districts, weeks, news and sightings.
#pragma once

#include <cstdint>

#include "world/world.h"
#include <vector>

// Counts one life event of the game week (0 persons met, 1 helped, 2
// robberies, 3 outings, 4 birthday gifts).
void CountWeeklyLifeEvent(World& world, uint32_t counter);
// Adds a story headline about the person (and another, 0 none).
void AddStoryNews(World& world, uint32_t identityId, uint32_t kind, uint32_t other);
// Story news, newest first; a non-zero person keeps only that person's.
std::vector<StoryNews> CollectStoryNews(const World& world, uint32_t person);
