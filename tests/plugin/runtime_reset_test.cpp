// The two resets: the session's running state ends, a newly bound World
// starts its derived state afresh, and neither touches what is saved.
#include "plugin/runtime_reset.h"

#include <string>

#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "world/archive.h"
#include "world/households.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/world.h"
#include "phone/messages.h"
#include "phone/phone_state.h"
#include "society/spawning.h"
#include "street/focus.h"
#include "street/side_events.h"
#include "street/street_requests.h"
#include "plugin/frame_schedule.h"
#include "plugin/render_frame.h"
#include "plugin/tick.h"
#include "tests/world/bound_world_fixture.h"
#include "tests/world/world_builders.h"

namespace {

class RuntimeResetTest : public BoundWorldTest {
protected:
    void SetUp() override {
        BoundWorldTest::SetUp();
        World sample = world_builders::SampleWorld();
        MoveAssignWorld(world, sample);
    }
    static std::string ArchiveText() {
        std::string text;
        WriteArchive(world, text);
        return text;
    }
    // Running state of many features, as in the middle of play.
    static void MakeTheSessionBusy() {
        phoneOpen = 1;
        phonePadLock = host::HostPad0();
        sim::GameState().padLockWord = 0x4001;  // the phone's bit and one of the game's
        phoneState.page = PAGE_SETTINGS;
        phoneState.cursor = 3;
        phoneState.notice = "CTRL_RESET_DONE";
        pendingTexts.push_back(PendingText{1, "TXT_REPLY_OK", 99, 0});
        focusTarget.identity = 2;
        focusActive = 1;
        interactionCooldownTick = 5;
        nightCallCooldownTick = 77;
        frameSchedule.lastMinuteOfDay = 600;
        tickState.freeRoamStarted = 1;
        tickState.lastGameMs = 123;
        tickState.nextRegistrationTick = 500;
        statusEnd = 4000;
        subtitle.endTick = 4000;
        restoredSet.insert(1);
        sideEventClock.freeRoamMs = 30000;
    }
};

TEST_F(RuntimeResetTest, TheSessionResetEndsWhatRunsAndLeavesTheWorldAsItWas) {
    MakeTheSessionBusy();
    worldDirty = 1;
    std::string before = ArchiveText();
    ResetSessionState();
    EXPECT_EQ(ArchiveText(), before);
    EXPECT_EQ(worldDirty, 1);  // the World is kept, and so is its dirty mark

    EXPECT_EQ(phoneOpen, 0);
    EXPECT_EQ(phonePadLock, 0u);
    EXPECT_EQ(sim::GameState().padLockWord, 0x0001);  // only the phone's own bit went
    // The phone's page stays for the next opening.
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_SETTINGS));
    EXPECT_EQ(phoneState.cursor, 3u);
    EXPECT_TRUE(pendingTexts.empty());
    EXPECT_EQ(focusTarget.identity, 0u);
    EXPECT_EQ(focusActive, 0);
    EXPECT_EQ(interactionCooldownTick, 0u);
    EXPECT_EQ(nightCallCooldownTick, 0u);
    EXPECT_EQ(frameSchedule.lastMinuteOfDay, -1);
    EXPECT_EQ(tickState.freeRoamStarted, 0);
    EXPECT_EQ(tickState.lastGameMs, 0u);
    EXPECT_EQ(tickState.nextRegistrationTick, 0u);
    EXPECT_EQ(tickState.lastPlayerHealth, -1.0f);
    EXPECT_EQ(statusEnd, 0u);
    EXPECT_EQ(subtitle.endTick, 0u);
    EXPECT_TRUE(restoredSet.empty());
    EXPECT_EQ(sideEventClock.freeRoamMs, 30000u);  // kept until a world switch
}

TEST_F(RuntimeResetTest, AfterAWorldSwitchTheDerivedStateStartsAfresh) {
    MakeTheSessionBusy();
    ResetSessionState();
    spawnCooldowns[3] = 900;
    reunionIdentity = 4;
    tickState.restoreRotation = 17;
    sideEventClock = SideEventClock{12000, 90000, 2, 5};
    phoneState.selectedId = 2;
    phoneState.scalePercent = 125;
    phoneState.sideEventsOn = false;
    phoneState.keyCapture = true;
    phoneRedraw = 0;
    worldDirty = 1;

    ResetRuntimeAfterLoad();
    EXPECT_EQ(worldDirty, 0);
    EXPECT_EQ(phoneRedraw, 1);
    EXPECT_TRUE(spawnCooldowns.empty());
    EXPECT_EQ(reunionIdentity, 0u);
    EXPECT_EQ(tickState.restoreRotation, 0u);
    EXPECT_EQ(sideEventClock.freeRoamMs, 0u);
    EXPECT_EQ(sideEventClock.threshold, 45000u);
    EXPECT_EQ(sideEventClock.failures, 0u);
    EXPECT_EQ(sideEventClock.startedCount, 0u);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_CONTACTS));
    EXPECT_EQ(phoneState.cursor, 0u);
    EXPECT_EQ(phoneState.selectedId, 0u);
    EXPECT_TRUE(phoneState.notice.empty());
    EXPECT_TRUE(phoneState.sideEventsOn);
    EXPECT_EQ(phoneState.scalePercent, 100u);
    EXPECT_FALSE(phoneState.keyCapture);
}

TEST_F(RuntimeResetTest, PresentRecordsTakeTheirSexFromThePedModelTable) {
    struct Case {
        const char* name;
        int32_t model;
        uint8_t present;
        uint8_t stored;
        uint8_t expected;
    };
    // peds.ide makes model 9 female and model 7 male; model 11 is not listed.
    const Case cases[] = {
        {"female model stored male", 9, 1, 0, 1},
        {"male model stored female", 7, 1, 1, 0},
        {"unlisted model keeps its sex", 11, 1, 1, 1},
        {"absent record keeps its sex", 9, 0, 0, 0},
        {"model beyond the table keeps its sex", 400, 1, 0, 0},
        {"model never seen keeps its sex", -1, 1, 1, 1},
    };
    femaleByModel.fill(-1);
    femaleByModel[9] = 1;
    femaleByModel[7] = 0;
    World fresh = ConstructWorld();
    MoveAssignWorld(world, fresh);
    for (const Case& c : cases) {
        PersonRecord& p = AddPersonRecord(world, c.stored);
        p.model = c.model;
        p.present = c.present;
        p.pedType = 4;
    }
    ResetRuntimeAfterLoad();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(world.persons[i].female, cases[i].expected);
    }
    EXPECT_EQ(worldDirty, 0);
    // No feature makes a present record of model 400 or -1 (the archive
    // writer refuses them); they leave play again so the World ends as one
    // the game can save.
    for (size_t i = 4; i < std::size(cases); ++i) {
        world.persons[i].present = 0;
        world.persons[i].model = -1;
        world.persons[i].pedType = -1;
    }
}

}  // namespace
