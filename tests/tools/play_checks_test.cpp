// The tireless player's rules, each shown to fail on a small deliberate fault
// (a leaked hold, a refused World, a repeated log line, ...) and to hold
// without it, so that none of them is a check that cannot fail.
#include "tools/play_checks.h"

#include <string>

#include "sim_fixture.h"
#include "runtime/log.h"
#include "runtime/ped_tasks.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/world_queries.h"
#include "world/archive.h"
#include "world/ped_holds.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/world.h"
#include "phone/appointments.h"
#include "phone/phone_state.h"
#include "phone/romance.h"
#include "society/routines.h"
#include "street/focus.h"
#include "sim/sim_draw.h"
#include "tools/scenario.h"

namespace {

class PlayChecksTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        sim::StartStockPlugin();
        run_ = std::make_unique<ScenarioRun>([](const std::string&) {});
        for (const char* line : {"player 0 0 0", "ped anna 12 5 0 3 0", "frames 20"}) Line(line);
        ASSERT_EQ(worldActive, 1);
        ASSERT_EQ(world.persons.size(), 1u);
    }
    void Line(const std::string& line) { ASSERT_EQ(run_->Line(line, 1).exitCode, 0) << line; }
    // Runs frames with the checks after each; the first failure.
    std::string Frames(PlayChecks& checks, int count) {
        for (int i = 0; i < count; ++i) {
            sim::RunFrames(1);
            if (std::string broken = checks.AfterFrame(); !broken.empty()) return broken;
        }
        return {};
    }
    std::unique_ptr<ScenarioRun> run_;
};

TEST_F(PlayChecksTest, QuietPlayBreaksNothing) {
    PlayChecks checks;
    EXPECT_EQ(Frames(checks, 1000), "");  // 16 s
    EXPECT_GE(checks.counts().archiveChecks, 15u);
    EXPECT_GE(checks.counts().roundTrips, 15u);
}

TEST_F(PlayChecksTest, AHoldWhoseFeatureEndedFailsAfterFifteenSeconds) {
    PlayChecks checks;
    const sim::Ped& anna = sim::GameState().peds[1];
    AddPedHold(PedRef{1, anna.generation, anna.model}, 1);  // no feature uses identity 1
    EXPECT_EQ(Frames(checks, 900), "");                     // 14.4 s
    const std::string broken = Frames(checks, 100);
    EXPECT_NE(broken.find("the hold of slot 1 for identity 1 outlived what owns it"), std::string::npos) << broken;
    ReleaseAllPedHolds();
}

TEST_F(PlayChecksTest, APadLockLeftByTheClosedPhoneFails) {
    PlayChecks checks;
    sim::GameState().padLockWord = kPhonePadLockBit;
    EXPECT_NE(Frames(checks, 1000).find("the pad lock of the closed phone outlived"), std::string::npos);
    sim::GameState().padLockWord = 0;
}

TEST_F(PlayChecksTest, ABlipWithNoFeatureRunningFails) {
    PlayChecks checks;
    host::HostAddCoordBlip(host::HostVec3{10.0f, 10.0f, 0.0f}, 2);
    EXPECT_NE(Frames(checks, 1000).find("blip 1 outlived"), std::string::npos);
}

// The route blip stays its 180 s after what placed it ended, and the
// known-persons update removes it then; a blip the plug-in no longer knows
// as its route blip fails after 15 s.
TEST_F(PlayChecksTest, ARouteBlipLivesItsFullTimeALostOneFails) {
    struct Case {
        const char* what;
        bool lost;  // the deliberate fault: the route blip's handle forgotten
        int frames;
        const char* expected;
    };
    const Case cases[] = {
        {"a route blip for its 180 s", false, 11300, ""},  // 180.8 s
        {"a route blip the plug-in lost", true, 1000, "blip 2 outlived what owns it by 15 s"},
    };
    freeRoamSettings.sideEvents = 0;  // no side event's blip in between
    PlayChecks checks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceRouteBlip(host::HostVec3{40.0f, 40.0f, 0.0f});
        const int32_t handle = routeBlip.handle;
        ASSERT_EQ(sim::GameState().blips.count(handle), 1u);
        if (c.lost) routeBlip = RouteBlip{};
        EXPECT_EQ(Frames(checks, c.frames), c.expected);
        if (!c.lost) {
            EXPECT_EQ(sim::GameState().blips.count(handle), 0u) << "the route blip outlived its 180 s";
            EXPECT_EQ(routeBlip.handle, -1);
        }
        sim::GameState().blips.clear();
        routeBlip = RouteBlip{};
    }
}

