#include <string>

#include "request_scene.h"
#include "world/districts.h"
#include "world/ped_holds.h"
#include "world/pregnancies.h"
#include "phone/activities.h"
#include "phone/messages.h"
#include "street/street_overlay.h"

namespace {

class RunningRequestsTest : public RequestScene {
protected:
    // A ride offered by person 1 to a known person 500 m up the road, taken
    // in CJ's car standing where he stands; the game plays the peds' tasks.
    int32_t AcceptedRide() {
        car_ = DriveCar();
        const int32_t slot = PlaceStranger(6.0f, 1);
        AddDistantPerson(500.0f);
        G().tasksRun = true;
        EXPECT_TRUE(Start(HELP_RIDE));
        GreetByKey();
        EXPECT_EQ(lifeOffer.rideStage, 1u);
        return slot;
    }
    sim::Vehicle& Car() { return G().vehicles[static_cast<size_t>(car_)]; }
    // CJ drives on: the car stands at (0, y) at rest.
    void StopCarAt(float y) {
        Car().position = host::HostVec3{0.0f, y, 0.0f};
        Car().moveSpeed = host::HostVec3{};
        PedIn(G().playerIndex).position = Car().position;
    }
    // A night call by person 1, accepted with `money` dollars at hh:mm.
    int32_t AcceptedNight(uint8_t hour, uint8_t minute, int32_t money) {
        AddHouse(30.0f, 40.0f);
        const int32_t slot = PlaceWoman(6.0f);
        SetClock(hour, minute);
        EXPECT_TRUE(Start(HELP_VISIT));
        G().money = money;
        GreetByKey();
        EXPECT_EQ(lifeOffer.state, 4u);
        return slot;
    }
    // An expecting person, `minutes` into her pregnancy.
    static uint32_t AddExpecting(uint32_t minutes) {
        PersonRecord& p = AddPersonRecord(world, 1);
        p.pregnancy = 1;
        p.pregnancyMinutes = minutes;
        NoteExpectingPerson(p.id);
        return p.id;
    }

