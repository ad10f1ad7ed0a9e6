/*
 * Checks the roadside help event from offer to thanks on a simulated street. The fixture sets out
 * one registered stranger and one car, and Offer lets the event code choose them. From then on the
 * global batteryEvent carries the state, simulated frames advance it, and its person field falls
 * back to 0 when the event ends by cancelling, finishing or leaving. Offered cars are remembered
 * beyond the end of an event, so a test that offers the same car twice must call Forget in
 * between. The last test skips the street flow and applies the thanks directly to a person record.
 */
#include "street/battery_event.h"

#include <gtest/gtest.h>

#include <string>

#include "street_scene.h"
#include "runtime/status_banner.h"
#include "world/encounters.h"
#include "street/side_events.h"

namespace {

// A stranger 10 m ahead of the player at the origin, and a parked car 3 m
// beside her, facing north: its engine point lies 2.2 m ahead, at (3, 12.2).
class BatteryTest : public StreetScene {
protected:
    void SetUp() override {
        StreetScene::SetUp();
        person_ = PlaceRegistered(0.0f, 10.0f);
        car_ = sim::SpawnVehicle(400, 3.0f, 10.0f, 0.0f, 3);
    }
    sim::Vehicle& Car() { return G().vehicles.at(static_cast<size_t>(car_)); }
    static bool Offer() { return OfferBatteryEvent(Pool(), Player()); }
    // Matches a whole log line, so the identity number at the end has to agree too.
    static bool LogHas(const std::string& text) {
        for (const std::string& line : sim::MainLogTexts()) {
            if (line == text) return true;
        }
        return false;
    }
    // Ends any event and forgets the offered cars, for the next case.
    static void Forget() {
        // Cancelling alone would not do: a cancelled car is still refused, as the first test
        // shows, so the memory of offered cars has to be reset as well.
        CancelBatteryEvent(false);
        ResetBatteryEventForNewProcess();
    }
    // The stranger's feelings and history as in `from`, never helped.
    static void SetFeelings(PersonRecord& p, const PersonRecord& from) {
        // Copied field by field, so whatever else the stranger's record holds stays her own.
        p.affinity = from.affinity;
        p.anger = from.anger;
        p.grievance = from.grievance;
        p.encounters = from.encounters;
        p.familiarity = from.familiarity;
        p.journal = from.journal;
        p.knowledge = from.knowledge;
        p.robbed = from.robbed;
        // Must be 0, because a person already helped gets only the short reply and no changes.
        p.helped = 0;
        p.helpBits = 0;
        p.lastInteraction = 0;
        p.blocked = 0;
        p.feud = 0;
    }
    // Takes the key from the current bindings. It stays down until the call with false, so a test
    // has to release it itself.
    static void HoldRepair(bool down) { sim::SetKeyDown(controllerSettings.bindings[CTRL_REPAIR].primaryKey, down); }
    int32_t person_ = -1;
    int32_t car_ = -1;
};

TEST_F(BatteryTest, AnOfferStopsTheStrangerBreaksTheCarAndAsksForHelp) {
    ASSERT_TRUE(Offer());
    // This is the person's identity, not the pool slot in person_; 0 means that no event runs.
    EXPECT_EQ(batteryEvent.person, 1u);
    EXPECT_TRUE(LogHas("BATTERY offered; identity=1"));
    EXPECT_EQ(subtitle.text, "Arabanin akusu bitti! Bir el atabilir misin?");
    EXPECT_EQ(statusMessage, "Yakininda arabasina yardim bekleyen biri var. ALT + G ile konus.");
    EXPECT_TRUE(Car().engineBroken);
    EXPECT_FALSE(Car().engineOn);
    const sim::Task* wait = sim::TaskAt(PedIn(person_).primaryTasks[3]);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->kind, sim::TaskKind::Attend);
    EXPECT_EQ(wait->argument, 120000);
    EXPECT_TRUE(AnyHelpInteractionActive());
    EXPECT_FALSE(Offer());  // one event at a time

    // Cancelled, the car is as it was; the same car is never offered again.
    CancelBatteryEvent(false);
    EXPECT_FALSE(Car().engineBroken);
    EXPECT_FALSE(Car().engineOn);
    EXPECT_EQ(PedIn(person_).primaryTasks[3], 0u);
    EXPECT_EQ(batteryEvent.person, 0u);
    EXPECT_FALSE(Offer());
}

