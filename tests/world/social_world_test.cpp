// The social world's records and rules, worked out by hand: connections and
// their names, contact fatigue, day marks and birthdays, districts, the
// week's counters, story news, sightings and the worst enemy (reply moods and
// community memory are tests/society/community_memory_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/archive.h"
#include "world/connections.h"
#include "world/districts.h"
#include "world/households.h"
#include "world/profiles.h"
#include "world/sightings.h"
#include "world/social_predicates.h"
#include "world/story_news.h"
#include "world/week_stats.h"
#include "world/world.h"
#include "society/community_memory.h"

namespace {

// Builds a world with `count` plain records. The tests rely on the numbering: ids start at 1, so
// person n sits at w.persons[n - 1] and the first id outside the world is count + 1.
World Persons(int count) {
    World w = ConstructWorld();
    for (int i = 0; i < count; ++i) AddPersonRecord(w, 0);
    return w;
}

TEST(Connections, AddAndFindInEitherOrder) {
    World w = Persons(12);
    EXPECT_TRUE(AddConnection(w, 5, 3, CONN_FRIEND));
    ASSERT_EQ(w.connections.size(), 1u);
    // The pair was given as 5, 3 but is stored with the smaller id as a, so one record serves both
    // orders.
    EXPECT_EQ(w.connections[0].a, 3u);
    EXPECT_EQ(w.connections[0].b, 5u);
    EXPECT_EQ(w.connections[0].kind, 0u);
    // The result is the kind plus one, which leaves 0 free for "not connected": a friend (kind 0)
    // gives 1, and the spouse pair further down (kind 6) gives 7.
    EXPECT_EQ(FindConnection(w, 3, 5), 1u);
    EXPECT_EQ(FindConnection(w, 5, 3), 1u);
    EXPECT_EQ(FindConnection(w, 3, 4), 0u);

    struct Case {
        uint32_t a, b, kind;
        bool added;
    };
    // The rows run in order on one world, so earlier rows count. Refused are a connected pair, id
    // 0, id 13 in a world of 12, a person with himself and kind 7, one past the last. The final
    // row fails only because the row before it connected 1 and 2.
    const std::vector<Case> cases = {
        {3, 5, 2, false},  // the pair is connected, whatever the kind
        {5, 3, 0, false}, {0, 1, 0, false}, {1, 13, 0, false}, {2, 2, 0, false},
        {1, 2, 7, false}, {1, 2, 6, true},  {2, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + "-" + std::to_string(c.b) + " kind " + std::to_string(c.kind));
        EXPECT_EQ(AddConnection(w, c.a, c.b, c.kind), c.added);
    }
    EXPECT_EQ(FindConnection(w, 2, 1), 7u);
    EXPECT_EQ(w.connections.size(), 2u);

    // Eight connections at most per person, on either end.
    for (uint32_t other = 5; other <= 11; ++other) ASSERT_TRUE(AddConnection(w, 4, other, CONN_FRIEND));
    // Persons 5 to 11 gave person 4 seven connections; this is the eighth, with 4 named second to
    // show that the order of the arguments does not matter to the count.
    EXPECT_TRUE(AddConnection(w, 12, 4, CONN_RIVAL));
    EXPECT_EQ(CountConnections(w, 4), 8u);
    // Person 1 has a single connection so far, to person 2, so it is the full list of person 4
    // that refuses the pair, in both orders.
    EXPECT_FALSE(AddConnection(w, 4, 1, CONN_FRIEND));
    EXPECT_FALSE(AddConnection(w, 1, 4, CONN_FRIEND));
    EXPECT_EQ(CountConnections(w, 5), 2u);  // 3-5 and 4-5
}

// Kinds 3, 4 and 5 read differently from each end, so swapping a and b in such a record would
// change its meaning; the other kinds give the same key to both. The connection is built by hand,
// so no World or person records are needed.
TEST(Connections, RelationNamesFromBothSides) {
    struct Case {
        uint32_t kind;
        const char* fromA;
        const char* fromB;
    };
    const std::vector<Case> cases = {
        {0, "NET_FRIEND", "NET_FRIEND"},     {1, "NET_SIBLING", "NET_SIBLING"},  {2, "NET_RIVAL", "NET_RIVAL"},
        {3, "PHONE_MOTHER", "PHONE_CHILD"},  {4, "PHONE_FATHER", "PHONE_CHILD"}, {5, "PHONE_CHILD", "NET_PARENT"},
        {6, "PHONE_SPOUSE", "PHONE_SPOUSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const Connection connection{2, 9, c.kind};
        EXPECT_EQ(RelationKeyName(connection, 2), c.fromA);
        EXPECT_EQ(RelationKeyName(connection, 9), c.fromB);
    }
}

TEST(ContactBoundary, FatigueSpaceBusinessAndWork) {
    // Two in the night (no work boundary): three contacts within the hour.
    PersonRecord p;
    p.id = 1;
    p.affinity = 10;
    p.space = 20;
    EXPECT_EQ(CheckContactBoundary(p, 120, 1), "");  // 1440 "elapsed": space 20 - 48, not below 0
    EXPECT_EQ(p.space, 0u);
    // The last contact is kept as the minute plus one, 120 + 1, so a contact at minute 0 still
    // differs from the 0 of a person not yet contacted.
    EXPECT_EQ(p.lastContact, 121u);
    EXPECT_EQ(CheckContactBoundary(p, 130, 1), "");
    // The calls share one record and build on each other: minutes 120, 130 and 140 make three
    // contacts. By the end of the third, space has gone from 0 to 10 and affinity from 10 to 8.
    EXPECT_EQ(CheckContactBoundary(p, 140, 1), "BOUND_TOO_MUCH");
    EXPECT_EQ(p.recentContacts, 3u);
    EXPECT_EQ(p.space, 10u);
    EXPECT_EQ(p.affinity, 8);
    // 90 minutes later the count starts again and space falls by 90 / 30.
    EXPECT_EQ(CheckContactBoundary(p, 230, 1), "");
    EXPECT_EQ(p.recentContacts, 1u);
    // The last contact was at minute 140, so 230 - 140 = 90 minutes have passed, 90 / 30 = 3, and
    // space goes from 10 to 7.
    EXPECT_EQ(p.space, 7u);

    PersonRecord crowded;
    crowded.space = 80;
    // A stored 100 means minute 99. Only 21 minutes have passed at minute 120, too few to take
    // even one point off the 80.
    crowded.lastContact = 100;
    EXPECT_EQ(CheckContactBoundary(crowded, 120, 1), "BOUND_SPACE");
    PersonRecord busy;
    // One minute above the clock, so the person is still busy at minute 120.
    busy.busyUntil = 121;
    EXPECT_EQ(CheckContactBoundary(busy, 120, 1), "BOUND_BUSY");
    // Day 0, ten o'clock: HashMix32(2 + 0) % 5 is 0, HashMix32(1) % 5 is not.
    PersonRecord worker;
    EXPECT_EQ(CheckContactBoundary(worker, 600, 2), "BOUND_WORK");
    PersonRecord free;
    // Same minute as the worker above; only the id differs, and with it the hash that decides who
    // is at work.
    EXPECT_EQ(CheckContactBoundary(free, 600, 1), "");

    World w = Persons(1);
    // Id 0 and an id past the end get a refusal key. An empty string would mean that the contact
    // is allowed.
    EXPECT_EQ(CheckBoundaryById(w, 0), "FAVOR_NO");
    EXPECT_EQ(CheckBoundaryById(w, 2), "FAVOR_NO");
}

TEST(DayMarks, LastUntilMidnightAndBirthdaysRecur) {
    World w = Persons(2);
    w.clock = 1439;  // 23:59 of day 0
    ASSERT_TRUE(AddDayMark(w, 1, kDayMarkKindA));
    // Due is the next midnight, not a day later: a mark made at 23:59 lasts a single minute.
    EXPECT_EQ(w.consequences[0].due, 1440u);
    EXPECT_TRUE(HasDayMark(w, 1, kDayMarkKindA));
    EXPECT_FALSE(HasDayMark(w, 1, kDayMarkKindB));
    EXPECT_FALSE(HasDayMark(w, 2, kDayMarkKindA));
    // The mark has already ended when the clock equals due, so the comparison must be strict.
    w.clock = 1440;
    EXPECT_FALSE(HasDayMark(w, 1, kDayMarkKindA));
    // Fills the list to its cap with blank entries. A full list refuses a new mark, unlike story
    // news and sightings, which drop an old entry to make room.
    w.consequences.resize(kMaxConsequences);
    EXPECT_FALSE(AddDayMark(w, 1, kDayMarkKindA));

    // HashMix32(1 * 13 + 7) % 60 is 48: day 48 of every 60-day year.
    const PersonRecord& one = w.persons[0];
    w.clock = 48 * 1440 + 100;
    EXPECT_TRUE(IsBirthdayToday(w, one));
    EXPECT_EQ(DaysUntilBirthday(w, one), 0u);
    // Day 108, and 108 % 60 is 48 again, at the first minute of the day.
    w.clock = (60 + 48) * 1440;
    EXPECT_TRUE(IsBirthdayToday(w, one));
    w.clock = 50 * 1440;
    EXPECT_FALSE(IsBirthdayToday(w, one));
    // This year's day 48 has passed, so the count runs to day 108: 108 - 50 = 58.
    EXPECT_EQ(DaysUntilBirthday(w, one), 58u);

    w.clock = 3 * 1440 + 5;
    // The day is stored plus one: the clock is in day 3, so 4 means today. Person 2 still has the
    // 0 of a fresh record and is allowed, while person 3 does not exist and is refused.
    w.persons[0].lastRescueDay = 4;
    EXPECT_FALSE(IsRescueAllowedToday(w, 1));
    EXPECT_TRUE(IsRescueAllowedToday(w, 2));
    EXPECT_FALSE(IsRescueAllowedToday(w, 3));
}

TEST(Districts, ThePointsOfTheRectangles) {
    struct Case {
        float x, y;
        uint32_t district;
    };
    // District 0 means that no district covers the point, as at the origin. The first three rows
    // share one y and follow district 1 along x: 2222 is inside, 2632 is outside.
    const std::vector<Case> cases = {
        {2300, -1700, 1}, {2222, -1700, 1}, {2632, -1700, 0}, {2997, -1200, 0}, {2000, -1600, 2},
        {1812, -1577, 3}, {1500, -2500, 9}, {2500, -2500, 5}, {2500, -2000, 5}, {1000, -1500, 8},
        {-2000, 0, 10},   {1000, 1000, 11}, {1300, -1852, 6}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(DistrictAt(c.x, c.y), c.district);
    }
}

TEST(Districts, MoodWordsAndDiscounts) {
    struct Case {
        int32_t mood;
        const char* key;
        uint32_t price;
    };
    // Each limit is tried from both sides. From mood 70 the price is halved, from 40 to 69 a
    // quarter comes off, and below 40 the full 80 is due; a bad mood changes the word but adds
    // nothing to the price.
    const std::vector<Case> cases = {
        {70, "DIST_MOOD_HERO", 40},    {69, "DIST_MOOD_LIKED", 60},    {40, "DIST_MOOD_LIKED", 60},
        {39, "DIST_MOOD_NEUTRAL", 80}, {-39, "DIST_MOOD_NEUTRAL", 80}, {-40, "DIST_MOOD_FEARED", 80},
        {-69, "DIST_MOOD_FEARED", 80}, {-70, "DIST_MOOD_HATED", 80},   {-100, "DIST_MOOD_HATED", 80},
    };
    World w = ConstructWorld();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mood);
        w.districtMood[4] = c.mood;
        EXPECT_EQ(DistrictMoodKey(c.mood), c.key);
        EXPECT_EQ(ApplyDistrictDiscount(w, 4, 80), c.price);
    }
    w.districtMood[4] = 40;
    EXPECT_EQ(ApplyDistrictDiscount(w, 4, 81), 60u);  // 243 / 4 rounded down
    // District 12 is one past the last, so there is no mood to look up and the price stays as it
    // was.
    EXPECT_EQ(ApplyDistrictDiscount(w, 12, 80), 80u);
    EXPECT_EQ(DistrictNameKey(11), "DIST_11");
}