    int32_t car_ = -1;
};

// The passenger boards, is driven there, gets out and pays: stopping 14 m
// from the destination completes the ride, 15 m does not.
TEST_F(RunningRequestsTest, ARideIsPaidWhenThePassengerGetsOutNearTheDestination) {
    struct Case {
        float stopAt;
        bool paid;
    };
    const Case cases[] = {{486.0f, true}, {485.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        Restart();
        const int32_t slot = AcceptedRide();
        G().money = 1000;
        world.honor = 0;
        const uint32_t fare = lifeOffer.fare;
        Pass(2100);  // boarding takes the simulated ped 2 s
        ASSERT_EQ(PedIn(slot).vehicle, car_);
        EXPECT_EQ(lifeOffer.rideStage, 2u);
        StopCarAt(c.stopAt);
        sim::RunFrames(2);
        if (!c.paid) {
            Pass(3000);
            EXPECT_EQ(lifeOffer.rideStage, 2u);
            EXPECT_EQ(PedIn(slot).vehicle, car_);
            EXPECT_EQ(G().money, 1000);
            continue;
        }
        EXPECT_EQ(lifeOffer.rideStage, 3u);
        EXPECT_EQ(lifeOffer.state, 3u);
        EXPECT_EQ(Said(), "LIFE_DROP_OFF");
        Pass(1200);  // getting out takes 1 s
        EXPECT_EQ(lifeOffer.identity, 0u);
        EXPECT_EQ(PedIn(slot).vehicle, -1);
        EXPECT_EQ(G().money, 1000 + static_cast<int32_t>(fare));
        EXPECT_EQ(statusMessage, "Yolculuk tamam: " + std::to_string(fare) + " dolar kazandın.");
        PersonRecord& person = Person(slot);
        EXPECT_EQ(person.helpBits, 32u);
        EXPECT_EQ(person.knowledge & 1u, 1u);
        EXPECT_EQ(person.affinity, 16);
        EXPECT_EQ(world.honor, 4);
        EXPECT_TRUE(G().blips.empty());
    }
}

TEST_F(RunningRequestsTest, APassengerWhoDoesNotGetInWithinThirtySecondsEndsTheRide) {
    AcceptedRide();
    G().tasksRun = false;  // she never gets in
    Pass(29900);
    EXPECT_EQ(lifeOffer.rideStage, 1u);
    Pass(300);
    EXPECT_EQ(lifeOffer.identity, 0u);
    EXPECT_EQ(statusMessage, "LIFE_RIDE_CANCEL");
}

TEST_F(RunningRequestsTest, APassengerAlreadyDrivenOnceDoesNotPayAgain) {
    const int32_t slot = AcceptedRide();
    G().money = 1000;
    Person(slot).helpBits |= 1u << 5;
    Pass(2100);  // aboard
    StopCarAt(490.0f);
    Pass(1300);
    EXPECT_EQ(lifeOffer.identity, 0u);
    EXPECT_EQ(G().money, 1000);
    EXPECT_NE(statusMessage.rfind("Yolculuk tamam", 0), 0u);
}

TEST_F(RunningRequestsTest, LeavingTheCarEndsTheRide) {
    AcceptedRide();
    Pass(1600);
    PedIn(G().playerIndex).vehicle = -1;
    Car().driver = -1;
    sim::RunFrames(2);
    EXPECT_EQ(lifeOffer.identity, 0u);
    EXPECT_EQ(statusMessage, "LIFE_RIDE_CANCEL");
}

// 23:00 skips to 08:00 of the next day (540 minutes), 03:00 to 08:00 of the
// same day (300 minutes); the price is 80 dollars, 60 at a district mood of
// 40 and 40 at 70.
TEST_F(RunningRequestsTest, TheNightEndsAtEightInTheMorningPaid) {
    struct Case {
        uint8_t hour;
        int32_t mood;
        uint32_t dayAdvances;
        uint32_t minutes;
        int32_t price;
    };
    const Case cases[] = {{23, 0, 1, 540, 80}, {3, 0, 0, 300, 80}, {23, 40, 1, 540, 60}, {23, 70, 1, 540, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + " mood " + std::to_string(c.mood));
        Restart();
        const int32_t slot = AcceptedNight(c.hour, 0, 200);
        const uint32_t expecting = AddExpecting(100);
        world.districtMood[CurrentDistrictId()] = c.mood;
        const uint64_t clock = world.clock;
        PedIn(G().playerIndex).health = 40.0f;
        PedIn(G().playerIndex).maxHealth = 150.0f;
        EXPECT_TRUE(NightStayRunning());
        ASSERT_EQ(G().fades.back().direction, 0);
        Pass(1000);
        EXPECT_EQ(lifeOffer.state, 5u);
        EXPECT_EQ(G().money, 200 - c.price);
        EXPECT_EQ(sim::ScreenState().daysAdvanced, c.dayAdvances);
        ASSERT_EQ(sim::ScreenState().clockSets.size(), 1u);
        EXPECT_EQ(sim::ScreenState().clockSets[0], (std::pair<uint8_t, uint8_t>{8, 0}));
        EXPECT_EQ(G().cameraRestores, 1u);
        EXPECT_EQ(world.persons[expecting - 1].pregnancyMinutes, 100 + c.minutes);
        EXPECT_EQ(world.clock, clock);  // the jump is no played time
        EXPECT_EQ(PedIn(G().playerIndex).health, 100.0f);
        EXPECT_EQ(statusMessage, "NIGHT_MORNING");
        EXPECT_EQ(LogCount("NIGHT completed identity=1"), 1u);
        PersonRecord& person = Person(slot);
        EXPECT_EQ(person.journal, 1);
        EXPECT_EQ(person.helpBits, 64u);
        EXPECT_EQ(person.affinity, 16);
        Pass(800);
        EXPECT_EQ(lifeOffer.identity, 0u);
        EXPECT_EQ(G().fades.back().direction, 1);
        EXPECT_FALSE(NightStayRunning());
    }
}

// A contact's reply due while CJ sleeps at the caller's: nothing arrives
// behind the black screen, and it is in the thread once the morning is over.
TEST_F(RunningRequestsTest, AReplyDueDuringTheNightArrivesWhenTheStayEnds) {
    AcceptedNight(23, 0, 200);
    PersonRecord& contact = AddPersonRecord(world, 0);
    contact.journal = 1;
    contact.knowledge = 1;
    const uint32_t id = contact.id;
    const size_t mails = world.mailbox.size();
    pendingTexts.assign(1, PendingText{id, "TXT_REPLY_HELLO_3", host::OsTickCount() + 300, 0});
    ASSERT_TRUE(NightStayRunning());
    Pass(1000);  // the night is spent; the morning fades in
    EXPECT_EQ(lifeOffer.state, 5u);
    EXPECT_TRUE(NightStayRunning());
    EXPECT_EQ(world.mailbox.size(), mails);
    EXPECT_EQ(pendingTexts.size(), 1u);
    while (NightStayRunning() && lifeOffer.identity != 0) sim::RunFrames(1);
    sim::RunFrames(1);
    EXPECT_TRUE(pendingTexts.empty());
    ASSERT_EQ(world.mailbox.size(), mails + 1);
    const Message& reply = world.mailbox.back();
    EXPECT_EQ(reply.personId, id);
    EXPECT_EQ(reply.text, "TXT_REPLY_HELLO_3");
    EXPECT_FALSE(reply.outgoing);
}

TEST_F(RunningRequestsTest, SeventyNineDollarsAtTheNightEndTheStay) {
    AcceptedNight(23, 0, 80);
    G().money = 79;
    Pass(1000);
    EXPECT_EQ(lifeOffer.identity, 0u);
    EXPECT_EQ(G().money, 79);
    EXPECT_TRUE(sim::ScreenState().clockSets.empty());
    EXPECT_EQ(G().fades.back().direction, 1);
}

TEST_F(RunningRequestsTest, ANightCallAskedWithoutMoneyStaysOffered) {
    AddHouse(30.0f, 40.0f);
    PlaceWoman(6.0f);
    SetClock(23, 0);
    ASSERT_TRUE(Start(HELP_VISIT));
    G().money = 79;
    GreetByKey();
    EXPECT_EQ(lifeOffer.state, 0u);
    EXPECT_EQ(statusMessage, "NIGHT_NO_CASH");
}

// A visit: the person walks home, CJ follows inside; while the game still
// moves him through the door the fade waits; six hours pass, counted once.
TEST_F(RunningRequestsTest, SixHoursPassInsideTheHouseCountedOnce) {
    struct Case {
        uint8_t hour;
        bool homeVisit;
        uint32_t dayAdvances;
        uint8_t laterHour;
    };
    const Case cases[] = {{20, false, 1, 2}, {10, true, 0, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        Restart();
        G().tasksRun = true;
        const int32_t outside = AddHouse(10.0f, 20.0f);
        const int32_t slot = PlaceStranger(6.0f, 1);
        const uint32_t expecting = AddExpecting(0);
        SetClock(c.hour, 30);
        G().money = 200;
        StartVisitAsOffered(slot, outside, c.homeVisit);
        GreetByKey();
        ASSERT_EQ(lifeOffer.state, 1u);
        Pass(20000);  // she walks to her door
        EXPECT_LT(std::abs(PedIn(slot).position.x - 10.0f) + std::abs(PedIn(slot).position.y - 20.0f), 3.5f);
        PedIn(G().playerIndex).area = 3;
        PedIn(G().playerIndex).position = host::HostVec3{10.0f, 20.0f, 0.0f};
        G().entranceTransition = true;
        Pass(2000);
        EXPECT_EQ(lifeOffer.state, 1u);
        G().entranceTransition = false;
        sim::RunFrames(1);
        EXPECT_EQ(lifeOffer.state, 2u);
        const uint64_t clock = world.clock;
        Pass(1000);
        EXPECT_EQ(lifeOffer.state, 3u);
        EXPECT_EQ(G().money, c.homeVisit ? 200 : 120);
        EXPECT_EQ(sim::ScreenState().daysAdvanced, c.dayAdvances);
        ASSERT_EQ(sim::ScreenState().clockSets.size(), 1u);
        EXPECT_EQ(sim::ScreenState().clockSets[0], (std::pair<uint8_t, uint8_t>{c.laterHour, 30}));
        EXPECT_EQ(world.persons[expecting - 1].pregnancyMinutes, 360u);
        EXPECT_LE(world.clock - clock, 1u);
        EXPECT_EQ(statusMessage, "LIFE_SIX_HOURS");
        if (c.homeVisit) {
            EXPECT_EQ(Said(), "LIFE_VISIT_KNOWN");
        } else {
            EXPECT_EQ(Said(), "Bu arada adım " + BuildFamilyView(Person(slot))[0].name + ".");
            EXPECT_EQ(Person(slot).helpBits, 64u);
        }
        PedIn(G().playerIndex).area = 0;
        sim::RunFrames(2);
        EXPECT_EQ(lifeOffer.identity, 0u);
        EXPECT_EQ(G().entrances[static_cast<size_t>(outside)].flags, 0x1000);
    }
}

// A companion left in CJ's car after an outing is told to get out once the
// car stands, and leaves the list (and her holds) once she is out.
TEST_F(RunningRequestsTest, ACompanionLeftInTheCarGetsOutWhenItStands) {
    G().tasksRun = true;
    car_ = DriveCar();
    const int32_t slot = PlaceStranger(6.0f, 1);
    sim::PutPedInVehicle(slot, car_, 0);
    AddPedHold(RefOf(slot), 1);
    Car().moveSpeed = host::HostVec3{0.1f, 0.0f, 0.0f};
    dropOffList.push_back(DropOffEntry{1, RefOf(slot), host::OsTickCount() + 60000, 0});
    sim::RunFrames(5);
    EXPECT_EQ(PedIn(slot).primaryTasks[3], 0u);  // the car still moves
    Car().moveSpeed = host::HostVec3{};
    sim::RunFrames(1);
    const sim::Task* task = sim::TaskAt(PedIn(slot).primaryTasks[3]);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->kind, sim::TaskKind::LeaveVehicle);
    ASSERT_EQ(dropOffList.size(), 1u);
    Pass(1200);
    EXPECT_EQ(PedIn(slot).vehicle, -1);
    EXPECT_TRUE(dropOffList.empty());
    EXPECT_EQ(pedHolds.count(slot), 0u);
}

// An offer lasts 150 s of play: time in the pause menu does not count.
TEST_F(RunningRequestsTest, AnOfferLastsOneHundredFiftySecondsOfPlay) {
    PlaceStranger(5.0f, 1, kBeggar);
    ASSERT_TRUE(Start(HELP_BEGGAR));
    Pass(100000);
    G().paused = true;
    sim::RunFrames(1);
    sim::AdvanceTicks(100000);
    sim::RunFrames(1);
    G().paused = false;
    Pass(49000);
    EXPECT_EQ(lifeOffer.identity, 1u);
    Pass(1500);
    EXPECT_EQ(lifeOffer.identity, 0u);
}

}  // namespace
