/*
 * Checks the World functions against literal expected values, so a changed cap, hash or default
 * shows up here. A test that needs a World builds its own with ConstructWorld, so the tests share
 * no state and can run in any order. Identity n is found at persons[n - 1].
 */
#include "world/world.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

TEST(World, IdentitiesAreStableAndTheListStopsAtItsCap) {
    World w = ConstructWorld();
    PersonRecord& first = AddPersonRecord(w, 1);
    // Many additions, because storage that moved its elements to grow would leave `first` pointing
    // at the old place.
    for (int i = 0; i < 1000; ++i) AddPersonRecord(w, 0);
    // Records never move while their World lives.
    EXPECT_EQ(&first, &w.persons[0]);
    EXPECT_EQ(first.id, 1u);
    EXPECT_EQ(w.persons[1000].id, 1001u);
    while (w.persons.size() < kMaxPersons) AddPersonRecord(w, 0);
    EXPECT_EQ(&first, &w.persons[0]);
    try {
        // FAIL returns from the test, so the catch is reached only by a throw. An exception of
        // another type passes it by and fails the test as well.
        AddPersonRecord(w, 0);
        FAIL() << "the 32769th record was added";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Archive full");
    }
    EXPECT_EQ(w.persons.size(), kMaxPersons);
}

TEST(World, NewRecordsAndResetsTakeTheConstructorValues) {
    World w = ConstructWorld();
    for (int i = 0; i < 40; ++i) AddPersonRecord(w, static_cast<uint8_t>(i & 1));
    // Married (household kind 2) where HashMix32(id + 811) & 3 is 0: among
    // identities 1..40 these ten; every other record lives single (kind 1).
    const std::set<uint32_t> married = {6, 7, 8, 9, 10, 11, 14, 16, 24, 36};
    for (const PersonRecord& p : w.persons) {
        SCOPED_TRACE(p.id);
        EXPECT_EQ(p.householdKind, married.count(p.id) ? 2u : 1u);
    }

    PersonRecord& p = w.persons[6];
    // Each field gets a value other than the one expected after the reset, so a field that the
    // reset forgets shows below.
    p.female = 0;
    p.model = 7;
    p.pedType = 5;
    p.alive = 0;
    p.health = 0.0f;
    p.affinity = -40;
    p.grudge = 90;
    p.marriedAt = 555;
    p.householdKind = 3;
    ResetPersonRecord(w, 7, 1);
    EXPECT_EQ(p.id, 7u);
    EXPECT_EQ(p.female, 1);
    EXPECT_EQ(p.alive, 1);
    EXPECT_EQ(p.health, 100.0f);
    EXPECT_EQ(p.model, -1);
    EXPECT_EQ(p.pedType, -1);
    EXPECT_EQ(p.affinity, 0);
    EXPECT_EQ(p.grudge, 0u);
    EXPECT_EQ(p.marriedAt, 0u);
    EXPECT_EQ(p.householdKind, 2u);  // HashMix32(7 + 811) & 3 is 0
}

TEST(World, MoveAssignLeavesTheSourceEmptyAndSelfAlone) {
    World source = ConstructWorld();
    AddPersonRecord(source, 0);
    source.connections.push_back(Connection{1, 2, 0});
    source.mailbox.push_back(Message{});
    source.honor = 42;
    source.districtMood[3] = -7;
    World target = ConstructWorld();
    // Two records against the source's one: a move that appended would leave three.
    AddPersonRecord(target, 1);
    AddPersonRecord(target, 1);
    MoveAssignWorld(target, source);
    EXPECT_EQ(target.persons.size(), 1u);
    EXPECT_EQ(target.connections.size(), 1u);
    EXPECT_EQ(target.mailbox.size(), 1u);
    EXPECT_EQ(target.honor, 42);
    EXPECT_EQ(target.districtMood[3], -7);
    EXPECT_TRUE(source.persons.empty());
    EXPECT_TRUE(source.connections.empty());
    EXPECT_TRUE(source.mailbox.empty());
    // Moving and then emptying the source would lose everything when both are the same World.
    MoveAssignWorld(target, target);
    EXPECT_EQ(target.persons.size(), 1u);
    EXPECT_EQ(target.connections.size(), 1u);
}

TEST(World, ClockArithmetic) {
    EXPECT_EQ(AddMinutesClamped(kClockCap - 10, 20), kClockCap);
    EXPECT_EQ(AddMinutesClamped(0, 0), 0u);
    EXPECT_EQ(AddMinutesClamped(100, 5), 105u);
    EXPECT_EQ(AddMinutesClamped(kClockCap + 1, 0), kClockCap);
    struct Case {
        uint32_t minute;
        uint32_t part;
    };
    // Both sides of each border: 7:59 is part 0 and 8:00 part 1, 16:59 is 1 and 17:00 is 2, 21:59
    // is 2 and 22:00 is 0. The last two lie on later days: 3 * 1440 + 480 is 4800, still part 1.
    const Case parts[] = {{7 * 60 + 59, 0},       {22 * 60, 0},           {8 * 60, 1},
                          {16 * 60 + 59, 1},      {17 * 60, 2},           {21 * 60 + 59, 2},
                          {3 * 1440 + 8 * 60, 1}, {5 * 1440 + 23 * 60, 0}};
    for (const Case& c : parts) {
        SCOPED_TRACE(c.minute);
        EXPECT_EQ(DayPartOfMinute(c.minute), c.part);
    }
    World w = ConstructWorld();
    w.clock = 60ull * 1440 - 1;  // last minute of day 59
    EXPECT_EQ(GameDayOfCycle(w), 59u);
    // 86399 + 1 is 86400, a full 60 days, where the day starts again at 0.
    w.clock += 1;
    EXPECT_EQ(GameDayOfCycle(w), 0u);
    EXPECT_EQ(WeekOfClock(10079), 0u);
    EXPECT_EQ(WeekOfClock(10080), 1u);
}

TEST(World, VariantsAndCounters) {
    // HashMix32(x ^ 0xAC731) & 3.
    struct Case {
        uint32_t x;
        uint32_t variant;
    };
    for (const Case& c : {Case{0, 3}, Case{1, 0}, Case{77, 2}, Case{0xFFFFFFFFu, 0}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(HashVariant4(c.x), c.variant);
    }
    PersonRecord p;
    p.id = 9;
    EXPECT_EQ(PersonVariant4(p), 3u);
    EXPECT_EQ(SaturatingAdd(999999, 5), kCounterCap);
    // In 32 bits this sum wraps to 84, well under the cap, so the overflow itself must be caught.
    EXPECT_EQ(SaturatingAdd(0xFFFFFFF0u, 100), kCounterCap);
    EXPECT_EQ(SaturatingAdd(10, 5), 15u);
}

}  // namespace