TEST(WeekStats, CountersRollOverWithTheWeekAndSaturate) {
    World w = ConstructWorld();
    // Five minutes into week 3, while the record still holds the counts of week 2.
    w.clock = 10080 * 3 + 5;
    w.weekStats.week = 2;
    w.weekStats.counters = {7, 7, 7, 7, 7};
    // For a stale record the reader gives back an empty one of the current week and leaves the
    // stored one alone; the roll over is written only when the next event is counted.
    EXPECT_EQ(CurrentWeekRecord(w).week, 3u);
    EXPECT_EQ(CurrentWeekRecord(w).counters[0], 0u);
    EXPECT_EQ(w.weekStats.counters[0], 7u);  // reading changes nothing
    CountWeeklyLifeEvent(w, WEEK_ROBBERIES);
    EXPECT_EQ(w.weekStats.week, 3u);
    // The old sevens are cleared before the event is counted, so the robbery gives 1 and not 8.
    const std::array<uint32_t, 5> afterFirst = {0, 0, 1, 0, 0};
    EXPECT_EQ(w.weekStats.counters, afterFirst);
    CountWeeklyLifeEvent(w, 9);  // any larger kind counts a birthday gift
    CountWeeklyLifeEvent(w, WEEK_ROBBERIES);
    const std::array<uint32_t, 5> afterThree = {0, 0, 2, 0, 1};
    EXPECT_EQ(w.weekStats.counters, afterThree);
    // One million is the cap: a further event leaves the counter there.
    w.weekStats.counters[0] = 1000000;
    CountWeeklyLifeEvent(w, WEEK_MET);
    EXPECT_EQ(w.weekStats.counters[0], 1000000u);
}

