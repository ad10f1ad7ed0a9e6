#include "world/districts.h"

#include <algorithm>

#include "phone/activities.h"
#include "phone/phone_state.h"
#include "runtime/hash.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_refs.h"
#include "runtime/ped_tasks.h"
#include "runtime/status_banner.h"
#include "runtime/game_state.h"
#include "world/person_voice.h"
#include "runtime/world_queries.h"
#include "street/ambient_lines.h"
#include "street/focus.h"
#include "street/side_events.h"
#include "world/archive.h"
#include "world/connections.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/social_predicates.h"

DistrictWatch districtWatch;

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

constexpr int32_t kFearedMood = -kLikedMood;
constexpr int32_t kHatedMood = -kHeroMood;
constexpr uint32_t kMaxDistrictId = 11;
constexpr uint32_t kWeekCounterCount = 5;
constexpr uint64_t kStoryNewsKinds = 14;
constexpr uint32_t kFirstPlainNewsKind = NEWS_ROBBED;
constexpr uint32_t kLastPlainNewsKind = NEWS_AVOID;

// District lines: at most one every 20..45 s, from a person 3..15 m away.
constexpr uint32_t kDistrictLineBaseMs = 20000;
constexpr uint32_t kDistrictLineSpreadMs = 25000;
constexpr float kSpeakerMinDistanceSq = 9.0f;
constexpr float kSpeakerMaxDistanceSq = 225.0f;
constexpr int32_t kLikedSpeakerOpinion = 10;
constexpr int32_t kFearedSpeakerAffinity = 30;
constexpr int32_t kDistrictGesture = 12;

bool IsFeltMood(int32_t mood) { return mood >= kLikedMood || mood <= kFearedMood; }

host::HostVec3 PlayerPosition(host::HostAddress player) { return GetEntityPosition(player); }

// The nearest bound person 3..15 m from the player who remembers an incident
// and feels about CJ as the district does; 0 none.
host::HostAddress FindDistrictSpeaker(const host::HostPool& pool, host::HostAddress player, bool liked,
                                      uint32_t& speaker) {
    const host::HostVec3 at = PlayerPosition(player);
    float best = kSpeakerMaxDistanceSq;
    host::HostAddress found = 0;
    speaker = 0;
    for (int32_t i = 0; i < pool.size; ++i) {
        host::HostAddress ped = PoolObjectAddress(pool, i, host::kPedObjectSize);
        std::optional<PedRef> ref = RefOfLivePed(pool, ped);
        if (!ref) continue;
        uint32_t m = PersonIdForPed(*ref);
        if (m == 0 || m > world.persons.size()) continue;
        if (m == ActivityPartnerIdentity() || HasActiveAppointment(world, m) || IsInSceneEvent(m) ||
            IsRecognitionApproachPerson(m))
            continue;
        const PersonRecord& record = world.persons[m - 1];
        if (record.incidentId == 0) continue;
        if (liked ? record.communityOpinion < kLikedSpeakerOpinion
                  : (record.communityOpinion > -kLikedSpeakerOpinion || record.affinity >= kFearedSpeakerAffinity))
            continue;
        if (!IsEligibleAmbientPed(ped, player) || host::HostPedInVehicle(ped) || host::HostPedArea(ped) != 0 ||
            !(host::HostPedHealth(ped) > 0.0f) || !IsPedIdle(ped))
            continue;
        host::HostVec3 p = GetEntityPosition(ped);
        float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
        float d = dx * dx + dy * dy + dz * dz;
        if (d < kSpeakerMinDistanceSq || !(d < best) || !HasLineOfSightToPoint(ped, at)) continue;
        best = d;
        found = ped;
        speaker = m;
    }
    return found;
}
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

void UpdateDistrictMood(const host::HostPool& pool, host::HostAddress player) {
    if (player == 0 || host::HostPedArea(player) != 0) return;
    const host::HostVec3 at = PlayerPosition(player);
    const uint32_t district = DistrictAt(at.x, at.y);
    const int32_t mood = world.districtMood[district];
    if (!districtWatch.seen || district != districtWatch.lastDistrict) {
        if (districtWatch.seen && IsFeltMood(mood)) {
            ShowStatusMessage(TextForKey(DistrictNameKey(district)) + ": " + TextForKey(DistrictMoodKey(mood)));
        }
        districtWatch.seen = true;
        districtWatch.lastDistrict = district;
    }
    const uint32_t now = host::OsTickCount();
    if (phoneOpen || focusActive || AnyHelpInteractionActive() || AnySceneEventActive() ||
        ActivityPartnerIdentity() != 0 || !IsTickReached(now, subtitle.endTick) || host::HostPedInVehicle(player) ||
        !IsTickReached(now, districtWatch.nextLineTick) || host::HostNativeConversationActive())
        return;
    if (!IsFeltMood(mood) || !IsHostPoolUsable(pool)) return;
    districtWatch.nextLineTick = now + kDistrictLineBaseMs + HashMix32(now) % kDistrictLineSpreadMs;
    const bool liked = mood >= kLikedMood;
    uint32_t speaker = 0;
    host::HostAddress ped = FindDistrictSpeaker(pool, player, liked, speaker);
    if (ped == 0) return;
    const PersonRecord& record = world.persons[speaker - 1];
    if (liked) {
        std::optional<PedRef> ref = RefOfLivePed(pool, ped);
        GivePedSecondaryTask(pool, ref->poolIndex, ref->generation, ref->modelId, kDistrictGesture);
        SpeakLine(record, "DIST_HELLO_" + std::to_string(HashMix32(now + 3) & 3), VOICE_HONORHIGH);
    } else if (MakePedFleeFrom(ped, player)) {
        SpeakLine(record, "DIST_FEAR_" + std::to_string(HashMix32(now + 5) % 3), VOICE_HONORLOW);
    }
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
    const PersonRecord& seer = w.persons[a - 1];
    const PersonRecord& seen = w.persons[b - 1];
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

void ResetDistrictsForNewProcess() { districtWatch = DistrictWatch{}; }
