#include "world/districts.h"

#include <algorithm>
#include <utility>

#include "runtime/world_queries.h"
#include "world/archive.h"
#include "world/connections.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/social_predicates.h"

namespace {
struct DistrictRect {
    uint32_t id;
    float minX, minY, maxX, maxY;
};
// District 5 has two rectangles; the first row holding a point wins.
constexpr std::array<DistrictRect, 12> kDistrictRects = {{
    {1, 2222, -1852, 2632, -1628},
    {2, 1812, -1852, 2222, -1577},
    {3, 1812, -1577, 2222, -1100},
    {4, 2222, -1628, 2997, -1000},
    {9, 1300, -2892, 2200, -2150},
    {5, 1812, -2150, 2997, -1852},
    {5, 2200, -2892, 2997, -2150},
    {6, 1300, -1852, 1812, -1000},
    {7, 787, -1100, 1812, -500},
    {8, 44, -2150, 1300, -1100},
    {10, -2997, -1250, -1213, 1700},
    {11, 869, 596, 2997, 2993},
}};

constexpr int32_t kHatedMood = -kHeroMood;
constexpr uint32_t kMaxDistrictId = 11;
constexpr uint32_t kWeekCounterCount = 5;
constexpr uint64_t kStoryNewsKinds = 14;
constexpr uint32_t kFirstPlainNewsKind = NEWS_ROBBED;
constexpr uint32_t kLastPlainNewsKind = NEWS_AVOID;

host::HostVec3 PlayerPosition(host::HostAddress player) { return GetEntityPosition(player); }
}  // namespace

uint32_t DistrictAt(float x, float y) {
    for (const DistrictRect& r : kDistrictRects) {
        if (r.minX <= x && x < r.maxX && r.minY <= y && y < r.maxY) return r.id;
    }
    return 0;
}

uint32_t CurrentDistrictId() {
    host::HostAddress player = host::HostGetPlayerPed();
    if (player == 0) return 0;
    host::HostVec3 at = PlayerPosition(player);
    return DistrictAt(at.x, at.y);
}

std::string DistrictNameKey(uint32_t district) { return "DIST_" + std::to_string(district); }

std::string DistrictMoodKey(int32_t mood) {
    if (mood >= kHeroMood) return "DIST_MOOD_HERO";
    if (mood >= kLikedMood) return "DIST_MOOD_LIKED";
    if (mood <= kHatedMood) return "DIST_MOOD_HATED";
    if (mood <= kFearedMood) return "DIST_MOOD_FEARED";
    return "DIST_MOOD_NEUTRAL";
}

uint32_t ApplyDistrictDiscount(const World& w, uint32_t district, uint32_t price) {
    if (district > kMaxDistrictId) return price;
    const int32_t mood = w.districtMood[district];
    if (mood >= kHeroMood) return price / 2;
    if (mood >= kLikedMood) return static_cast<uint32_t>(static_cast<uint64_t>(price) * 3 / 4);
    return price;
}

WeekStats CurrentWeekRecord(const World& w) {
    const uint64_t week = WeekOfClock(w.clock);
    if (w.weekStats.week == week) return w.weekStats;
    WeekStats fresh;
    fresh.week = week;
    return fresh;
}

void CountWeeklyLifeEvent(World& w, uint32_t kind) {
    w.weekStats = CurrentWeekRecord(w);
    uint32_t& counter = w.weekStats.counters[std::min(kind, kWeekCounterCount - 1)];
    counter = SaturatingAdd(counter, 1);
}

bool AddStoryNews(World& w, uint32_t person, uint32_t kind, uint32_t other) {
    const size_t count = w.persons.size();
    if (person == 0 || person > count || other > count || kind < 1 || kind > kStoryNewsKinds ||
        w.nextStoryId >= kStoryIdCap)
        return false;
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
        if (named(it->person) || named(it->other) ||
            (nameKnown && it->kind >= kFirstPlainNewsKind && it->kind <= kLastPlainNewsKind))
            out.push_back(*it);
    }
    return out;
}

bool RecordSighting(World& w, uint32_t a, uint32_t b, float x, float y, float z) {
    const size_t count = w.persons.size();
    if (a == 0 || b == 0 || a == b || a > count || b > count || !IsValidWorldPosition(x, y, z)) return false;
    const PersonRecord& seer = std::as_const(w.persons)[a - 1];
    const PersonRecord& seen = std::as_const(w.persons)[b - 1];
    if (!IsNamedContact(seer) || !IsNamedContact(seen) || !seer.alive || !seen.alive) return false;
    const uint32_t bond = FindConnection(w, a, b);
    if (bond == 0 || bond == CONN_RIVAL + 1) return false;
    for (Sighting& s : w.sightings) {
        if (s.personA != a || s.personB != b) continue;
        if (s.minute == w.clock) return false;
        s.minute = w.clock;
        s.x = x;
        s.y = y;
        s.z = z;
        return true;
    }
    if (w.sightings.size() >= kMaxSightings) {
        auto oldest = std::min_element(w.sightings.begin(), w.sightings.end(),
                                       [](const Sighting& l, const Sighting& r) { return l.minute < r.minute; });
        w.sightings.erase(oldest);
    }
    w.sightings.push_back(Sighting{a, b, w.clock, x, y, z, 0});
    return true;
}