TEST(StoryNews, MergesWithinTheHourAndKeepsTheNewest192) {
    World w = Persons(3);
    w.clock = 1000;
    // The dirty flag is a global outside the World, so it is cleared by hand before each call
    // whose effect on it is checked.
    worldDirty = 0;
    ASSERT_TRUE(AddStoryNews(w, 1, NEWS_HURT, 0));
    EXPECT_EQ(worldDirty, 1);
    w.clock = 1059;
    worldDirty = 0;
    // False does not mean that nothing happened: a merge also returns false, yet it fills in the
    // other person and marks the world dirty. At 59 minutes the news still merges; at 60 it
    // becomes a record of its own.
    EXPECT_FALSE(AddStoryNews(w, 1, NEWS_HURT, 2));  // merged: it only learns the other
    ASSERT_EQ(w.storyNews.size(), 1u);
    EXPECT_EQ(w.storyNews[0].other, 2u);
    EXPECT_EQ(worldDirty, 1);                        // the merge is saved too
    EXPECT_FALSE(AddStoryNews(w, 1, NEWS_HURT, 3));  // an other once set stays
    EXPECT_EQ(w.storyNews[0].other, 2u);
    EXPECT_TRUE(AddStoryNews(w, 1, NEWS_ROBBED, 0));  // another kind
    w.clock = 1060;
    EXPECT_TRUE(AddStoryNews(w, 1, NEWS_HURT, 0));  // 60 minutes apart
    ASSERT_EQ(w.storyNews.size(), 3u);
    // Merged news uses up no id, so the third record gets id 3 after five calls.
    EXPECT_EQ(w.storyNews[2].id, 3u);
    EXPECT_EQ(w.storyNews[2].minute, 1060u);

    struct Refusal {
        uint32_t person, kind, other;
    };
    // In turn: person 0, person 4 in a world of three, kind 0, kind 15, and an other person who
    // does not exist.
    for (const Refusal& r :
         {Refusal{0, 1, 0}, Refusal{4, 1, 0}, Refusal{1, 0, 0}, Refusal{1, 15, 0}, Refusal{1, 3, 4}}) {
        SCOPED_TRACE(std::to_string(r.person) + " " + std::to_string(r.kind));
        EXPECT_FALSE(AddStoryNews(w, r.person, r.kind, r.other));
    }

    // The 193rd news drops the oldest; ids keep growing.
    for (uint32_t i = 0; i < 190; ++i) {
        // An hour between rounds is just enough to keep the same news from merging. The 190 rounds
        // add to the 3 records above, which makes 193, one over the cap, so id 1 goes.
        w.clock += 60;
        ASSERT_TRUE(AddStoryNews(w, 2, NEWS_SICK, 0));
    }
    ASSERT_EQ(w.storyNews.size(), 192u);
    EXPECT_EQ(w.storyNews.front().id, 2u);
    EXPECT_EQ(w.storyNews.back().id, 193u);
    EXPECT_EQ(w.nextStoryId, 194u);
    // With the id counter at one billion there is no id left to give, so news that would otherwise
    // be new is refused.
    w.nextStoryId = 1000000000;
    EXPECT_FALSE(AddStoryNews(w, 3, NEWS_SICK, 0));
}

