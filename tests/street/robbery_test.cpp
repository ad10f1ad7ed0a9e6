#include "street/robbery.h"

#include <string>

#include "street_scene.h"
#include "runtime/host/input.h"
#include "runtime/ped_tasks.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "world/ped_holds.h"
#include "street/battery_event.h"
#include "street/fare_directions.h"
#include "street/side_events.h"
#include "street/street_requests.h"

namespace {

class RobberyTest : public StreetScene {
protected:
    // The weapon CJ holds in slot 0 and its ammunition.
    static void Arm(int32_t weapon, uint32_t ammo) {
        sim::Ped& player = PedIn(G().playerIndex);
        player.weapons[0] = weapon;
        player.ammo[0] = ammo;
        player.currentWeaponSlot = 0;
    }
    static std::vector<std::string> RobberyLines() {
        std::vector<std::string> lines;
        for (const std::string& text : sim::MainLogTexts()) {
            if (text.rfind("ROBBERY", 0) == 0) lines.push_back(text);
        }
        return lines;
    }
    static std::string Said() { return SubtitleShowing(host::OsTickCount()) ? subtitle.text : std::string(); }
    // Focus on the person (the focus key held) and one press of Rob.
    static void RobByKey() {
        HoldFocusKey(true);
        sim::RunFrames(1);
        Press(CTRL_ROB);
    }
};

TEST_F(RobberyTest, ThreatByWeaponLoadAndAim) {
    struct Case {
        int32_t weapon;
        bool loaded;
        bool aiming;
        int32_t threat;
    };
    const Case cases[] = {
        {0, false, false, 5}, {1, true, true, 13},    {2, false, false, 28},  {4, false, false, 42},
        {8, false, true, 50}, {9, false, false, 42},  {15, false, false, 28}, {22, true, false, 70},
        {22, true, true, 78}, {34, false, false, 38}, {16, true, false, 85},  {18, false, false, 30},
        {35, true, true, 93}, {39, false, false, 30}, {40, true, false, 5},   {19, true, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("weapon " + std::to_string(c.weapon));
        EXPECT_EQ(RobberyThreat(c.weapon, c.loaded, c.aiming), c.threat);
    }
}

// The roll of person `id` with no street talks is HashMix32(id * 719) % 100
// and its temperament HashMix32(id ^ 0xAC731) & 3, worked out beside the
// cases: 1 -> 33, 0; 2 -> 4, 1; 3 -> 89, 0; 6 -> 41, 2; 18 -> 41, 3; with one
// street talk person 5 rolls HashMix32(13 + 5 * 719) % 100 = 76 (temperament 2).
TEST_F(RobberyTest, OutcomeByThreatTemperamentArmsAndRoll) {
    struct Case {
        uint32_t id;
        uint32_t streetTalks;
        int32_t threat;
        int32_t cash;
        bool armed;
        bool fighter;
        RobberyOutcome outcome;
        int32_t amount;
    };
    const Case cases[] = {
        {1, 0, 5, 100, false, true, ROB_FLEES, 0},     // p 28, 33 odd
        {1, 0, 78, 1000, false, true, ROB_PAYS, 350},  // p 83, at most 350
        {1, 0, 78, 0, false, true, ROB_NO_MONEY, 0},   // gives in with nothing
        {2, 0, 5, 20, false, true, ROB_PAYS, 20},      // 4 < 28
        {3, 0, 95, 500, false, true, ROB_PAYS, 350},   // p 96 clamped to 92
        {3, 0, 78, 500, false, true, ROB_FIGHTS, 0},   // 89 > 88
        {3, 0, 78, 500, false, false, ROB_FLEES, 0},   // no fighter: 89 odd
        {6, 0, 5, 50, true, true, ROB_FIGHTS, 0},      // p -2 clamped to 8; armed fights
        {18, 0, 70, 50, false, true, ROB_PAYS, 50},    // p 52 - 24 + 25 = 53
        {18, 0, 5, 50, false, true, ROB_FIGHTS, 0},    // p 8; temperament 3 fights
        {18, 0, 5, 50, false, false, ROB_FLEES, 0},    // 41 odd
        {5, 1, 5, 50, false, true, ROB_REFUSES, 0},    // 76 even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("person " + std::to_string(c.id) + " threat " + std::to_string(c.threat));
        PersonRecord person;
        person.id = c.id;
        person.streetTalks = c.streetTalks;
        person.affinity = 10;
        person.grievance = 50;
        person.anger = 70;
        RobberyRoll roll = RollRobberyOutcome(person, c.threat, c.cash, c.armed, c.fighter);
        EXPECT_EQ(roll.outcome, c.outcome);
        EXPECT_EQ(roll.amount, c.amount);
        EXPECT_EQ(person.robbed, 1u);
        EXPECT_EQ(person.lastInteraction, 7u);
        EXPECT_EQ(person.affinity, -35);
        EXPECT_EQ(person.grievance, 100u);
        EXPECT_EQ(person.anger, 100u);
    }
    PersonRecord before;
    before.id = 1;
    before.robbed = 1;
    before.affinity = 10;
    RobberyRoll again = RollRobberyOutcome(before, 95, 500, false, true);
    EXPECT_EQ(again.outcome, ROB_ROBBED_BEFORE);
    EXPECT_EQ(before.affinity, 10);
}

TEST_F(RobberyTest, TransferCashAtItsLimits) {
    struct Case {
        int32_t from;
        int32_t to;
        int32_t amount;
        bool moved;
        int32_t fromAfter;
        int32_t toAfter;
    };
    const Case cases[] = {
        {100, 0, 40, true, 60, 40},
        {50000, 0, 40000, false, 50000, 0},
        {100, 32717, 50, true, 50, 32767},
        {100, 32718, 50, false, 100, 32718},
        {10, 0, 11, false, 10, 0},
        {10, 0, 10, true, 0, 10},
        {-1, 0, 0, false, -1, 0},
        {5, -1, 1, false, 5, -1},
        {40000, 0, 32767, true, 7233, 32767},
        {40000, 0, 32768, false, 40000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " : " + std::to_string(c.amount));
        int32_t from = c.from;
        int32_t to = c.to;
        EXPECT_EQ(TransferCashToPed(from, to, c.amount), c.moved);
        EXPECT_EQ(from, c.fromAfter);
        EXPECT_EQ(to, c.toAfter);
    }
}

// Person 1 with no street talks rolls 33: a loaded pistol (threat 70, p 77)
// makes him pay; fists (p 28) make him flee.
TEST_F(RobberyTest, AVictimPaysWithLogBannerAndHonorThenRunsOff) {
    int32_t slot = Place(0, 3.0f);
    sim::RunFrames(20);
    ASSERT_EQ(IdOf(slot), 1u);
    PedIn(slot).cash = 120;
    G().money = 1000;
    Arm(22, 17);
    world.honor = 10;
    RobByKey();
    ASSERT_EQ(RobberyLines().size(), 1u);
    EXPECT_EQ(RobberyLines()[0], "ROBBERY identity=1 outcome=0");
    EXPECT_EQ(statusMessage, "120 dolar aldin.");
    EXPECT_EQ(Said(), "Tamam! Al 120 dolar. Yeter ki zarar verme!");
    EXPECT_EQ(G().money, 1120);
    EXPECT_EQ(PedIn(slot).cash, 0);
    EXPECT_EQ(world.honor, 6);
    EXPECT_EQ(Person(slot).robbed, 1u);
    EXPECT_EQ(world.weekStats.counters[2], 1u);  // the week's robberies
    // The victim stands still for 4 s and runs 4.2 s after the robbery.
    host::HostAddress timed = PedIn(slot).primaryTasks[3];
    ASSERT_NE(timed, 0u);
    EXPECT_EQ(sim::TaskAt(timed)->kind, sim::TaskKind::Timed);
    Pass(4000);
    const host::HostAddress before = PedIn(slot).primaryTasks[3];
    EXPECT_TRUE(before == 0 || sim::TaskAt(before)->kind != sim::TaskKind::Flee);
    Pass(400);
    ASSERT_NE(PedIn(slot).primaryTasks[3], 0u);
    EXPECT_EQ(sim::TaskAt(PedIn(slot).primaryTasks[3])->kind, sim::TaskKind::Flee);
    EXPECT_TRUE(deferredReactions.empty());
    // Once robbed, a person has nothing more for CJ.
    Pass(kQuietMs);
    Press(CTRL_ROB);
    EXPECT_EQ(RobberyLines().size(), 1u);
    EXPECT_EQ(Said(), "Sana verecek baska bir seyim yok. Uzak dur benden!");
}

TEST_F(RobberyTest, RobAndGreetInOneFrameRunOnlyTheRobbery) {
    int32_t slot = Place(0, 3.0f);
    sim::RunFrames(20);
    ASSERT_EQ(IdOf(slot), 1u);
    HoldFocusKey(true);
    sim::RunFrames(1);
    const int rob = controllerSettings.bindings[CTRL_ROB].primaryKey;
    const int greet = controllerSettings.bindings[CTRL_GREET].primaryKey;
    sim::SetKeyDown(rob, true);
    sim::SetKeyDown(greet, true);
    sim::RunFrames(1);
    sim::SetKeyDown(rob, false);
    sim::SetKeyDown(greet, false);
    sim::RunFrames(1);
    ASSERT_EQ(RobberyLines().size(), 1u);
    EXPECT_EQ(RobberyLines()[0], "ROBBERY identity=1 outcome=3");  // fists: 33 >= 28, odd
    EXPECT_TRUE(WalkSocialLines().empty());
    EXPECT_EQ(Said(), "Imdat! Uzak dur benden!");
    EXPECT_EQ(sim::TaskAt(PedIn(slot).primaryTasks[3])->kind, sim::TaskKind::Flee);
}

TEST_F(RobberyTest, TheReachIsThreePointEightMetres) {
    struct Case {
        float y;
        bool robbed;
    };
    const Case cases[] = {{3.9f, false}, {3.8f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Restart();
        int32_t slot = Place(0, c.y);
        sim::RunFrames(20);
        RobByKey();
        EXPECT_EQ(RobberyLines().size(), c.robbed ? 1u : 0u);
        EXPECT_EQ(Person(slot).robbed, c.robbed ? 1u : 0u);
        if (!c.robbed) {
            EXPECT_EQ(statusMessage, "Soymak icin kisiye biraz daha yaklas (4 metreden az).");
        }
        HoldFocusKey(false);
    }
}

TEST_F(RobberyTest, ABusyPersonIsLeftAsItWas) {
    int32_t slot = Place(0, 3.0f);
    sim::RunFrames(20);
    // A greeting holds the person for a street talk first.
    HoldFocusKey(true);
    sim::RunFrames(1);
    Press(CTRL_GREET);
    ASSERT_EQ(WalkSocialLines().size(), 1u);
    ASSERT_NE(PedIn(slot).primaryTasks[3], 0u);
    const host::HostAddress hold = PedIn(slot).primaryTasks[3];
    sim::GiveGameTask(slot, 1, 400);  // something of the game's own
    Pass(kQuietMs);
    Press(CTRL_ROB);
    EXPECT_EQ(statusMessage, "Bu kisi su an mesgul.");
    EXPECT_TRUE(RobberyLines().empty());
    EXPECT_EQ(Person(slot).robbed, 0u);
    EXPECT_EQ(PedIn(slot).primaryTasks[3], hold);  // the street hold stays
    ASSERT_EQ(streetHoldList.size(), 1u);
}

// A robbery first ends what the person was asking CJ for, then asks whether
// the person is busy: an asker busy with something of the game's own is
// refused, but the request is over all the same (its wait task gone).
TEST_F(RobberyTest, ABusyAskerIsRefusedOnceTheRequestHasEnded) {
    freeRoamSettings.sideEvents = 0;
    int32_t slot = Place(0, 5.0f);
    sim::RunFrames(20);
    ambientState.nextAmbientTick = host::OsTickCount() + 600000;
    ASSERT_TRUE(OfferSideRequest(Pool(), Player(), 1));
    const host::HostAddress wait = PedIn(slot).primaryTasks[3];
    ASSERT_NE(wait, 0u);
    PedIn(slot).position = host::HostVec3{0.0f, 3.0f, 0.0f};
    sim::GiveGameTask(slot, 1, 400);
    Pass(kQuietMs);
    RobByKey();
    EXPECT_EQ(statusMessage, "Bu kisi su an mesgul.");
    EXPECT_TRUE(RobberyLines().empty());
    EXPECT_EQ(Person(slot).robbed, 0u);
    EXPECT_EQ(sideRequest.asker, 0u);
    EXPECT_EQ(PedIn(slot).primaryTasks[3], 0u);
    EXPECT_FALSE(AnyHelpInteractionActive());
}

// The asker of a side request (directions or the fare), the stranded driver
// of a battery event and a beggar asking for money wait by CJ under a wait
// task of ours. Robbing one ends the request and robs: person 1 with no
// street talks rolls 33, and CJ's fists (p 28) make him flee (outcome 3).
// The request is over for the rest of the game too: no wait task, no hold,
// nothing running, and the side-event scheduler starts the next event.
TEST_F(RobberyTest, RobbingAnAskerEndsTheRequestAndRobs) {
    enum Asks { DIRECTIONS, FARE, BATTERY, BEGGAR };
    struct Case {
        const char* what;
        Asks asks;
    };
    const Case cases[] = {
        {"directions", DIRECTIONS},
        {"fare", FARE},
        {"battery", BATTERY},
        {"beggar", BEGGAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        freeRoamSettings.sideEvents = 0;
        int32_t slot = Place(0, 5.0f, c.asks == BEGGAR ? 21 : kCivilian);
        Place(-6.0f, 12.0f);  // someone for the next side event
        const int32_t car = c.asks == BATTERY ? sim::SpawnVehicle(400, 3.0f, 5.0f, 0.0f, 3) : -1;
        sim::RunFrames(20);
        ASSERT_EQ(IdOf(slot), 1u);
        ambientState.nextAmbientTick = host::OsTickCount() + 600000;
        switch (c.asks) {
            case DIRECTIONS:
                ASSERT_TRUE(OfferSideRequest(Pool(), Player(), 1));
                break;
            case FARE:
                ASSERT_TRUE(OfferSideRequest(Pool(), Player(), 2));
                break;
            case BATTERY:
                ASSERT_TRUE(OfferBatteryEvent(Pool(), Player()));
                break;
            case BEGGAR:
                ASSERT_TRUE(StartStreetRequest(Pool(), Player(), 3));
                break;
        }
        ASSERT_TRUE(AnyHelpInteractionActive());
        const host::HostAddress wait = PedIn(slot).primaryTasks[3];
        ASSERT_NE(wait, 0u);
        ASSERT_EQ(sim::TaskAt(wait)->kind, sim::TaskKind::Attend);
        PedIn(slot).position = host::HostVec3{0.0f, 3.0f, 0.0f};
        sim::RunFrames(2);
        ASSERT_TRUE(AnyHelpInteractionActive());  // still waiting for CJ

        RobByKey();
        HoldFocusKey(false);
        ASSERT_EQ(RobberyLines().size(), 1u);
        EXPECT_EQ(RobberyLines()[0], "ROBBERY identity=1 outcome=3");
        EXPECT_EQ(Said(), "Imdat! Uzak dur benden!");
        EXPECT_NE(statusMessage, "Bu kisi su an mesgul.");
        EXPECT_EQ(world.persons.at(0).robbed, 1u);
        EXPECT_EQ(sideRequest.asker, 0u);
        EXPECT_EQ(batteryEvent.person, 0u);
        EXPECT_EQ(lifeOffer.identity, 0u);
        EXPECT_FALSE(AnyHelpInteractionActive());
        ASSERT_NE(PedIn(slot).primaryTasks[3], 0u);
        EXPECT_EQ(sim::TaskAt(PedIn(slot).primaryTasks[3])->kind, sim::TaskKind::Flee);
        for (const auto& [index, hold] : pedHolds) EXPECT_NE(hold.owner, 1u);
        if (car >= 0) {
            EXPECT_FALSE(G().vehicles.at(static_cast<size_t>(car)).engineBroken);  // put back as it was
        }

        // The next side event may come once the robbery's line is 5 s past.
        freeRoamSettings.sideEvents = 1;
        const uint32_t started = sideEventClock.startedCount;
        sideEventClock.threshold = sideEventClock.freeRoamMs;
        Pass(8500);
        EXPECT_EQ(sideEventClock.startedCount, started + 1);
        EXPECT_TRUE(AnyHelpInteractionActive());
        EXPECT_FALSE(sideRequest.asker == 1 || batteryEvent.person == 1 || lifeOffer.identity == 1);
    }
}

TEST_F(RobberyTest, AtTheMoneyCapNothingMovesButHonorStillDrops) {
    int32_t slot = Place(0, 3.0f);
    sim::RunFrames(20);
    PedIn(slot).cash = 120;
    G().money = 999999999;
    Arm(22, 17);
    world.honor = 0;
    RobByKey();
    ASSERT_EQ(RobberyLines().size(), 1u);
    EXPECT_EQ(RobberyLines()[0], "ROBBERY identity=1 outcome=0");
    EXPECT_EQ(Said(), "Ustume gelme! Benden bir sey alamazsin.");
    EXPECT_EQ(G().money, 999999999);
    EXPECT_EQ(PedIn(slot).cash, 120);
    EXPECT_EQ(world.honor, -4);
}

}  // namespace
