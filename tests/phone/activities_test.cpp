#include "phone/activities.h"

#include <gtest/gtest.h>

#include <string>

#include "activity_scene.h"
#include "runtime/status_banner.h"
#include "world/encounters.h"
#include "world/ped_holds.h"
#include "world/week_stats.h"
#include "phone/messages.h"
#include "phone/vehicle_seats.h"
#include "society/spawning.h"
#include "street/street_encounters.h"
#include "sim/sim_draw.h"

namespace {

TEST(AccumulateDistanceTest, StepsBelowTheJumpLimitCountAndTeleportsDoNot) {
    struct Case {
        const char* name;
        Odometer before;
        host::HostVec3 at;
        bool valid;
        float maxJump;
        float meters;
    };
    const Case cases[] = {
        // 2-D steps of 4 and 5 m (3-4-5 triangles) on foot, limit 5 m.
        {"a 4 m walk step", {0.0f, 0.0f, 0.0f, 10.0f, true}, {2.4f, 3.2f, 0.0f}, true, 5.0f, 14.0f},
        {"a 5 m walk step is a teleport", {0.0f, 0.0f, 0.0f, 10.0f, true}, {3.0f, 4.0f, 0.0f}, true, 5.0f, 10.0f},
        // In a car the limit is 20 m: 19 m counts, 20 m does not.
        {"a 19 m drive step", {0.0f, 0.0f, 0.0f, 10.0f, true}, {11.4f, 15.2f, 0.0f}, true, 20.0f, 29.0f},
        {"a 20 m drive step", {0.0f, 0.0f, 0.0f, 10.0f, true}, {12.0f, 16.0f, 0.0f}, true, 20.0f, 10.0f},
        // Height does not count.
        {"a climb of 30 m", {0.0f, 0.0f, 0.0f, 10.0f, true}, {0.0f, 0.0f, 30.0f}, true, 5.0f, 10.0f},
        // Either sample invalid: nothing added.
        {"after an invalid sample", {0.0f, 0.0f, 0.0f, 10.0f, false}, {2.4f, 3.2f, 0.0f}, true, 5.0f, 10.0f},
        {"to an invalid sample", {0.0f, 0.0f, 0.0f, 10.0f, true}, {2.4f, 3.2f, 0.0f}, false, 5.0f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Odometer odometer = c.before;
        AccumulateDistance(odometer, c.at, c.valid, c.maxJump);
        EXPECT_NEAR(odometer.meters, c.meters, 0.001f);
        // The new position always becomes the sample.
        EXPECT_EQ(odometer.x, c.at.x);
        EXPECT_EQ(odometer.y, c.at.y);
        EXPECT_EQ(odometer.z, c.at.z);
        EXPECT_EQ(odometer.sampleValid, c.valid);
    }
}

class ActivityTest : public ActivityScene {
protected:
    static Appointment& Meeting() { return world.appointments.at(0); }
    static PersonRecord& Contact() { return world.persons.at(0); }
    static std::string LastMailText(uint32_t id) {
        for (auto it = world.mailbox.rbegin(); it != world.mailbox.rend(); ++it) {
            if (it->personId == id) return it->text;
        }
        return "";
    }
};

TEST_F(ActivityTest, TheOutingResultByOutcomeAndCount) {
    struct Case {
        const char* name;
        uint32_t state;
        bool success;
        bool romance;
        int32_t affinity;
        uint32_t grievance;
        uint32_t outings;
        // Expected:
        bool applied;
        uint32_t stateAfter;
        int32_t affinityAfter;
        uint32_t grievanceAfter;
        uint32_t outingsAfter;
        uint32_t romanceAfter;
        const char* mail;
    };
    const Case cases[] = {
        {"first good outing of a romance candidate at 40", APPT_DUE, true, true, 40, 3, 0,  //
         true, APPT_MET, 45, 0, 1, 1, "MAIL_GOOD_OUTING"},
        {"a candidate still short of 45 affinity", APPT_DUE, true, true, 39, 10, 1,  //
         true, APPT_MET, 44, 5, 2, 0, "MAIL_GOOD_OUTING_1"},
        {"the seventh outing, affinity capped", APPT_DUE, true, false, 98, 0, 6,  //
         true, APPT_MET, 100, 0, 7, 0, "MAIL_GOOD_OUTING_2"},
        {"the fifth outing starts the mails over", APPT_DUE, true, false, 0, 0, 4,  //
         true, APPT_MET, 5, 0, 5, 0, "MAIL_GOOD_OUTING"},
        {"a failure at the bounds", APPT_DUE, false, true, -97, 98, 2,  //
         true, APPT_CANCELLED, -100, 100, 2, 0, ""},
        {"a meeting that is not due", APPT_SCHEDULED, true, true, 40, 3, 0,  //
         false, APPT_SCHEDULED, 40, 3, 0, 0, ""},
    };
    PlaceContact(kContactX, kContactY);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.mailbox.clear();
        world.clock = 1000;
        PersonRecord& p = Contact();
        p.female = 1;
        p.familyRoot = 0;
        p.affinity = c.affinity;
        p.grievance = c.grievance;
        p.outings = c.outings;
        p.romanceLevel = 0;
        p.dates = 0;
        p.flags = 0;
        p.encounters = 3;
        p.busyUntil = 0;
        Appointment a;
        a.personId = 1;
        a.state = c.state;
        EXPECT_EQ(ApplyOutingResult(world, a, p, c.success, c.romance), c.applied);
        EXPECT_EQ(a.state, c.stateAfter);
        EXPECT_EQ(p.affinity, c.affinityAfter);
        EXPECT_EQ(p.grievance, c.grievanceAfter);
        EXPECT_EQ(p.outings, c.outingsAfter);
        EXPECT_EQ(p.romanceLevel, c.romanceAfter);
        EXPECT_EQ(p.dates, c.romanceAfter);
        EXPECT_EQ(LastMailText(1), c.mail);
        const bool good = c.applied && c.success;
        EXPECT_EQ(p.encounters, good ? 4u : 3u);
        EXPECT_EQ((p.flags & 0x4u) != 0, good);  // the outing-done flag
        EXPECT_EQ(p.busyUntil, good ? 1180u : 0u);
        EXPECT_EQ(p.lastActivityDay, good ? 1u : p.lastActivityDay);
        EXPECT_EQ((p.flags & kFlagArgued) != 0, c.applied && !c.success);
    }
}

TEST_F(ActivityTest, ADueMeetingHandsOverToItsActivity) {
    int32_t slot = Meet(ACTIVITY_WALK);
    EXPECT_TRUE(meetingRuntimes.at(1).started);
    EXPECT_EQ(activityState.kind, ACTIVITY_WALK);
    EXPECT_EQ(activityState.mood, 0);  // honor 0
    EXPECT_TRUE(LogHas("ACT started identity=1 activity=3"));
    EXPECT_EQ(statusMessage, "ACT_BEGIN_HINT");
    EXPECT_EQ(subtitle.text, "ACT_WALK_START");
    EXPECT_EQ(phoneState.selectedId, 1u);
    EXPECT_EQ(PedIn(slot).creator, host::kPedCreatorMission);  // held
    // The meeting leaves the person to the activity: no meeting task, and
    // the appointment stays due while they are together.
    sim::RunFrames(60);
    EXPECT_EQ(Meeting().state, APPT_DUE);
    EXPECT_EQ(activityState.partner, 1u);
    const sim::Task* task = sim::TaskAt(PedIn(slot).primaryTasks[3]);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->kind, sim::TaskKind::Attend);  // within 4 m: the partner attends CJ
    EXPECT_EQ(task->argument, 60000);
}

