/*
 * Checks when a person on the street makes a request and what accepting or cancelling it changes.
 * Each test sets up the scene, calls Start with a kind of help and reads the outcome from shared
 * globals such as lifeOffer, statusMessage and the cooldown list. Most table-driven tests call
 * Restart for every row, because offers, cooldowns and records of people would otherwise carry
 * over into the next one. Tests that go further greet the person by key or call AcceptLifeOffer: a
 * gift closes the offer at once, while a ride or a visit stays open in state 1.
 */
#include <string>

#include "request_scene.h"

namespace {

using StreetRequestsTest = RequestScene;

// Night calls only before 05:00 and after 20:59.
TEST_F(StreetRequestsTest, ANightCallStartsOnlyAtNight) {
    struct Case {
        uint8_t hour;
        uint8_t minute;
        bool started;
    };
    // The rows sit on both sides of each limit: 4:59 and 21:00 are night, 5:00 and 20:59 are not.
    const Case cases[] = {{4, 59, true}, {5, 0, false}, {20, 59, false}, {21, 0, true}, {23, 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        Restart();
        AddHouse(30.0f, 40.0f);
        PlaceWoman(6.0f);
        SetClock(c.hour, c.minute);
        // Read before Start, because both cooldowns below are compared to the exact tick; the test
        // relies on Start not moving the clock.
        const uint32_t now = host::OsTickCount();
        EXPECT_EQ(Start(HELP_VISIT), c.started);
        if (!c.started) {
            EXPECT_EQ(lifeOffer.identity, 0u);
            continue;
        }
        EXPECT_EQ(lifeOffer.identity, 1u);
        EXPECT_EQ(lifeOffer.night, 1);
        EXPECT_TRUE(IsActiveNightCall(1));
        EXPECT_EQ(Said(), "NIGHT_CALL");
        EXPECT_EQ(statusMessage, "NIGHT_HINT");
        // The house door's centre is the destination.
        EXPECT_FLOAT_EQ(lifeOffer.destination.x, 30.0f);
        EXPECT_FLOAT_EQ(lifeOffer.destination.y, 40.0f);
        EXPECT_EQ(nightCallCooldownTick, now + 480000);
        ASSERT_EQ(nightCallCooldowns.size(), 1u);
        EXPECT_EQ(nightCallCooldowns[0].untilTick, now + 600000);
    }
}

TEST_F(StreetRequestsTest, OnlyAnAdultWomanOfTheStreetWithoutFamilyMakesANightCall) {
    struct Case {
        const char* what;
        int32_t pedType;
        uint8_t female;
        uint32_t familyRoot;
        uint32_t romanceLevel;
        bool houseNear;
        bool started;
    };
    // Each refused row differs from the first in one property only, so a failing row points at the
    // one condition that broke.
    const Case cases[] = {
        {"a street worker", 22, 1, 0, 0, true, true},  {"a man of type 22", 22, 0, 0, 0, true, false},
        {"a civilian woman", 4, 1, 0, 0, true, false}, {"a woman with a family root", 22, 1, 2, 0, true, false},
        {"a lover", 22, 1, 0, 3, true, false},         {"no house within 1000 m", 22, 1, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        AddHouse(c.houseNear ? 900.0f : 1001.0f, 0.0f);
        const int32_t slot = PlaceStranger(6.0f, 1, c.pedType);
        // Person() finds the record through the ped's registered id, so these overrides have to
        // come after the placement and before Start.
        Person(slot).female = c.female;
        Person(slot).familyRoot = c.familyRoot;
        Person(slot).romanceLevel = c.romanceLevel;
        SetClock(23, 0);
        EXPECT_EQ(Start(HELP_VISIT), c.started);
    }
}

// After her call a woman is silent for 600 s, every woman for 480 s.
TEST_F(StreetRequestsTest, NightCallCooldownsKeepTheSameWomanSilentLonger) {
    AddHouse(30.0f, 40.0f);
    const int32_t first = PlaceWoman(6.0f);
    SetClock(23, 0);
    ASSERT_TRUE(Start(HELP_VISIT));
    // Cancelling drops the offer but leaves both cooldowns running, so the refusal at 479 s comes
    // from them and not from an offer still open.
    CancelLifeOffer();
    PlaceWoman(8.0f, 2);
    // From the first call: 479 s nobody; 480 s the other woman (the first
    // still silent); then 600 s after the first, the first again.
    sim::AdvanceTicks(479000);
    EXPECT_FALSE(Start(HELP_VISIT));
    sim::AdvanceTicks(1000);
    // The first woman stands nearer, at 6 m against 8 m, so identity 2 shows that she was passed
    // over for her own longer cooldown.
    ASSERT_TRUE(Start(HELP_VISIT, 0));
    EXPECT_EQ(lifeOffer.identity, 2u);
    CancelLifeOffer();
    // The second call, at 480 s, set the shared cooldown to run until 960 s, which would hide the
    // end of the first woman's own at 600 s.
    nightCallCooldownTick = 0;  // only the per-person cooldowns left
    EXPECT_FALSE(Start(HELP_VISIT, IdOf(first)));
    // The advances add up to 479 + 1 + 120 = 600 s, so a cooldown is already over on the very tick
    // it names.
    sim::AdvanceTicks(120000);
    EXPECT_TRUE(Start(HELP_VISIT, IdOf(first)));
    EXPECT_EQ(lifeOffer.identity, 1u);
}

// The list keeps 256 women; the oldest entry goes first when it is full.
TEST_F(StreetRequestsTest, AFullNightCallListForgetsItsOldestEntry) {
    AddHouse(30.0f, 40.0f);
    PlaceWoman(6.0f);
    SetClock(23, 0);
    const uint32_t now = host::OsTickCount();
    // Fills the list with unexpired entries under keys 1000 to 1255, none of which is the woman's
    // own key 1. Her entry then pushes out key 1000, which leaves 1001 in front and 1 at the back.
    for (uint32_t i = 0; i < 256; ++i) nightCallCooldowns.push_back(TickCooldown{1000 + i, now + 500000 + i});
    ASSERT_TRUE(Start(HELP_VISIT));
    ASSERT_EQ(nightCallCooldowns.size(), 256u);
    EXPECT_EQ(nightCallCooldowns.front().key, 1001u);
    EXPECT_EQ(nightCallCooldowns.back().key, 1u);
    EXPECT_EQ(nightCallCooldowns.back().untilTick, now + 600000);
}

// A quarter of the persons ask as addicts: HashMix32(id) & 3 is 0 for ids 1
// and 12 (0x688990C0, 0x9CDC746C), not for 2 (0xD1132181) or 42 (0x172733C2).
TEST_F(StreetRequestsTest, AnAddictAsksByTheHashOfItsIdentity) {
    struct Case {
        uint32_t id;
        bool asks;
    };
    // The last hex digit of the hash decides: 0 and C are multiples of 4, while 1 and 2 leave a
    // remainder.
    const Case cases[] = {{1, true}, {2, false}, {12, true}, {42, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Restart();
        PlaceStranger(5.0f, c.id);
        EXPECT_EQ(Start(HELP_ADDICT), c.asks);
        if (c.asks) {
            EXPECT_EQ(Said(), "LIFE_ASK_ADDICT");
            EXPECT_EQ(statusMessage, "LIFE_NEARBY");
            EXPECT_EQ(sim::TaskAt(PedIn(slotOf_).primaryTasks[3])->argument, 150000);
        }
    }
}

TEST_F(StreetRequestsTest, ABeggarStandsThreeToTwentyFiveMetresAwayInSight) {
    struct Case {
        float y;
        bool started;
    };
    // Both limits are inclusive. The ped at -6 is within the distance but behind the player, so it
    // is sight alone that rules it out.
    const Case cases[] = {{2.9f, false}, {3.0f, true}, {25.0f, true}, {25.1f, false}, {-6.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Restart();
        PlaceStranger(c.y, 1, kBeggar);
        EXPECT_EQ(Start(HELP_BEGGAR), c.started);
    }
}

// The beggar gets 10 dollars or, from a player with 9, says the no-cash line
// and leaves; honor moves only with the gift.
TEST_F(StreetRequestsTest, ABeggarIsGivenTenDollarsOrLeaves) {
    struct Case {
        int32_t money;
        bool paid;
    };
    // Ten dollars is exactly the price and leaves 0; nine is one short and must stay untouched.
    const Case cases[] = {{10, true}, {9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        Restart();
        const int32_t slot = PlaceStranger(5.0f, 1, kBeggar);
        G().money = c.money;
        world.honor = 0;
        ASSERT_TRUE(Start(HELP_BEGGAR));
        GreetByKey();
        EXPECT_EQ(lifeOffer.identity, 0u);
        // The request's task has to be gone after either outcome, or the beggar would go on
        // waiting.
        EXPECT_EQ(PedIn(slot).primaryTasks[3], 0u);
        PersonRecord& person = Person(slot);
        if (c.paid) {
            EXPECT_EQ(G().money, 0);
            EXPECT_EQ(PedIn(slot).cash, 10);
            EXPECT_EQ(world.honor, 4);
            EXPECT_EQ(person.helpBits, 8u);
            // The name comes from the person's own family view, so the expected line follows the
            // record instead of a fixed name.
            EXPECT_EQ(Said(), "Allah razı olsun, dostum. Bu bana bugün çok yardım eder. Bu arada adım " +
                                  BuildFamilyView(person)[0].name + ".");
            EXPECT_EQ(person.incidentKind, 1u);  // the help is remembered around
        } else {
            EXPECT_EQ(G().money, 9);
            EXPECT_EQ(PedIn(slot).cash, 0);
            EXPECT_EQ(world.honor, 0);
            EXPECT_EQ(person.helpBits, 0u);
            EXPECT_EQ(Said(), "LIFE_NO_CASH");
        }
    }
}

// Each addict helped lowers honor once; a helped addict never asks again.
TEST_F(StreetRequestsTest, EveryNewAddictHelpedLowersHonor) {
    // Ids 1 and 12 both hash to a person who asks, so the second can take over once the first is
    // done.
    const int32_t first = PlaceStranger(5.0f, 1);
    const int32_t second = PlaceStranger(7.0f, 12);
    G().money = 100;
    world.honor = 0;
    ASSERT_TRUE(Start(HELP_ADDICT));
    ASSERT_EQ(lifeOffer.identity, 1u);  // the nearer one
    GreetByKey();
    EXPECT_EQ(world.honor, -2);
    EXPECT_EQ(G().money, 80);
    EXPECT_EQ(Said(),
              "Sağ ol, sağ ol... Sen iyi birisin. Bu arada adım " + BuildFamilyView(Person(first))[0].name + ".");
    // She is still in place and asked for by id, so only the help already given can refuse her.
    EXPECT_FALSE(Start(HELP_ADDICT, IdOf(first)));
    PedIn(first).position = host::HostVec3{0.0f, -40.0f, 0.0f};  // she walks off
    ASSERT_TRUE(Start(HELP_ADDICT));
    ASSERT_EQ(lifeOffer.identity, IdOf(second));
    GreetByKey();
    EXPECT_EQ(world.honor, -4);
    EXPECT_EQ(G().money, 60);
}

// The destination is the first known person 200..1200 m away (exclusive);
// fare = min(d / 20, 100) + HashMix32(now + id) mod 91 + 35, with
// HashMix32(2000001) mod 91 = 42.
TEST_F(StreetRequestsTest, ARideGoesToAKnownPersonFarAwayForAFare) {
    struct Case {
        float distance;
        bool started;
        uint32_t fare;
    };
    // With the hash part at 42, 500 m costs 25 + 42 + 35 = 102 and 1100 m costs 55 + 42 + 35 =
    // 132. Below 1200 m the distance part stays under 60, so its cap of 100 plays no part here.
    const Case cases[] = {
        {199.0f, false, 0}, {200.0f, false, 0}, {500.0f, true, 102}, {1100.0f, true, 132}, {1200.0f, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Restart();
        const int32_t car = DriveCar();
        PlaceStranger(6.0f, 1);
        AddDistantPerson(c.distance);
        // Set last, right before Start, because the fare hashes the current tick plus the id:
        // 2000000 + 1.
        SetTick(2000000);
        EXPECT_EQ(Start(HELP_RIDE), c.started);
        if (!c.started) continue;
        EXPECT_EQ(lifeOffer.fare, c.fare);
        EXPECT_FLOAT_EQ(lifeOffer.destination.y, c.distance);
        EXPECT_EQ(Said(), "LIFE_ASK_RIDE");
        (void)car;
    }
}

// A ride is taken only in a car that stands still.
TEST_F(StreetRequestsTest, ARideIsAcceptedInAStoppedCarOnly) {
    struct Case {
        float speed;
        bool accepted;
    };
    // The speed limit is exclusive: 0.03 already counts as rolling.
    const Case cases[] = {{0.03f, false}, {0.029f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Restart();
        const int32_t car = DriveCar();
        const int32_t slot = PlaceStranger(6.0f, 1);
        AddDistantPerson(500.0f);
        ASSERT_TRUE(Start(HELP_RIDE));
        // Focus is taken while the car stands; it rolls before the greeting.
        Pass(kQuietMs);
        Focus();
        ASSERT_EQ(focusTarget.identity, 1u);
        G().vehicles[static_cast<size_t>(car)].moveSpeed = host::HostVec3{c.speed, 0.0f, 0.0f};
        // True is returned for the refusal as well, so the result does not tell whether the ride
        // began; lifeOffer.state does.
        EXPECT_TRUE(AcceptLifeOffer(Player()));
        if (!c.accepted) {
            EXPECT_EQ(statusMessage, "LIFE_NEED_CAR");
            EXPECT_EQ(lifeOffer.state, 0u);
            continue;
        }
        EXPECT_EQ(lifeOffer.state, 1u);
        EXPECT_EQ(lifeOffer.rideStage, 1u);
        const sim::Task* task = sim::TaskAt(PedIn(slot).primaryTasks[3]);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(task->kind, sim::TaskKind::EnterPassenger);
        EXPECT_EQ(task->argument, 8);  // the door of seat 0
        ASSERT_EQ(G().blips.count(lifeOffer.marker), 1u);
        EXPECT_EQ(G().blips[lifeOffer.marker].sprite, 53);
        EXPECT_EQ(G().blips[lifeOffer.marker].display, 1);
        EXPECT_EQ(Said(), "LIFE_BOARDING");
    }
}

TEST_F(StreetRequestsTest, CancellingPutsTheDoorsBackAndRelocksTheInnerOneOutdoors) {
    const int32_t outside = AddHouse(30.0f, 40.0f);
    const int32_t slot = PlaceStranger(6.0f, 1);
    StartVisitAsOffered(slot, outside, true);
    G().money = 0;  // a partner's invitation costs nothing
    GreetByKey();
    ASSERT_EQ(lifeOffer.state, 1u);
    const int32_t inside = G().entrances[static_cast<size_t>(outside)].link;
    // An accepted visit adds 0x4000 to both linked doors: the outer one goes from 0x1000 to
    // 0x5000, the inner one from 0 to 0x4000.
    EXPECT_EQ(G().entrances[static_cast<size_t>(outside)].flags, 0x5000);
    EXPECT_EQ(G().entrances[static_cast<size_t>(inside)].flags, 0x4000);
    EXPECT_EQ(statusMessage, "LIFE_HOME_MARKER");
    EXPECT_EQ(Said(), "LIFE_WALK_HOME");
    PedIn(0).area = 3;  // CJ went in
    CancelLifeOffer();
    EXPECT_EQ(G().entrances[static_cast<size_t>(outside)].flags, 0x1000);
    EXPECT_EQ(G().entrances[static_cast<size_t>(inside)].flags, 0x4000);  // not locked in
    // Frames run while he is still inside must not take the flag back either, or he could not get
    // out.
    sim::RunFrames(2);
    EXPECT_EQ(G().entrances[static_cast<size_t>(inside)].flags, 0x4000);
    PedIn(0).area = 0;
    // The cancelled visit still owes the inner door its old flags; the first frame with the player
    // back in area 0 restores them.
    sim::RunFrames(1);
    EXPECT_EQ(G().entrances[static_cast<size_t>(inside)].flags, 0);
}

}  // namespace
