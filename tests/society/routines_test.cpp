// Journal persons keeping to their day, and walking away from CJ, through the
// running tick.
#include "society/routines.h"

#include "bound_world_fixture.h"
#include "runtime/host/os.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "world/registry.h"
#include "world/world.h"
#include "sim/sim_draw.h"

namespace {

class RoutinesTest : public BoundWorldTest {
protected:
    void SetUp() override {
        BoundWorldTest::SetUp();
        sim::GameState().peds[0].position = host::HostVec3{0.0f, 0.0f, 0.0f};
        // Sidewalk nodes by the work place (east) and the evening spot (north).
        sim::AddPedPathNode(25.0f, 0.0f, 0.0f);
        sim::AddPedPathNode(0.0f, 25.0f, 0.0f);
    }
    // A journal person with routine places, bound to an ambient ped.
    uint32_t BoundJournalPerson(float x, float y) {
        slot_ = sim::SpawnAmbientPed(30, 4, x, y, 0.0f);
        PersonRecord& p = AddPersonRecord(world, 0);
        p.journal = 1;
        p.knowledge = 1;
        p.present = 1;
        p.model = 30;
        p.pedType = 4;
        p.position = {x, y, 0.0f};
        p.routineAssigned = 1;
        p.home = {-25.0f, 0.0f, 0.0f};
        p.work = {20.0f, 0.0f, 0.0f};
        p.socialSpot = {0.0f, 20.0f, 0.0f};
        EXPECT_TRUE(
            BindPedToIdentity(PedRef{slot_, sim::GameState().peds[static_cast<size_t>(slot_)].generation, 30}, p.id));
        return p.id;
    }
    const sim::Task* WalkTask() const {
        return sim::TaskAt(sim::GameState().peds[static_cast<size_t>(slot_)].primaryTasks[3]);
    }
    static void SetClock(uint8_t hour, uint8_t minute) {
        sim::ScreenState().hour = hour;
        sim::ScreenState().minute = minute;
    }
    int32_t slot_ = -1;
};

TEST_F(RoutinesTest, TheDayPartDecidesWhereThePersonWalks) {
    SetClock(16, 59);
    uint32_t id = BoundJournalPerson(-10.0f, -10.0f);
    sim::RunFrames(100);  // one routine pass or more
    const sim::Task* toWork = WalkTask();
    ASSERT_NE(toWork, nullptr);
    // Task objects move as the simulated allocator grows: keep the address.
    const host::HostAddress toWorkAddress = sim::GameState().peds[static_cast<size_t>(slot_)].primaryTasks[3];
    EXPECT_EQ(toWork->kind, sim::TaskKind::GoToPoint);
    EXPECT_FLOAT_EQ(toWork->point.x, 25.0f);
    EXPECT_FLOAT_EQ(toWork->point.y, 0.0f);
    EXPECT_TRUE(IsRoutineWalker(id));
    SetClock(17, 0);
    sim::RunFrames(100);
    EXPECT_TRUE(sim::TaskAt(toWorkAddress)->disposed);  // the walk of the past day part ended
    const sim::Task* toEvening = WalkTask();
    ASSERT_NE(toEvening, nullptr);
    EXPECT_EQ(toEvening->kind, sim::TaskKind::GoToPoint);
    EXPECT_FLOAT_EQ(toEvening->point.x, 0.0f);
    EXPECT_FLOAT_EQ(toEvening->point.y, 25.0f);
}

TEST_F(RoutinesTest, AFarRoutinePointOrAnInteriorEndsTheWalk) {
    SetClock(10, 0);
    uint32_t id = BoundJournalPerson(-10.0f, -10.0f);
    sim::RunFrames(100);
    ASSERT_TRUE(IsRoutineWalker(id));
    sim::GameState().peds[0].area = 5;
    sim::RunFrames(100);
    EXPECT_FALSE(IsRoutineWalker(id));
    EXPECT_EQ(WalkTask(), nullptr);
    sim::GameState().peds[0].area = 0;
    sim::RunFrames(100);
    ASSERT_TRUE(IsRoutineWalker(id));
    world.persons[id - 1].work = {121.0f, 0.0f, 0.0f};  // 121 units from the player
    sim::RunFrames(100);
    EXPECT_FALSE(IsRoutineWalker(id));
    EXPECT_EQ(WalkTask(), nullptr);
}

TEST_F(RoutinesTest, ARobbedPersonWalksAwayWithALineOncePerFiveMinutes) {
    SetClock(10, 0);
    uint32_t id = BoundJournalPerson(5.0f, 0.0f);
    world.persons[id - 1].robbed = 1;
    sim::RunFrames(100);
    const sim::Task* flee = WalkTask();
    ASSERT_NE(flee, nullptr);
    EXPECT_EQ(flee->kind, sim::TaskKind::Flee);
    EXPECT_EQ(subtitle.text, "RECOG_AVOID");
    // The flight is over; within 300 s the person does not walk away again.
    host::HostSetPedTask(host::HostPedTaskManager(sim::PedAddress(slot_)), 0, 3);
    subtitle = Subtitle{};
    sim::RunFrames(18000);  // 288 s
    EXPECT_EQ(WalkTask(), nullptr);
    sim::RunFrames(1000);  // past 300 s
    ASSERT_NE(WalkTask(), nullptr);
    EXPECT_EQ(WalkTask()->kind, sim::TaskKind::Flee);
    EXPECT_EQ(subtitle.text, "RECOG_AVOID");
}

TEST_F(RoutinesTest, NoAvoidLineWhileAnotherSubtitleShows) {
    SetClock(10, 0);
    uint32_t id = BoundJournalPerson(5.0f, 0.0f);
    world.persons[id - 1].robbed = 1;
    subtitle.text = "OTHER_LINE";
    subtitle.endTick = host::OsTickCount() + 600000;
    sim::RunFrames(100);
    ASSERT_NE(WalkTask(), nullptr);
    EXPECT_EQ(WalkTask()->kind, sim::TaskKind::Flee);
    EXPECT_EQ(subtitle.text, "OTHER_LINE");
}

TEST_F(RoutinesTest, AHelpedJournalPersonsStoryIsScheduledOnce) {
    SetClock(10, 0);
    uint32_t id = BoundJournalPerson(-10.0f, -10.0f);
    world.persons[id - 1].helped = 1;
    world.persons[id - 1].affinity = 20;
    sim::RunFrames(100);
    ASSERT_EQ(world.consequences.size(), 1u);
    EXPECT_EQ(world.consequences[0].kind, 6u);
    EXPECT_EQ(world.persons[id - 1].flags & 1u, 1u);
    world.consequences.clear();
    sim::RunFrames(200);
    EXPECT_TRUE(world.consequences.empty());
}

}  // namespace