TEST_F(ActivityTest, APartnerLeftBehindEndsTheOutingAsAFailure) {
    int32_t slot = Meet(ACTIVITY_WALK);
    PedIn(slot).position = host::HostVec3{kContactX, kContactY + 151.0f, kPointZ};
    sim::RunFrames(1);
    EXPECT_EQ(activityState.partner, 0u);
    EXPECT_EQ(statusMessage, "ACT_LEFT_BEHIND");
    EXPECT_TRUE(LogHas("ACT released identity=1 activity=3 failed=1"));
    EXPECT_EQ(Meeting().state, APPT_CANCELLED);
    EXPECT_EQ(Contact().affinity, 34);  // 40 - 6
    EXPECT_EQ(Contact().grievance, 6u);
    EXPECT_NE(Contact().flags & kFlagArgued, 0u);
    EXPECT_EQ(PedIn(slot).creator, host::kPedCreatorAmbient);  // released
}

TEST_F(ActivityTest, AFailureAfterTheAppointmentClosedElsewhereCostsNothing) {
    Meet(ACTIVITY_WALK);
    Meeting().state = APPT_MET;
    sim::RunFrames(1);
    EXPECT_EQ(activityState.partner, 0u);
    EXPECT_EQ(statusMessage, "ACT_CANCELLED");
    EXPECT_TRUE(LogHas("ACT released identity=1 activity=3 failed=0"));
    EXPECT_EQ(Contact().affinity, 40);
    EXPECT_EQ(Contact().grievance, 0u);
}