// A ride request's pick-up spawns its person and holds the ped until the
// request ends; a hold taken for anything else is not the request's.
TEST_F(PlayChecksTest, APickUpHoldLastsWhileItsRequestRunsOthersFail) {
    struct Case {
        const char* what;
        SpawnFeature feature;
        bool requestEnds;
        const char* expected;
        size_t holdsLeft;
    };
    const Case cases[] = {
        {"the pick-up's hold while the ride runs", SPAWN_FOR_RIDE, false, "", 1},
        {"the pick-up's hold once the ride ended", SPAWN_FOR_RIDE, true, "", 0},
        {"a hold taken for another feature", SPAWN_NATURAL, false,
         "the hold of slot 1 for identity 1 outlived what owns it by 15 s", 1},
    };
    freeRoamSettings.sideEvents = 0;  // no side event takes her up in between
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayChecks checks;
        world.activeRequest = ActiveRequest{1, REQUEST_RIDE, 0, REQUEST_ACCEPTED, 0, world.clock + 720};
        const sim::Ped& anna = sim::GameState().peds[1];
        AddPedHold(PedRef{1, anna.generation, anna.model}, 1, c.feature);
        if (c.requestEnds) world.activeRequest = ActiveRequest{};
        EXPECT_EQ(Frames(checks, 1300), c.expected);  // 20.8 s
        EXPECT_EQ(pedHolds.size(), c.holdsLeft);
        world.activeRequest = ActiveRequest{};
        ReleaseAllPedHolds();
    }
}

// Asked for again on a woman engaged days before, the partner command keeps
// the dates of her engagement, and the World stays one the archive takes.
TEST_F(PlayChecksTest, APartnerAgainKeepsAnEngagementSaveable) {
    for (const char* line :
         {"player 0 1 0 0", "frames 3", "money 5000", "day 2", "partner anna", "relationship anna", "frames 2"}) {
        Line(line);
    }
    const PersonRecord& anna = world.persons[0];
    ASSERT_EQ(anna.commitment, COMMIT_ENGAGED);
    const uint64_t since = anna.partnerSince;
    const uint64_t engaged = anna.engagedAt;
    Line("day 9");
    Line("partner anna");
    EXPECT_EQ(anna.partnerSince, since);
    EXPECT_EQ(anna.engagedAt, engaged);
    PlayChecks checks;
    EXPECT_EQ(checks.Archive(), "");
}

