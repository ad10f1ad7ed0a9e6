#include "world/districts.h"

void CountWeeklyLifeEvent(World&, uint32_t) {
    // Will roll the week's counters over when the week changed and count the event.
}

void AddStoryNews(World&, uint32_t, uint32_t, uint32_t) {
    // Will add the headline to the news pages, dropping the oldest past the cap.
}

std::vector<StoryNews> CollectStoryNews(const World&, uint32_t) {
    // Will list the headlines about named contacts, newest first.
    return {};
}
