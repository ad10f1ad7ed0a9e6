#include "tools/play_worlds.h"

#include <algorithm>

#include "runtime/hash.h"
#include "world/archive.h"

namespace {
// Models of the simulated game's peds.ide: men 7 and 20, women 12, 21 and 41.
constexpr int32_t kModels[] = {7, 12, 20, 21, 41};

uint32_t Roll(uint32_t seed, uint32_t id, uint32_t salt) { return HashMix32(seed * 0x9E3779B9u + id * 131u + salt); }

// Spreads persons over the places the player walks: the simulator's origin,
// Ganton and a third of them over the whole map.
Vec3f PlaceFor(uint32_t seed, uint32_t id) {
    const float dx = static_cast<float>(Roll(seed, id, 1) % 600) - 300.0f;
    const float dy = static_cast<float>(Roll(seed, id, 2) % 600) - 300.0f;
    switch (Roll(seed, id, 3) % 3) {
        case 0:
            return {dx, dy, 10.0f};
        case 1:
            return {2490.0f + dx, -1670.0f + dy, 13.5f};
        default:
            return {dx * 9.0f, dy * 9.0f, 20.0f};
    }
}

void FillPerson(PersonRecord& p, uint32_t seed, uint64_t clock) {
    const uint32_t id = p.id;
    p.model = kModels[Roll(seed, id, 4) % 5];
    p.female = p.model == 12 || p.model == 21 || p.model == 41 ? 1 : 0;
    p.pedType = p.female != 0 ? 5 : 4;
    p.position = PlaceFor(seed, id);
    p.heading = static_cast<float>(Roll(seed, id, 5) % 628) / 100.0f - 3.14f;
    p.health = 100.0f;
    // Name, job, age and home town: the relatives' bits need relatives.
    p.knowledge = Roll(seed, id, 6) % 4 == 0 ? 0x107u : 0u;
    p.affinity = static_cast<int32_t>(Roll(seed, id, 7) % 201) - 100;
    p.familiarity = Roll(seed, id, 8) % 50;
    p.encounters = Roll(seed, id, 9) % 20;
    p.journal = Roll(seed, id, 10) % 40 == 0 ? 1 : 0;
    if (p.journal != 0) p.knowledge |= 1u;  // a contact's name is known
    p.routineAssigned = 1;
    p.home = PlaceFor(seed, id + 1000000);
    p.work = PlaceFor(seed, id + 2000000);
    p.socialSpot = PlaceFor(seed, id + 3000000);
    p.lastContact = static_cast<uint32_t>(std::min<uint64_t>(clock, kClockCap));
}

World CrowdWorld(uint32_t seed) {
    World w = ConstructWorld();
    w.clock = 20000 + Roll(seed, 0, 11) % 100000;
    w.savedAt = 1700000000;
    for (uint32_t i = 0; i < kCrowdPersons; ++i) {
        PersonRecord& p = AddPersonRecord(w, 0);
        FillPerson(p, seed, w.clock);
    }
    // Friends in a ring: every person has two.
    for (uint32_t a = 1; a < kCrowdPersons; ++a) w.connections.push_back({a, a + 1, 0});
    return w;
}

// Every list at its cap (the consequences one short), every counter and time
// near or at its cap, and
// persons, homes and meetings at the edge of the map.
World CapsWorld(uint32_t seed) {
    World w = ConstructWorld();
    // A few minutes below the clock's cap: play reaches the cap itself.
    w.clock = kClockCap - 3;
    w.savedAt = kSavedAtCap;
    w.honor = 100;
    w.nextMessageId = static_cast<uint32_t>(kClockCap) - 1000;
    w.nextIncidentId = static_cast<uint32_t>(kClockCap) - 10;
    w.nextStoryId = static_cast<uint32_t>(kClockCap) - 1000;
    w.districtMood.fill(100);
    w.weekStats.week = WeekOfClock(w.clock);
    w.weekStats.counters.fill(kCounterCap);
    const uint32_t count = static_cast<uint32_t>(kMaxPersons);
    for (uint32_t id = 1; id <= count; ++id) {
        PersonRecord& p = AddPersonRecord(w, 0);
        FillPerson(p, seed, w.clock);
        // A quarter of them stand at the map's corners and edges.
        if (id % 4 == 0) {
            const float sx = (id & 8) != 0 ? 1.0f : -1.0f;
            const float sy = (id & 16) != 0 ? 1.0f : -1.0f;
            p.position = {sx * kMapEdge, sy * (kMapEdge - static_cast<float>(id % 64)), 9990.0f};
            p.home = {sx * kMapEdge, sy * kMapEdge, -9990.0f};
            p.work = p.home;
            p.socialSpot = p.position;
        }
        p.encounters = kCounterCap;
        p.familiarity = kCounterCap;
        p.streetTalks = kCounterCap;
        p.helped = kCounterCap;
        p.lastContact = static_cast<uint32_t>(kClockCap);
        p.busyUntil = static_cast<uint32_t>(kClockCap);
        p.lastActivityDay = static_cast<uint32_t>(kClockCap / kMinutesPerDay);
    }
    for (uint32_t step = 1; w.connections.size() < kMaxConnections && step < count; ++step) {
        for (uint32_t a = 1; a + step <= count && w.connections.size() < kMaxConnections; ++a) {
            w.connections.push_back({a, a + step, step == 1 ? 0u : 2u});
        }
    }
    // Named contacts with a full mailbox between them and CJ.
    // Fond of CJ: those whose birthday is today may mail him and mark the day.
    for (uint32_t id = 1; id <= 64; ++id) {
        w.persons[id - 1].journal = 1;
        w.persons[id - 1].knowledge |= 1;
        w.persons[id - 1].affinity = 90;
    }
    for (uint32_t i = 0; i < kMaxMessages; ++i) {
        Message m;
        m.id = w.nextMessageId - kMaxMessages + i;
        m.personId = 1 + i % 64;
        m.kind = MSG_PLAIN;
        m.time = w.clock - kMaxMessages + i;
        m.outgoing = (i & 1) != 0;
        m.unread = !m.outgoing;
        m.text = std::string(kMaxMessageTextBytes, static_cast<char>('a' + i % 26));
        w.mailbox.push_back(m);
    }
    // One short of the cap: room for the one mark or consequence play adds
    // at the clock's cap.
    for (uint32_t i = 0; i + 1 < kMaxConsequences; ++i) {
        w.consequences.push_back({1 + i, 1 + i % 5, 0, kClockCap});
    }
    for (uint32_t i = 0; i < kMaxStoryNews; ++i) {
        w.storyNews.push_back({w.nextStoryId - static_cast<uint32_t>(kMaxStoryNews) + i, 1 + i, 0, 1 + i % 3,
                               w.clock - kMaxStoryNews + i});
    }
    for (uint32_t i = 0; i < kMaxSightings; ++i) {
        w.sightings.push_back({1 + i, 2 + i, w.clock, kMapEdge, -kMapEdge, 9990.0f, 0});
    }
    // Meetings at the cap of their wait, at the edge of the map.
    for (uint32_t i = 0; i < kMaxAppointments; ++i) {
        Appointment a;
        a.personId = 1 + i;
        a.state = i < 2 ? APPT_SCHEDULED : APPT_CANCELLED;
        a.msUntilStart = kAppointmentStartCapMs;
        a.graceMs = kAppointmentGraceCapMs;
        a.x = kMapEdge;
        a.y = -kMapEdge;
        a.z = 10.0f;
        w.appointments.push_back(a);
    }
    // A loan waiting for room under the money cap.
    w.activeRequest = {9, REQUEST_LEND, 0, REQUEST_LENT, 200, w.clock};
    return w;
}
}  // namespace

bool IsPlayWorldKind(const std::string& kind) { return kind == "empty" || kind == "crowd" || kind == "caps"; }

World BuildPlayWorld(const std::string& kind, uint32_t seed) {
    if (kind == "crowd") return CrowdWorld(seed);
    if (kind == "caps") return CapsWorld(seed);
    return ConstructWorld();
}