TEST_F(ActivityTest, ALongFrameAddsAQuarterSecondAndAWalkTimesOut) {
    Meet(ACTIVITY_WALK);
    sim::AdvanceTicks(5000);
    sim::RunFrames(1);
    EXPECT_EQ(activityState.elapsedMs, 250u);
    activityState.elapsedMs = 540000;  // at the limit: still running
    sim::RunFrames(1);
    EXPECT_EQ(activityState.partner, 0u);  // 540016 exceeds it
    EXPECT_EQ(Meeting().state, APPT_CANCELLED);
}

// A game of pool ends the outing as soon as the two statistics grow, while
// CJ is in the hall and wherever the partner stands; the outcome is the
// mood's, and a bad game is still a good deed done to her.
TEST_F(ActivityTest, AGameOfPoolEndsTheOutingWhereverThePartnerStandsAndABadOneIsStillAGoodDeed) {
    int32_t slot = Meet(ACTIVITY_POOL);
    PedIn(G().playerIndex).area = 5;  // CJ went into the hall; she stays outside
    sim::RunFrames(1);
    EXPECT_EQ(activityState.partner, 1u);  // no game yet

    Contact().outings = 2;
    activityState.mood = -1;
    sim::ScreenState().stats[197] = 3.0f;
    sim::RunFrames(1);
    EXPECT_EQ(PedIn(slot).area, 0);
    EXPECT_EQ(activityState.partner, 0u);
    EXPECT_TRUE(LogHas("ACT completed identity=1 activity=1"));
    EXPECT_EQ(subtitle.text, "ACT_BAD_END");
    EXPECT_EQ(statusMessage, "ACT_CANCELLED");
    EXPECT_EQ(Meeting().state, APPT_CANCELLED);
    // 40, - 6 for the failure, + 5 / 2 for the help she remembers.
    EXPECT_EQ(Contact().affinity, 36);
    EXPECT_EQ(Contact().grievance, 6u);
    EXPECT_EQ(Contact().outings, 2u);
    // The good deed: the outing memory line counts as said, and her next
    // Greet is no first greeting.
    EXPECT_NE(Contact().flags & kMemoryOutingSaid, 0u);
    EXPECT_GE(StreetEncounterFor(1).talkCount, 1u);
}

TEST_F(ActivityTest, AGoodPoolGameIsAGoodDeedOfThePartnersOwnPed) {
    int32_t slot = Meet(ACTIVITY_POOL);
    PedIn(G().playerIndex).area = 5;
    PedIn(slot).area = 5;
    sim::ScreenState().stats[196] = 1.0f;
    sim::RunFrames(1);
    EXPECT_EQ(activityState.partner, 0u);
    EXPECT_EQ(subtitle.text, "ACT_GOOD_END");
    EXPECT_EQ(statusMessage, "ACT_FINISHED");
    EXPECT_EQ(Meeting().state, APPT_MET);
    EXPECT_EQ(Contact().outings, 1u);
    EXPECT_NE(Contact().flags & kMemoryOutingSaid, 0u);
    EXPECT_EQ(world.weekStats.counters[WEEK_OUTINGS], 1u);
}

TEST_F(ActivityTest, TheGuardKeepsThePartnerFromFightingAndSaysSoOnce) {
    int32_t slot = Meet(ACTIVITY_WALK);
    EXPECT_EQ(LogCount("OUTING protected identity=1"), 1u);
    for (int i = 0; i < 3; ++i) {
        sim::GiveGameTask(slot, 1, 1002);
        sim::RunFrames(1);
        EXPECT_EQ(PedIn(slot).primaryTasks[1], 0u);
    }
    EXPECT_EQ(LogCount("OUTING stopped native attack identity=1 task=1002"), 1u);
    EXPECT_EQ(PedIn(slot).fightFlagByte & 1, 1);
}

// The partner's ped is gone and her respawn waits for its model; the phone
// stops the outing meanwhile: the request ends with it and nobody lands.
TEST_F(ActivityTest, ARespawnAskedByAnOutingThatEndedNeverLands) {
    int32_t slot = Meet(ACTIVITY_WALK);
    G().modelLoadMs = 5000;
    sim::RemovePed(slot);
    for (int i = 0; i < 400 && !SpawnRequestPending() && activityState.partner != 0; ++i) {
        sim::RunFrames(1);
        Contact().present = 1;  // still about, only out of the game's pool
    }
    ASSERT_EQ(activityState.partner, 1u);
    ASSERT_TRUE(SpawnRequestPending());
    ReleaseActivity(true);  // the phone's stop
    sim::RunFrames(1);
    EXPECT_FALSE(SpawnRequestPending());
    sim::RunFrames(6000 / 16);
    EXPECT_FALSE(LogHas("RESTORED identity=1 model=7 natural"));
    EXPECT_TRUE(pedHolds.empty());
}

}  // namespace