TEST_F(BatteryTest, TheStrangerStandsFourToThirtyTwoMetresAway) {
    const struct {
        float distance;
        bool offered;
    } cases[] = {{3.9f, false}, {4.0f, true}, {32.0f, true}, {32.1f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        // Without this the car offered at 4.0 m would be refused at 32.0 m for being known,
        // whatever the distance.
        Forget();
        PedIn(person_).position = host::HostVec3{0.0f, c.distance, 0.0f};
        // The car moves along with her and stays 3 m to her side, so only the distance to the
        // player varies.
        Car().position = host::HostVec3{3.0f, c.distance, 0.0f};
        EXPECT_EQ(Offer(), c.offered);
    }
}

TEST_F(BatteryTest, OnlyAParkedStandingHealthyCarNobodyUsesIsChosen) {
    struct Case {
        const char* what;
        void (*change)(sim::Vehicle&);
        bool offered;
    };
    const Case cases[] = {
        {"a fit car", [](sim::Vehicle&) {}, true},
        {"health 800", [](sim::Vehicle& v) { v.health = 800.0f; }, true},
        {"health 799", [](sim::Vehicle& v) { v.health = 799.0f; }, false},
        {"speed 0.0004",
         [](sim::Vehicle& v) {
             // The limit applies to the squared speed: 0.02 * 0.02 = 0.0004, which still counts as
             // parked.
             v.moveSpeed = host::HostVec3{0.02f, 0.0f, 0.0f};
         },
         true},
        {"speed above 0.0004",
         [](sim::Vehicle& v) {
             // 0.0004 + 0.0011 * 0.0011 = 0.00040121, just over the limit.
             v.moveSpeed = host::HostVec3{0.02f, 0.0011f, 0.0f};
         },
         false},
        {"owned by the player", [](sim::Vehicle& v) { v.ownedByPlayer = true; }, false},
        {"engine running", [](sim::Vehicle& v) { v.engineOn = true; }, false},
        {"engine broken", [](sim::Vehicle& v) { v.engineBroken = true; }, false},
        {"not a parked car", [](sim::Vehicle& v) { v.createdBy = 2; }, false},
        {"not an automobile", [](sim::Vehicle& v) { v.vehicleClass = 9; }, false},
        {"8.1 m from her",
         [](sim::Vehicle& v) {
             v.position = host::HostVec3{8.1f, 10.0f, 0.0f};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        // Starts each case from a default vehicle, so that no earlier change or offer carries
        // over. It then has to be marked used and put back beside her.
        Car() = sim::Vehicle{};
        Car().used = true;
        Car().position = host::HostVec3{3.0f, 10.0f, 0.0f};
        c.change(Car());
        EXPECT_EQ(Offer(), c.offered);
    }
    // A car with a passenger, and one with a driver.
    Forget();
    int32_t rider = Place(5.0f, 30.0f);
    sim::PutPedInVehicle(rider, car_, 0);
    EXPECT_FALSE(Offer());
    sim::PutPedInVehicle(rider, car_, -1);
    EXPECT_FALSE(Offer());
}

TEST_F(BatteryTest, HoldingRepairAtTheEngineForFourSecondsStartsTheCar) {
    ASSERT_TRUE(Offer());
    PedIn(G().playerIndex).position = host::HostVec3{3.0f, 13.0f, 0.0f};  // 0.8 m from the engine point
    HoldRepair(true);
    // Stops just short of the 4000 ms needed, so the release that follows still has a hold to
    // lose.
    Pass(3900);
    EXPECT_GE(batteryEvent.holdMs, 3800u);
    EXPECT_LT(batteryEvent.holdMs, 4000u);
    HoldRepair(false);  // letting go starts the hold again
    sim::RunFrames(1);
    EXPECT_EQ(batteryEvent.holdMs, 0u);
    HoldRepair(true);
    sim::RunFrames(1);
    sim::AdvanceTicks(2000);  // a long frame counts a quarter second
    sim::RunFrames(1);
    EXPECT_EQ(batteryEvent.holdMs, 266u);  // 16 + 250
    // 266 + 3800 passes 4000, so the hold completes within this stretch.
    Pass(3800);
    EXPECT_EQ(batteryEvent.person, 0u);
    HoldRepair(false);

    EXPECT_TRUE(LogHas("BATTERY completed; identity=1"));
    EXPECT_EQ(statusMessage, "Yardimlasman gunlugune eklendi.");
    // rfind with start 0 finds the text only at the very beginning, which leaves the name after it
    // open.
    EXPECT_EQ(subtitle.text.rfind("Calisti! Cok sag ol CJ. Ben ", 0), 0u);
    EXPECT_TRUE(Car().engineOn);  // running, though it was off before
    EXPECT_FALSE(Car().engineBroken);
    EXPECT_EQ(world.honor, 4);
    EXPECT_EQ(Person(person_).helped, 1u);
    EXPECT_EQ(PedIn(person_).primaryTasks[3], 0u);
    // Helped once, she is never asked again.
    ResetBatteryEventForNewProcess();
    // A fresh car on her other side, since the first now has its engine running and would be
    // refused anyway. The refusal thus comes from her record, which the reset leaves alone.
    sim::SpawnVehicle(400, -3.0f, 10.0f, 0.0f, 3);
    EXPECT_FALSE(Offer());
}

TEST_F(BatteryTest, TheEventEndsWhenTheCarIsDrivenOffOrThePlayerWalksAway) {
    ASSERT_TRUE(Offer());
    sim::PutPedInVehicle(G().playerIndex, car_, -1);
    sim::RunFrames(1);
    EXPECT_EQ(batteryEvent.person, 0u);
    EXPECT_FALSE(Car().engineBroken);
    EXPECT_FALSE(LogHas("BATTERY completed; identity=1"));

    Forget();
    // The seat is recorded on both the ped and the car. A driver left on the car would make the
    // next offer fail.
    PedIn(G().playerIndex).vehicle = -1;
    PedIn(G().playerIndex).position = host::HostVec3{};
    Car().driver = -1;
    ASSERT_TRUE(Offer());
    PedIn(G().playerIndex).position = host::HostVec3{3.0f, 90.1f, 0.0f};  // the car 80.1 m away
    sim::RunFrames(1);
    EXPECT_EQ(batteryEvent.person, 0u);
}

TEST_F(BatteryTest, WhatTheThanksLeavesOnThePerson) {
    struct Case {
        const char* what;
        PersonRecord before;
        int32_t affinity;
        uint32_t anger, grievance, encounters, familiarity;
        uint8_t journal;
        uint8_t becameContact, becameFriend;
    };
    // The argument order here is the order in the rows below; knowledge starts equal to journal.
    auto person = [](int32_t affinity, uint32_t anger, uint32_t grievance, uint32_t encounters, uint32_t familiarity,
                     uint8_t journal, uint32_t robbed) {
        PersonRecord p;  // only the fields the thanks reads; put on the stranger's record
        p.affinity = affinity;
        p.anger = anger;
        p.grievance = grievance;
        p.encounters = encounters;
        p.familiarity = familiarity;
        p.journal = journal;
        p.knowledge = journal;
        p.robbed = robbed;
        return p;
    };
    // In each row affinity gains 20, encounters 1 and familiarity 3, while grievance loses 8 but
    // stops at 0. The floor under anger uses the lowered grievance: the sore one ends at 18 * 3 /
    // 5 = 10, where the old 26 would give 15. Being robbed once keeps a person out of the journal
    // even without anger.
    const Case cases[] = {
        // anger 30 - 20 = 10 stays above 2 * 3 / 5; calm enough for the journal.
        {"a stranger", person(0, 30, 10, 0, 0, 0, 0), 20, 10, 2, 1, 3, 1, 1, 0},
        // grievance 42 keeps anger at 42 * 3 / 5 = 25 at least; 40 stays.
        {"a grudging one", person(-50, 60, 50, 0, 0, 0, 0), -30, 40, 42, 1, 3, 0, 0, 0},
        // anger 10 - 20 stops at 0 and rises to 18 * 3 / 5 = 10.
        {"a sore one", person(0, 10, 26, 0, 0, 0, 0), 20, 10, 18, 1, 3, 1, 1, 0},
        // 60 affinity, 3 encounters and familiarity 8 make a close friend.
        {"a contact", person(40, 0, 0, 2, 5, 1, 0), 60, 0, 0, 3, 8, 1, 0, 1},
        {"a robbed one", person(0, 0, 0, 0, 0, 0, 1), 20, 0, 0, 1, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PersonRecord& p = Person(person_);
        SetFeelings(p, c.before);
        StreetReply reply = ApplyBatteryThanks(p);
        EXPECT_EQ(reply.reaction, 1u);
        EXPECT_EQ(reply.text.rfind("Calisti! Cok sag ol CJ. Ben ", 0), 0u);
        // 15 is the length of the closing sentence with its leading full stop and space, and has
        // to change with it.
        EXPECT_EQ(reply.text.substr(reply.text.size() - 15), ". Bunu unutmam.");
        EXPECT_EQ(p.helped, 1u);
        EXPECT_EQ(p.helpBits, 1u);
        // Set even in the rows where journal stays 0.
        EXPECT_EQ(p.knowledge & 1u, 1u);
        EXPECT_EQ(p.lastInteraction, 4u);
        EXPECT_EQ(p.affinity, c.affinity);
        EXPECT_EQ(p.anger, c.anger);
        EXPECT_EQ(p.grievance, c.grievance);
        EXPECT_EQ(p.encounters, c.encounters);
        EXPECT_EQ(p.familiarity, c.familiarity);
        EXPECT_EQ(p.journal, c.journal);
        EXPECT_EQ(reply.becameContact, c.becameContact);
        EXPECT_EQ(reply.becameFriend, c.becameFriend);
    }

    // Helped before: the short thanks, and nothing changes.
    PersonRecord& helped = Person(person_);
    SetFeelings(helped, person(10, 5, 0, 2, 2, 0, 0));
    // Has to follow SetFeelings, which clears it.
    helped.helped = 1;
    StreetReply reply = ApplyBatteryThanks(helped);
    EXPECT_EQ(reply.text, "Sag ol CJ, o isi zaten hallettik.");
    EXPECT_EQ(reply.reaction, 1u);
    EXPECT_EQ(reply.becameContact, 0);
    EXPECT_EQ(helped.affinity, 10);
    EXPECT_EQ(helped.encounters, 2u);
    EXPECT_EQ(helped.helpBits, 0u);
}

}  // namespace
