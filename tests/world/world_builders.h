// Worlds for the archive's tests and benchmarks: a small one that fills every
// section, and large ones with every list at its cap.
#pragma once

#include <algorithm>
#include <string>

#include "world/world.h"

namespace world_builders {

// Six persons: a named contact with every block filled, his spouse-relative,
// CJ's living spouse, a dead former spouse, a fresh record and a child of the
// first; one item or more in every list.
inline World SampleWorld() {
    World w = ConstructWorld();
    for (int i = 0; i < 6; ++i) AddPersonRecord(w, i == 1 || i == 2 ? 1 : 0);
    w.clock = 50000;
    w.savedAt = 1700000000;
    w.honor = -35;
    w.nextMessageId = 12;
    w.nextIncidentId = 8;
    w.nextStoryId = 30;

    PersonRecord& a = w.persons[0];
    a.meetings = 3;
    a.model = 7;
    a.pedType = 4;
    a.position = {2491.37f, -1668.5f, 13.33f};
    a.heading = 1.5707964f;
    a.health = 87.5f;
    a.present = 1;
    a.knowledge = 0x107;
    a.affinity = 35;
    a.anger = 12;
    a.streetTalks = 9;
    a.lastReaction = 2;
    a.familiarity = 14;
    a.encounters = 5;
    a.helped = 1;
    a.lastInteraction = 8;
    a.journal = 1;
    a.helpBits = 0x21;
    a.grievance = 4;
    a.newsSource = 3;
    a.newsKind = 2;
    a.provocations = 1;
    a.routineAssigned = 1;
    a.home = {2495.1f, -1680.25f, 13.5f};
    a.work = {1481.0f, -1750.75f, 15.445f};
    a.socialSpot = {-2000.5f, 150.125f, 35.0f};
    a.lastActivityDay = 30;
    a.lastReplyEffect = 49000;
    a.outings = 2;
    a.flags = 0x15;
    a.busyUntil = 50100;
    a.communityOpinion = -20;
    a.space = 10;
    a.recentContacts = 2;
    a.lastContact = 49990;
    a.incidentId = 7;
    a.incidentVictim = 4;
    a.incidentSource = 1;
    a.incidentKind = 3;
    a.incidentScope = 0;
    a.incidentMinute = 49800;
    a.grudge = 40;
    a.severity = 55;
    a.stance = 2;
    a.lifeState = 1;
    a.lifeUntil = 52000;
    a.lastStoryEvent = 49500;
    a.lastStoryKind = 12;

    PersonRecord& b = w.persons[1];
    b.familyRoot = 1;
    b.familyRole = 3;
    b.knowledge = 1;
    b.routineAssigned = 1;
    b.home = a.home;

    PersonRecord& c = w.persons[2];
    c.model = 12;
    c.pedType = 5;
    c.present = 1;
    c.position = {-0.1f, 0.000123f, -5.5e-05f};
    c.heading = -3.14159274f;
    c.knowledge = 0x1FF;
    c.journal = 1;
    c.romanceLevel = 3;
    c.householdKind = 3;
    c.dates = 6;
    c.datesAtLastNight = 5;
    c.nightsTogether = 2;
    c.pregnancy = 1;
    c.pregnancyMinutes = 2000;
    c.commitment = 3;
    c.partnerSince = 1000;
    c.engagedAt = 20000;
    c.marriedAt = 30001;
    c.lastRelationshipTalk = 49999;

    PersonRecord& d = w.persons[3];
    d.alive = 0;
    d.health = 0.0f;
    d.model = 20;
    d.pedType = 23;
    d.commitment = 3;
    d.partnerSince = 10;
    d.engagedAt = 10;
    d.marriedAt = 11;
    d.robbed = 1;
    d.feud = 1;

    PersonRecord& f = w.persons[5];
    f.familyRoot = 1;
    f.familyRole = 5;
    f.rootFemale = 0;
    f.commitment = 2;
    f.ceremonyVenue = 1;
    f.partnerSince = 40000;
    f.engagedAt = 45000;

    w.appointments.push_back({2, APPT_SCHEDULED, 600000, 120000, 1500.5f, -1600.25f, 14.0f, 2});
    w.connections = {{1, 2, 6}, {1, 6, 5}, {2, 3, 0}, {3, 5, 2}};
    Message first;
    first.id = 3;
    first.personId = 1;
    first.subjectId = 2;
    first.kind = MSG_NEWS;
    first.time = 48000;
    first.unread = true;
    first.text = "PHONE_NEWS_GOOD";
    Message second;
    second.id = 11;
    second.personId = 3;
    second.kind = MSG_PLAIN;
    second.time = 49999;
    second.outgoing = true;
    second.viaCall = true;
    second.text = "She said \"see you at 8\" \\ then left";
    w.mailbox = {first, second};
    w.consequences = {{1, 9, 3, 51000}, {4, 1, 0, 50000}};
    w.districtMood = {5, -5, 0, 100, -100, 12, 0, 0, 3, 0, 0, 1};
    w.weekStats.week = 4;
    w.weekStats.counters = {3, 1, 0, 2, 1};
    w.activeRequest = {3, REQUEST_LEND, 0, REQUEST_LENT, 120, 51000};
    w.storyNews = {{4, 1, 3, 2, 40000}, {29, 3, 0, 14, 49000}};
    w.sightings = {{1, 3, 49990, 2400.5f, -1650.0f, 13.0f, 0}, {3, 1, 49991, 2401.5f, -1651.0f, 13.0f, 0}};
    return w;
}

// A World at the caps: `count` persons each with every block filled, 65536
// connections (or every pair there is), a full mailbox of 768-byte texts and
// full lists of consequences, news and sightings.
inline World FullWorld(uint32_t count) {
    World w = ConstructWorld();
    w.clock = 900000000;
    w.savedAt = 1700000000;
    w.nextMessageId = 1000;
    w.nextIncidentId = 900000;
    w.nextStoryId = 1000;
    if (count == 0) return w;
    for (uint32_t id = 1; id <= count; ++id) {
        PersonRecord& p = AddPersonRecord(w, static_cast<uint8_t>(id & 1));
        float s = static_cast<float>(id);
        p.model = static_cast<int32_t>(id % 312);
        p.pedType = static_cast<int32_t>(4 + id % 20);
        p.present = 1;
        p.position = {-2999.37f + s * 0.173f, 1234.567f - s * 0.0731f, 10.0f + s * 0.0013f};
        p.heading = s * 0.00019f;
        p.health = 100.0f - static_cast<float>(id % 97) * 0.73f;
        p.area = id % 18;
        p.knowledge = 0x1FF;
        p.affinity = static_cast<int32_t>(id % 201) - 100;
        p.familiarity = id % 1000;
        p.encounters = id % 500;
        p.journal = 1;
        p.newsSource = (id % count) + 1;
        p.newsKind = id % 4;
        p.routineAssigned = 1;
        p.home = {s * 0.25f - 2000.0f, s * 0.125f - 1000.0f, 12.5f};
        p.work = {1000.0f - s * 0.05f, -s * 0.03f, 20.25f};
        p.socialSpot = {s * 0.01f, s * 0.02f, 30.0f};
        p.lastActivityDay = 600000;
        p.lastReplyEffect = 899990000;
        p.outings = id % 7;
        p.flags = id % 256;
        p.busyUntil = 900000100;
        p.communityOpinion = static_cast<int32_t>(id % 200) - 99;
        p.space = id % 100;
        p.lastContact = 899999999;
        p.incidentId = 1 + id % 899999;
        p.incidentVictim = 1 + id % count;
        p.incidentSource = 1 + (id * 7) % count;
        p.incidentKind = 1 + id % 4;
        p.incidentMinute = 899999000;
        p.commitment = 1;
        p.partnerSince = 800000000 + id;
        p.engagedAt = 800000000 + id;
        p.lastRelationshipTalk = 899000000;
        p.grudge = 50;
        p.severity = id % 101;
        p.stance = 1 + id % 3;
        p.lifeState = 1 + id % 4;
        p.lifeUntil = 900000500;
        p.lastStoryEvent = 899000000;
        p.nextReaction = 900000200;
        p.lastStoryKind = 12;
    }
    w.persons[0].commitment = 3;
    w.persons[0].marriedAt = w.persons[0].engagedAt;
    for (uint32_t step = 1; w.connections.size() < kMaxConnections && step < count; ++step) {
        for (uint32_t a = 1; a + step <= count && w.connections.size() < kMaxConnections; ++a) {
            w.connections.push_back({a, a + step, (a + step) % 7});
        }
    }
    for (uint32_t i = 0; i < kMaxMessages; ++i) {
        Message m;
        m.id = i + 1;
        m.personId = 1 + i % count;
        m.kind = i % 6;
        m.time = 899999000 + i;
        m.unread = (i & 1) != 0;
        m.text = std::string(kMaxMessageTextBytes, 'a' + static_cast<char>(i % 26));
        w.mailbox.push_back(m);
    }
    for (uint32_t i = 0; i < kMaxConsequences; ++i) {
        w.consequences.push_back({1 + i % count, 1 + i % 9, i % count, 900000000});
    }
    for (uint32_t i = 0; i < kMaxStoryNews; ++i) {
        w.storyNews.push_back({i + 1, 1 + i % count, i % count, 1 + i % 14, 899999000 + i});
    }
    for (uint32_t i = 0; i < kMaxSightings && i < count && count > 1; ++i) {
        uint32_t a = 1 + i % count;
        uint32_t b = 1 + (i + 1) % count;
        w.sightings.push_back({a, b, 899999000, 100.5f + static_cast<float>(i), -200.25f, 15.0f, 0});
    }
    return w;
}

// How CappedWorld fills its World.
struct CappedWorldShape {
    uint32_t persons = 40;  // records; kMaxPersons fills the person list
    bool fullLists = true;  // every list at its cap; else each list empty
    bool edgeOfMap = true;  // persons, homes and meeting points on the map's limits
    bool countersAtCap = true;
};

// The largest coordinates a saved position takes: just below 30000 in x and y
// and 10000 in z (game units).
inline constexpr float kEdgeXY = 29999.998f;
inline constexpr float kEdgeZ = 9999.999f;

// A World that play has taken to the archive's caps, as a player would leave
// it after a long game: the clock at its cap (1,000,000,000 minutes), the id
// counters one below theirs, honor, moods and week counters at their limits,
// and `shape.persons` named contacts, calm and present outdoors, each without
// relatives yet (so play or a load may still add them), with their counters
// and times at the caps and, on the map's edge, standing on its limits: the
// corners in turn, every fourth person also at the height limit. The archive
// writer accepts it; play must keep it so. Tests and tools share it.
inline World CappedWorld(const CappedWorldShape& shape = {}) {
    World w = ConstructWorld();
    w.clock = kClockCap;
    w.savedAt = 1700000000;
    w.honor = 100;
    w.nextMessageId = 999999999;
    w.nextIncidentId = 999999999;
    w.nextStoryId = 999999999;
    for (size_t i = 0; i < w.districtMood.size(); ++i) w.districtMood[i] = (i & 1) != 0 ? -100 : 100;
    w.weekStats.week = kClockCap / kMinutesPerWeek;
    if (shape.countersAtCap) w.weekStats.counters = {kCounterCap, kCounterCap, kCounterCap, kCounterCap, kCounterCap};
    const uint32_t today = static_cast<uint32_t>(kClockCap / kMinutesPerDay + 1);  // a day+1 value
    for (uint32_t id = 1; id <= shape.persons; ++id) {
        PersonRecord& p = AddPersonRecord(w, static_cast<uint8_t>(id & 1));
        p.model = (id & 1) != 0 ? 41 : 17;
        p.pedType = (id & 1) != 0 ? 5 : 4;
        p.present = 1;
        p.knowledge = 0x1FF;
        p.journal = 1;
        p.affinity = 100;
        p.communityOpinion = 100;
        p.householdKind = 2;  // married with children: five relatives to place
        if (shape.edgeOfMap) {
            const float sx = (id & 1) != 0 ? kEdgeXY : -kEdgeXY;
            const float sy = (id & 2) != 0 ? kEdgeXY : -kEdgeXY;
            const float z = id % 4 == 0 ? ((id & 8) != 0 ? kEdgeZ : -kEdgeZ) : 12.5f;
            p.position = {sx, sy, z};
        } else {
            p.position = {2400.0f + static_cast<float>(id % 50), -1650.0f - static_cast<float>(id / 50), 13.5f};
        }
        p.routineAssigned = 1;
        p.home = p.position;
        p.work = p.position;
        p.socialSpot = p.position;
        if (shape.countersAtCap) {
            p.meetings = kCounterCap;
            p.streetTalks = kCounterCap;
            p.familiarity = kCounterCap;
            p.encounters = kCounterCap;
            p.helped = kCounterCap;
            p.dates = kCounterCap;
            p.nightsTogether = kCounterCap;
            p.datesAtLastNight = kCounterCap;
            p.outings = kCounterCap;
            p.lastActivityDay = today;
            p.lastReplyEffect = static_cast<uint32_t>(kClockCap);
            p.lastContact = static_cast<uint32_t>(kClockCap + 1);
            p.lastRelationshipTalk = kClockCap + 1;
            p.nextLifeEvent = kClockCap;
        }
    }
    if (!shape.fullLists || shape.persons < 2) return w;
    const uint32_t n = shape.persons;
    // Each person bound to its next four (at most 8 bonds a person).
    for (uint32_t step = 1; step <= 4 && w.connections.size() < kMaxConnections; ++step) {
        for (uint32_t a = 1; a + step <= n && w.connections.size() < kMaxConnections; ++a) {
            w.connections.push_back({a, a + step, step == 1 ? 0u : 1u});
        }
    }
    // Meetings at the persons' own places: half of them due now, half in an
    // hour (the longest wait), each with the longest grace.
    for (uint32_t i = 0; i < kMaxAppointments && i < n; ++i) {
        const PersonRecord& p = w.persons[i];
        const uint32_t wait = i % 2 == 0 ? 0 : 3600000;
        w.appointments.push_back({i + 1, APPT_SCHEDULED, wait, 600000, p.position[0], p.position[1], 12.5f, i % 4});
    }
    for (uint32_t i = 0; i < kMaxMessages; ++i) {
        Message m;
        m.id = 999999999 - static_cast<uint32_t>(kMaxMessages) + i;
        m.personId = 1 + i % n;
        m.time = kClockCap;
        m.unread = true;
        m.text = "TXT_HELLO";
        w.mailbox.push_back(m);
    }
    // Half of them thanks and gifts due now, half day marks of this day
    // (which stand as long as the stopped clock does).
    static constexpr uint32_t kKinds[] = {1, 2, 8, 9};
    for (uint32_t i = 0; i < kMaxConsequences; ++i) {
        w.consequences.push_back({1 + i % n, kKinds[i % 4], 0, kClockCap});
    }
    for (uint32_t i = 0; i < kMaxStoryNews; ++i) {
        w.storyNews.push_back({999999999 - static_cast<uint32_t>(kMaxStoryNews) + i, 1 + i % n, 0, 3, kClockCap});
    }
    for (uint32_t i = 0; i < kMaxSightings; ++i) {
        const uint32_t a = 1 + i % n;
        const uint32_t b = 1 + (i / n + 1 + i) % n;
        if (a == b) continue;
        bool seen = false;
        for (const Sighting& s : w.sightings) seen |= s.personA == a && s.personB == b;
        if (seen) continue;
        const PersonRecord& p = w.persons[a - 1];
        w.sightings.push_back({a, b, kClockCap, p.position[0], p.position[1], p.position[2], 0});
    }
    return w;
}

}  // namespace world_builders