TEST(StoryNews, TheNewsPagesShowNewsOfKnownPersonsNewestFirst) {
    World w = Persons(4);
    w.persons[0].journal = 1;
    w.persons[0].knowledge = 1;  // a named contact
    w.persons[1].knowledge = 1;  // only the name known
    ASSERT_TRUE(AddStoryNews(w, 1, NEWS_SICK, 0));
    ASSERT_TRUE(AddStoryNews(w, 2, NEWS_SICK, 0));    // neither
    ASSERT_TRUE(AddStoryNews(w, 2, NEWS_AVOID, 0));   // kinds 1..6 of a known name
    ASSERT_TRUE(AddStoryNews(w, 3, NEWS_JOB, 1));     // the other is a named contact
    ASSERT_TRUE(AddStoryNews(w, 4, NEWS_ROBBED, 0));  // a stranger
    // The five news got ids 1 to 5 in one and the same minute, so newest first here means latest
    // added first. Ids 2 and 5 are held back. Person 0 asks for everybody's news, another number
    // for that person's.
    std::vector<uint32_t> ids;
    for (const StoryNews& n : CollectStoryNews(w, 0)) ids.push_back(n.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{4, 3, 1}));
    ids.clear();
    for (const StoryNews& n : CollectStoryNews(w, 2)) ids.push_back(n.id);
    EXPECT_EQ(ids, std::vector<uint32_t>{3});
}