// A walk nobody owns fails after 15 s; the same long walk given by the
// routines to a known person on her way to work is theirs as long as it
// lasts (about 25 m at 0.5 m/s, some 50 s).
TEST_F(PlayChecksTest, AWalkNobodyOwnsFailsARoutineWalkHolds) {
    struct Case {
        const char* what;
        bool routine;
    };
    const Case cases[] = {{"a walk nobody owns", false}, {"a routine walk", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayChecks checks;
        sim::Ped& anna = sim::GameState().peds[1];
        anna.primaryTasks = {};
        anna.position = host::HostVec3{0.0f, 3.0f, 0.0f};
        sim::GameState().walkSpeed = 0.5f;
        if (c.routine) {
            sim::ScreenState().hour = 16;
            sim::ScreenState().minute = 0;
            sim::AddPedPathNode(25.0f, 0.0f, 0.0f);  // the sidewalk by her work
            PersonRecord& her = world.persons[0];
            her.journal = 1;
            her.knowledge = 1;
            her.routineAssigned = 1;
            her.home = {-25.0f, 0.0f, 0.0f};
            her.work = {20.0f, 0.0f, 0.0f};
            her.socialSpot = {0.0f, 20.0f, 0.0f};
            EXPECT_EQ(Frames(checks, 100), "");  // a routine pass gives the walk
            ASSERT_TRUE(IsRoutineWalker(1));
        } else {
            ASSERT_NE(GivePedGoToPointTask(sim::PedAddress(1), host::HostVec3{25.0f, 0.0f, 0.0f}), 0u);
        }
        const std::string broken = Frames(checks, 1100);  // 17.6 s
        EXPECT_EQ(broken.find("a feature's task on slot 1 outlived what owns it"), c.routine ? std::string::npos : 0u)
            << broken;
        ReleaseRoutineWalkers();
    }
}

TEST_F(PlayChecksTest, ARefusedWorldFails) {
    PlayChecks checks;
    world.persons[0].model = 5000;  // models run 0..311
    const std::string broken = checks.Archive();
    world.persons[0].model = 12;
    EXPECT_EQ(broken.rfind("the archive writer refuses the World: ", 0), 0u) << broken;
    EXPECT_EQ(checks.Archive(), "");
}

TEST_F(PlayChecksTest, AWorldThatReadsBackOtherwiseFails) {
    PlayChecks checks;
    Message m;
    m.id = world.nextMessageId++;
    m.personId = 1;
    m.text = "TXT_HELLO";
    world.mailbox.push_back(m);
    EXPECT_EQ(checks.Archive(), "");
    // The deliberate fault: a reader that loses the newest message.
    checks.SetArchiveReader([](std::string_view text) {
        World read = ReadArchive(text);
        read.mailbox.pop_back();
        return read;
    });
    const std::string broken = checks.Archive();
    world.mailbox.clear();
    EXPECT_EQ(broken.rfind("a saved World read back saves other bytes, from byte ", 0), 0u) << broken;
}

// The autosave copies only the records marked changed since its last copy.
// The deliberate fault: a write through a record held over a copy, which
// leaves the record unmarked, so the next copy misses it. The copies are the
// autosave steps that start frames, with no feature running in between
// (reads through the writable table mark records too).
TEST_F(PlayChecksTest, ACopyThatMissesAWriteFails) {
    PlayChecks checks;
    ASSERT_EQ(Frames(checks, 2), "");
    ASSERT_TRUE(FinishAutosave());  // no write in flight: each step below copies
    PersonRecord& held = world.persons[0];
    held.encounters = 3;
    SaveArchiveSoon();
    ServiceAutosave();  // copied with its change
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(checks.AfterFrame(), "");
    held.encounters = 4;  // after the copy, through the reference kept over it
    SaveArchiveSoon();
    ServiceAutosave();
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(checks.AfterFrame(), "the autosave's copy of record 1 differs from the World's");
    // Marked as every write is, the record is copied and the rule holds.
    world.persons[0].encounters = 5;
    SaveArchiveSoon();
    ServiceAutosave();
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(checks.AfterFrame(), "");
}

TEST_F(PlayChecksTest, ALogLineRepeatedSixTimesInASecondFails) {
    PlayChecks checks;
    ASSERT_EQ(Frames(checks, 2), "");
    for (int i = 0; i < 5; ++i) AppendLogLine("SAME line");
    EXPECT_EQ(checks.AfterFrame(), "");
    AppendLogLine("SAME line");
    EXPECT_EQ(checks.AfterFrame(), "the log line \"SAME line\" came 6 times in one second");
    // A second later the count starts again.
    ASSERT_EQ(Frames(checks, 70), "");
    for (int i = 0; i < 5; ++i) AppendLogLine("SAME line");
    EXPECT_EQ(checks.AfterFrame(), "");
}

TEST_F(PlayChecksTest, ALogThatGrowsTooFastFails) {
    PlayCheckLimits limits;
    limits.logBytesPerMinute = 4096;
    PlayChecks checks(limits);
    ASSERT_EQ(Frames(checks, 2), "");
    for (int i = 0; i < 60; ++i) AppendLogLine("GROWING line " + std::to_string(i) + std::string(60, '.'));
    EXPECT_NE(checks.AfterFrame().find("the log grew by"), std::string::npos);
}

TEST_F(PlayChecksTest, AnExceptionCaughtByTheTickGuardFails) {
    PlayChecks checks;
    ASSERT_EQ(Frames(checks, 2), "");
    sim::GameState().playerReadFault = sim::ReadFault::StandardException;
    const std::string broken = Frames(checks, 1);
    sim::GameState().playerReadFault = sim::ReadFault::None;
    EXPECT_EQ(broken, "an exception reached a hook's guard (1 so far)");
}

TEST_F(PlayChecksTest, MoneyHonorAndIdentitiesOutOfRangeFail) {
    struct Case {
        const char* name;
        void (*fault)();
        void (*mend)();
        const char* expected;
    };
    const Case cases[] = {
        {"money above the cap", [] { sim::GameState().money = 1000000000; }, [] { sim::GameState().money = 0; },
         "the player's money is 1000000000, above 999999999"},
        {"money below zero", [] { sim::GameState().money = -1; }, [] { sim::GameState().money = 0; },
         "the player's money is -1, below 0"},
        {"honor", [] { world.honor = 101; }, [] { world.honor = 0; }, "honor is 101, outside -100..100"},
        {"a meeting's person",
         [] {
             Appointment a;
             a.personId = 2;
             a.state = APPT_CANCELLED;
             world.appointments.push_back(a);
         },
         [] { world.appointments.clear(); }, "a meeting names identity 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayChecks checks;
        ASSERT_EQ(Frames(checks, 2), "");
        c.fault();
        EXPECT_EQ(checks.AfterFrame(), c.expected);
        c.mend();
        EXPECT_EQ(checks.AfterFrame(), "");
    }
}

TEST_F(PlayChecksTest, APhoneThatStaysOpenOrAFocusThatStaysOnFails) {
    Line("press Phone");
    ASSERT_EQ(phoneOpen, 1);
    EXPECT_EQ(PlayChecks::AfterPhoneClose(), "the phone stayed open after its close key");
    Line("press PhoneClose");
    EXPECT_EQ(PlayChecks::AfterPhoneClose(), "");

    Line("hold Focus");
    Line("frames 2");
    ASSERT_EQ(focusActive, 1);
    EXPECT_EQ(PlayChecks::AfterFocusRelease(), "focus stayed on after its key was released");
    Line("release Focus");
    Line("frames 2");
    EXPECT_EQ(PlayChecks::AfterFocusRelease(), "");
}

TEST_F(PlayChecksTest, AComposeRowThatSendsAnotherTextFails) {
    Line("language en");
    Line("contact anna");
    Line("press Phone");
    phoneState.selectedId = 1;
    phoneState.page = PAGE_COMPOSE;
    phoneState.cursor = 0;  // the greeting
    PlayChecks checks;
    checks.BeforeComposeSelect();
    // The deliberate fault: the text sent is the insult, not the greeting.
    Message sent;
    sent.id = world.nextMessageId++;
    sent.personId = 1;
    sent.outgoing = true;
    sent.text = "TXT_INSULT";
    world.mailbox.push_back(sent);
    const std::string broken = checks.AfterComposeSelect();
    EXPECT_NE(broken.find("on the chosen row and sent"), std::string::npos) << broken;
    EXPECT_NE(broken.find("[TXT_INSULT]"), std::string::npos) << broken;
    // The greeting itself passes.
    world.mailbox.back().text = "TXT_HELLO_AGAIN";
    EXPECT_EQ(checks.AfterComposeSelect(), "");
}

}  // namespace