namespace {

class PlanMailTest : public RoutinesTest {
protected:
    // A contact fond enough of CJ to send him a plan.
    static uint32_t FondContact() {
        PersonRecord& p = AddPersonRecord(world, 0);
        p.journal = 1;
        p.knowledge = 1;
        p.present = 1;
        p.model = 30;
        p.pedType = 4;
        p.affinity = 35;
        return p.id;
    }
    static size_t MailsFrom(uint32_t id) {
        size_t n = 0;
        for (const Message& m : world.mailbox) n += m.personId == id && !m.outgoing ? 1 : 0;
        return n;
    }
};

TEST_F(PlanMailTest, OnePlanMailAtATimeAndTheNextAfterNinetySeconds) {
    SetClock(10, 0);
    const uint32_t first = FondContact();
    const uint32_t second = FondContact();
    sim::RunFrames(100);  // a routine pass or more
    EXPECT_EQ(MailsFrom(first), 1u);
    EXPECT_EQ(MailsFrom(second), 0u);
    EXPECT_EQ(statusMessage, "MAIL_NEW_MESSAGE");
    sim::RunFrames(5400);  // 86.4 s more: the next mail waits 90 s
    EXPECT_EQ(MailsFrom(second), 0u);
    sim::RunFrames(400);
    EXPECT_EQ(MailsFrom(second), 1u);
    EXPECT_EQ(MailsFrom(first), 1u);  // one plan a day each
}

// The contacts are asked for a plan a share per frame after a sweep; with
// thousands of them the asking outlasts the sweep's cadence, and the next
// sweep waits for it, so the last one asked still sends its plan.
TEST_F(PlanMailTest, ThePlanOfTheLastOfThousandsOfContactsArrives) {
    SetClock(10, 0);
    for (int i = 0; i < 3000; ++i) {
        PersonRecord& cold = AddPersonRecord(world, 0);
        cold.journal = 1;
        cold.knowledge = 1;
    }
    const uint32_t fond = FondContact();
    sim::RunFrames(400);  // a sweep of 188 frames, then 94 frames of asking
    EXPECT_EQ(MailsFrom(fond), 1u);
    EXPECT_EQ(statusMessage, "MAIL_NEW_MESSAGE");
}

TEST_F(PlanMailTest, NoPlanBeforeNineAndTheNextPassTriesAgain) {
    SetClock(8, 59);
    const uint32_t early = FondContact();
    sim::RunFrames(100);
    EXPECT_EQ(MailsFrom(early), 0u);
    // Without a mail sent the next pass, 1.5 s later, tries again.
    SetClock(9, 0);
    sim::RunFrames(100);
    EXPECT_EQ(MailsFrom(early), 1u);
}

TEST_F(RoutinesTest, APersonFarDownALargeWorldIsStillWalked) {
    SetClock(10, 0);
    for (int i = 0; i < 20000; ++i) AddPersonRecord(world, 0);  // the sweep needs several frames
    uint32_t id = BoundJournalPerson(-10.0f, -10.0f);
    // The next sweep starts within 1.5 s and reads 1024 records a frame: 20
    // frames to reach the last one.
    sim::RunFrames(200);
    ASSERT_TRUE(IsRoutineWalker(id));
    ASSERT_NE(WalkTask(), nullptr);
    EXPECT_EQ(WalkTask()->kind, sim::TaskKind::GoToPoint);
    EXPECT_FLOAT_EQ(WalkTask()->point.x, 25.0f);
}

}  // namespace