TEST(Sightings, OnePerPairTheOldestGoesAndRivalsAreNotWatched) {
    // The filling loop below reaches person 138 (130 + 8), and 141 is then the first id outside
    // the world.
    World w = Persons(140);
    for (PersonRecord& p : w.persons.AllForWriting()) {
        p.journal = 1;
        p.knowledge = 1;
    }
    ASSERT_TRUE(AddConnection(w, 1, 2, CONN_FRIEND));
    ASSERT_TRUE(AddConnection(w, 1, 3, CONN_RIVAL));
    w.clock = 500;
    EXPECT_TRUE(RecordSighting(w, 1, 2, 10, 20, 5));
    EXPECT_FALSE(RecordSighting(w, 1, 2, 11, 21, 5));  // same minute
    // The refused second call left the stored position as it was.
    EXPECT_EQ(w.sightings[0].x, 10.0f);
    EXPECT_FALSE(RecordSighting(w, 1, 3, 10, 20, 5));  // rival
    EXPECT_FALSE(RecordSighting(w, 1, 4, 10, 20, 5));  // not connected
    EXPECT_FALSE(RecordSighting(w, 1, 1, 10, 20, 5));
    EXPECT_FALSE(RecordSighting(w, 1, 141, 10, 20, 5));
    w.persons[1].alive = 0;
    EXPECT_FALSE(RecordSighting(w, 1, 2, 10, 20, 5));
    w.persons[1].alive = 1;
    w.clock = 501;
    EXPECT_TRUE(RecordSighting(w, 2, 1, 1, 2, 3));  // the other direction is its own pair
    // A later minute overwrites the pair's record in place, so the list stays at two entries.
    EXPECT_TRUE(RecordSighting(w, 1, 2, 11, 21, 6));
    ASSERT_EQ(w.sightings.size(), 2u);
    EXPECT_EQ(w.sightings[0].minute, 501u);
    EXPECT_EQ(w.sightings[0].z, 6.0f);

    // Fill to 128 with later minutes; the next one drops the smallest minute
    // (the first of equals: 1 -> 2, before 2 -> 1, both at minute 501).
    for (uint32_t b = 5; b < 131; ++b) {
        // Pairs eight apart give a person at most two connections here, to b - 8 and b + 8, well
        // under the limit of eight. The 126 pairs and the two sightings above make 128.
        ASSERT_TRUE(AddConnection(w, b, b + 8, CONN_FRIEND));
        w.clock = 600 + b;
        ASSERT_TRUE(RecordSighting(w, b, b + 8, 0, 0, 0));
    }
    ASSERT_EQ(w.sightings.size(), 128u);
    ASSERT_TRUE(AddConnection(w, 131, 132, CONN_FRIEND));
    ASSERT_TRUE(RecordSighting(w, 131, 132, 0, 0, 0));
    ASSERT_EQ(w.sightings.size(), 128u);
    EXPECT_EQ(w.sightings[0].personA, 2u);  // 1 -> 2 went; 2 -> 1 of the same minute stays
    EXPECT_EQ(w.sightings[0].personB, 1u);
    EXPECT_EQ(w.sightings[1].personA, 5u);
    EXPECT_EQ(w.sightings.back().personA, 131u);
}

