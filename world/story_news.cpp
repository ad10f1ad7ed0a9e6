/*
 * Keeps a bounded list of headlines in the World and picks those the phone may show. New entries
 * go to the back, so both functions walk the list backwards to meet the latest first. Visibility
 * is judged on reading, so a stored headline can appear later, once its person's name is learned.
 */
#include "world/story_news.h"

#include "world/profiles.h"
#include "world/social_predicates.h"

namespace {
constexpr uint64_t kStoryNewsKinds = 14;
constexpr uint32_t kFirstPlainNewsKind = NEWS_ROBBED;
constexpr uint32_t kLastPlainNewsKind = NEWS_AVOID;
}  // namespace

bool AddStoryNews(World& w, uint32_t person, uint32_t kind, uint32_t other) {
    const size_t count = w.persons.size();
    if (person == 0 || person > count || other > count || kind < 1 || kind > kStoryNewsKinds ||
        w.nextStoryId >= kStoryIdCap)
        return false;
    // An entry of minute 100 absorbs the same news at 159, but at 160 a second entry is made.
    for (auto it = w.storyNews.rbegin(); it != w.storyNews.rend(); ++it) {
        if (it->person != person || it->kind != kind || it->minute > w.clock ||
            w.clock - it->minute >= kNewsMergeMinutes)
            continue;
        // The same news within the hour: it may only learn who else was in it.
        if (it->other == 0 && other != 0) {
            it->other = other;
            worldDirty = 1;
        }
        return false;
    }
    // The front entry is the oldest, so the full list gives it up.
    if (w.storyNews.size() >= kMaxStoryNews) w.storyNews.erase(w.storyNews.begin());
    w.storyNews.push_back(StoryNews{w.nextStoryId, person, other, kind, w.clock});
    w.nextStoryId += 1;
    worldDirty = 1;
    return true;
}

std::vector<StoryNews> CollectStoryNews(const World& w, uint32_t filter) {
    std::vector<StoryNews> out;
    const size_t count = w.persons.size();
    auto named = [&](uint32_t id) { return id != 0 && id <= count && IsNamedContact(w.persons[id - 1]); };
    for (auto it = w.storyNews.rbegin(); it != w.storyNews.rend(); ++it) {
        if (filter != 0 && it->person != filter) continue;
        const bool nameKnown =
            it->person != 0 && it->person <= count && (w.persons[it->person - 1].knowledge & 1u) != 0;
        // Kinds 1 to 6 need only the person's name known; from 7 on, one of the two must be a
        // named contact.
        if (named(it->person) || named(it->other) ||
            (nameKnown && it->kind >= kFirstPlainNewsKind && it->kind <= kLastPlainNewsKind))
            out.push_back(*it);
    }
    return out;
}