// Named journal persons, as the phone's life page weighs them.
TEST(WorstEnemy, TheNamedLivingPersonCJStandsWorstWith) {
    // The arrays hold one value for each of persons 1 to 3; worst is the expected id, 0 for
    // nobody.
    struct Case {
        const char* name;
        int32_t affinity[3];
        uint32_t grievance[3];
        uint32_t feud[3];
        uint32_t worst;
    };
    // Grievance is taken off affinity, and an enemy needs -30 or less: 10 - 39 = -29 is not
    // enough, 10 - 40 = -30 is. On ties the lower id wins. In the last row a feud puts affinity 50
    // below -100 - 99 = -199.
    const Case cases[] = {
        {"none at -29", {-29, 10, 0}, {0, 39, 0}, {0, 0, 0}, 0},
        {"-30 counts", {-29, 10, 0}, {0, 40, 0}, {0, 0, 0}, 2},
        {"lowest wins", {-40, -50, -45}, {0, 0, 0}, {0, 0, 0}, 2},
        {"first on ties", {-60, -40, -60}, {0, 20, 0}, {0, 0, 0}, 1},
        {"feud below all", {-100, 50, -100}, {99, 0, 0}, {0, 1, 0}, 2},
    };
    World w = Persons(3);
    for (int i = 0; i < 3; ++i) {
        w.persons[i].journal = 1;
        w.persons[i].knowledge |= 1u;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i) {
            w.persons[i].affinity = c.affinity[i];
            w.persons[i].grievance = c.grievance[i];
            w.persons[i].feud = c.feud[i];
        }
        EXPECT_EQ(FindWorstEnemy(w), c.worst);
    }
    w.persons[1].alive = 0;  // the dead and the unnamed are left out
    w.persons[0].knowledge = 0;
    w.persons[0].journal = 0;  // no name, no journal entry
    // The values of the last row still stand, so person 3 is left with -100.
    EXPECT_EQ(FindWorstEnemy(w), 3u);
    w.persons[2].affinity = 0;
    EXPECT_EQ(FindWorstEnemy(w), 0u);
}

}  // namespace

namespace {

// Everything the social world writes into a World is read back as written.
TEST(SocialWorldArchive, TheWriterAndReaderTakeWhatTheFeaturesMake) {
    World w = ConstructWorld();
    w.clock = 20000;
    for (uint32_t i = 0; i < 6; ++i) {
        PersonRecord& p = AddPersonRecord(w, static_cast<uint8_t>(i & 1));
        p.present = 1;
        p.knowledge = i < 4 ? 1 : 0;
        p.journal = i < 3 ? 1 : 0;
        p.householdKind = 1 + i % 3;
        p.model = 7;
        p.pedType = 4;
        p.position = {2400.0f + 20.0f * static_cast<float>(i), -1700.0f, 13.0f};
    }
    // This adds the relatives and their connections, which the news and sightings further down
    // need, so it must come first.
    RebuildHouseholds(w);
    ASSERT_GT(w.persons.size(), 6u);
    w.nextIncidentId = 3;
    ASSERT_TRUE(ApplyCommunityMemory(w, 2, 1, INCIDENT_KILLED, 1, 0, 0));
    ASSERT_TRUE(ApplyCommunityMemory(w, 1, 1, INCIDENT_ROBBERY, 2, 0, 0));
    w.clock += 10;
    SpreadCommunityNews(w, 1, FindConnection(w, 1, 7) ? 7 : 8);
    ASSERT_TRUE(ApplyReplyMood(w, 3, REPLY_INSULTING));
    // The clock stands still between the replies; clearing the time of the last effect lets the
    // next one count.
    w.persons[2].lastReplyEffect = 0;
    ASSERT_TRUE(ApplyReplyMood(w, 3, REPLY_RUDE));
    w.persons[2].lastReplyEffect = 0;
    ASSERT_TRUE(ApplyReplyMood(w, 3, REPLY_RUDE));  // blocked now
    // Asked for its side effect as well: an allowed contact also writes the contact time and
    // count, which then go into the archive.
    EXPECT_EQ(CheckBoundaryById(w, 2), "");
    ASSERT_TRUE(AddStoryNews(w, 1, NEWS_ROBBED, 2));
    ASSERT_TRUE(AddStoryNews(w, 2, NEWS_DIED, 0));
    CountWeeklyLifeEvent(w, WEEK_OUTINGS);
    ASSERT_TRUE(AddDayMark(w, 1, kDayMarkKindA));
    w.districtMood[1] = -6;
    for (const Connection& c : w.connections) {
        // Leaves out pairs that RecordSighting would refuse, so each remaining call can be
        // asserted. Ids are turned into list positions by taking off one.
        if (c.kind != CONN_RIVAL && IsNamedContact(w.persons[c.a - 1]) && IsNamedContact(w.persons[c.b - 1]) &&
            w.persons[c.a - 1].alive && w.persons[c.b - 1].alive) {
            ASSERT_TRUE(RecordSighting(w, c.a, c.b, 2401.5f, -1699.25f, 13.0f));
        }
    }

    // The loop above passes silently if no pair fits; this makes sure that there is a sighting to
    // save.
    ASSERT_FALSE(w.sightings.empty());
    ASSERT_GE(w.storyNews.size(), 2u);

    std::string first;
    WriteArchive(w, first);
    World back = ReadArchive(first);
    std::string second;
    WriteArchive(back, second);
    // Comparing the two texts catches a value lost or changed in reading without naming each
    // field. Something the writer left out both times would not show here, so the list sizes are
    // also compared with the first world.
    EXPECT_EQ(first, second);
    EXPECT_EQ(back.persons.size(), w.persons.size());
    EXPECT_EQ(back.connections.size(), w.connections.size());
    EXPECT_EQ(back.storyNews.size(), w.storyNews.size());
    EXPECT_EQ(back.sightings.size(), w.sightings.size());
}

}  // namespace
