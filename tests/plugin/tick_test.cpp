/*
 * Runs the plug-in's per-frame work in a simulated game and checks which state a frame leaves:
 * free roam, suspended for a story mission, or cut short by a pause, death, a lost window or a
 * missing player. The fixture starts the stock plug-in before each of its tests; a test then
 * changes the game or the system, runs frames, and reads the plug-in's globals, the log and the
 * bytes at the solicitation entry. The world is bound by the first frame that finds a player and a
 * usable ped pool, so tests that need it run a frame or two first. Tests that start further
 * processes must also start the plug-in again themselves.
 */
#include "plugin/tick.h"

#include <filesystem>

#include "sim_fixture.h"
#include "runtime/game_state.h"
#include "runtime/status_banner.h"
#include "world/archive_files.h"
#include "world/autosave_writer.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "phone/phone_state.h"
#include "street/street_actions.h"
#include "plugin/hooks.h"
#include "plugin/render_frame.h"
#include "plugin/startup.h"
#include "sim/sim_input.h"

namespace {

const std::string kGameplayLine = "GAMEPLAY active; social/robbery/side events enabled.";
const std::string kSuspendLine = "STORY suspended all social gameplay.";
const std::string kResumeLine = "STORY resumed free roam.";
// The two states of the solicitation entry: free roam leaves kPatched there, while a story mission
// or a disabled plug-in leaves kStock.
const std::vector<uint8_t> kPatched = {0x31, 0xC0, 0xC3};
const std::vector<uint8_t> kStock = {0x8B, 0x44, 0x24};

class TickTest : public SimTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the plug-in is started in the process it
        // prepares. A failed ASSERT here keeps the test body from running.
        SimTest::SetUp();
        sim::StartStockPlugin();
        ASSERT_EQ(pluginDisabled, 0);
    }
    // Fakes an open phone by setting its three parts together: the open flag, the pad it holds and
    // the 0x4000 bit in the game's lock word. The word is overwritten whole, so a test that wants
    // other bits set must write them afterwards.
    void OpenPhone() {
        phoneOpen = 1;
        phonePadLock = host::HostPad0();
        sim::GameState().padLockWord = 0x4000;
    }
    sim::Ped& Player() { return sim::GameState().peds[0]; }
};

// The expected results follow now - deadline in 32-bit arithmetic, where a difference below
// 0x80000000 counts as reached. For 0x10 against 0xFFFFFFF0 it is 0x20, so reached; the other way
// round it is 0xFFFFFFE0, so still ahead.
TEST(TickDeadline, IsTickReachedIsWrapSafe) {
    struct Case {
        uint32_t now;
        uint32_t deadline;
        bool reached;
    };
    const Case cases[] = {
        {12345, 0, true},
        {100, 100, true},
        {99, 100, false},
        {101, 100, true},
        {0x00000010, 0xFFFFFFF0, true},   // the clock wrapped past the deadline
        {0xFFFFFFF0, 0x00000010, false},  // the deadline lies beyond the wrap
        {0x80000004, 5, true},            // 0x7FFFFFFF after the deadline
        {0x80000005, 5, false},           // 0x80000000 after reads as ahead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.now) + " vs " + std::to_string(c.deadline));
        EXPECT_EQ(IsTickReached(c.now, c.deadline), c.reached);
    }
}

TEST_F(TickTest, FirstFramesBindTheNewGameWorldAndStartFreeRoamOnce) {
    sim::RunFrames(1);
    EXPECT_EQ(worldActive, 1);
    EXPECT_EQ(LogCount("PROFILE active key=new-game records=0"), 1u);
    EXPECT_EQ(LogCount(kGameplayLine), 1u);
    EXPECT_EQ(statusMessage, "ALT: odaklan / G-H-J-R: etkilesim / F6: gunluk");
    // The message has 46 characters, so it stays for (46 + 65) * 40 = 4440 ms, inside the limits
    // that the next test checks.
    EXPECT_EQ(statusEnd - statusStart, static_cast<uint32_t>((statusMessage.size() + 65) * 40));
    sim::RunFrames(50);
    EXPECT_EQ(LogCount(kGameplayLine), 1u);
    EXPECT_EQ(sim::CodeBytes(hook_sites::kSolicitationEntry, 3), kPatched);
}

TEST_F(TickTest, BannerDurationIsClampedAndDropsThePrefix) {
    ShowStatusMessage("Mirevale: kayit");
    EXPECT_EQ(statusMessage, "kayit");
    // Five characters would give (5 + 65) * 40 = 2800, which is raised to 3000. Counted with the
    // prefix it would be 15 characters and 3200, so this also proves that the prefix goes before
    // the length is taken.
    EXPECT_EQ(statusEnd - statusStart, 3000u);
    ShowStatusMessage(std::string(400, 'x'));
    // 400 characters would give 18600, which is cut to 7500.
    EXPECT_EQ(statusEnd - statusStart, 7500u);
}

TEST_F(TickTest, NoPlayerOrNoPoolEndsTheFrameBeforeTheProfile) {
    sim::GameState().playerIndex = -1;
    sim::RunFrames(3);
    EXPECT_EQ(worldActive, 0);
    // The request for a new game must outlast the frames that end early, or the world would not be
    // bound once a player appears.
    EXPECT_EQ(pendingProfile, PENDING_NEW_GAME);
    sim::GameState().playerIndex = 0;
    sim::GameState().pedPoolPresent = false;
    sim::RunFrames(3);
    EXPECT_EQ(worldActive, 0);
    sim::GameState().pedPoolPresent = true;
    // A pool that is present but has an implausible size is treated like a missing one.
    sim::GameState().pedPoolSize = 10000;
    sim::RunFrames(3);
    EXPECT_EQ(worldActive, 0);
    sim::GameState().pedPoolSize = sim::kPedPoolSize;
    sim::RunFrames(1);
    EXPECT_EQ(worldActive, 1);
}

TEST_F(TickTest, PauseClosesThePhoneReleasesThePadAndCompensates) {
    sim::RunFrames(2);
    OpenPhone();
    sim::GameState().paused = true;
    sim::RunFrames(10);
    EXPECT_EQ(phoneOpen, 0);
    EXPECT_EQ(sim::GameState().padLockWord, 0);
    // The last frame tick keeps up with the clock during the pause, so the first frame afterwards
    // does not see the whole pause as one long step.
    EXPECT_EQ(tickState.lastFrameTick, static_cast<uint32_t>(sim::OsState().tick));
    sim::GameState().paused = false;
    sim::GameState().menu = true;
    // The phone has to be opened again, since the pause closed it; this time the menu flag alone
    // must close it.
    OpenPhone();
    sim::RunFrames(1);
    EXPECT_EQ(phoneOpen, 0);
}

TEST_F(TickTest, PhoneCloseKeyClosesThePhoneExceptDuringKeyCapture) {
    sim::RunFrames(2);
    OpenPhone();
    phoneState.keyCapture = true;  // the controls page waits for a new key: Esc is that key
    // The key stays down through both frames, so the capture flag is the only thing that changes
    // between them.
    sim::SetKeyDown(0x1B, true);
    sim::RunFrames(1);
    EXPECT_EQ(phoneOpen, 1);
    phoneState.keyCapture = false;
    sim::RunFrames(1);
    EXPECT_EQ(phoneOpen, 0);
    EXPECT_EQ(sim::GameState().padLockWord, 0);
}

TEST_F(TickTest, CompensatePausedTimeMovesTheLastFrameTick) {
    tickState.lastFrameTick = 5000;
    CompensatePausedTime(9000);
    EXPECT_EQ(tickState.lastFrameTick, 9000u);
    tickState.lastFrameTick = 0;
    CompensatePausedTime(700);
    EXPECT_EQ(tickState.lastFrameTick, 700u);
}

TEST_F(TickTest, DeathEndsTheFrameAfterBindingTheWorld) {
    Player().health = 0.0f;
    OpenPhone();
    sim::RunFrames(3);
    // Death is looked at after the profile is bound, unlike a missing player, which ends the frame
    // before that.
    EXPECT_EQ(worldActive, 1);
    EXPECT_EQ(phoneOpen, 0);
    EXPECT_EQ(LogCount(kGameplayLine), 0u);
    EXPECT_EQ(tickState.lastFrameTick, static_cast<uint32_t>(sim::OsState().tick));
    Player().health = 100.0f;
    sim::RunFrames(1);
    EXPECT_EQ(LogCount(kGameplayLine), 1u);
}

TEST_F(TickTest, StoryMissionSuspendsOnceAndResumesOnce) {
    struct Case {
        const char* name;
        // A pointer to member lets one test body switch each of the three mission signals in turn.
        bool sim::Game::*flag;
    };
    const Case cases[] = {
        {"mission byte", &sim::Game::missionFlag},
        {"mission function", &sim::Game::missionFunction},
        {"script state", &sim::Game::scriptBusy},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::StartProcess(root_ / std::to_string(n++));
        sim::StartStockPlugin();
        sim::RunFrames(2);
        // Puts a banner up, so that the zero statusEnd below proves that the mission took it down.
        ShowStatusMessage("PROFILE_LOADED");
        OpenPhone();
        sim::GameState().*c.flag = true;
        sim::RunFrames(60);
        EXPECT_EQ(LogCount(kSuspendLine), 1u);
        EXPECT_EQ(phoneOpen, 0);
        EXPECT_EQ(statusEnd, 0u);
        EXPECT_EQ(sim::CodeBytes(hook_sites::kSolicitationEntry, 3), kStock);
        // The health from before the mission is dropped, so that it cannot serve as the starting
        // point of a loss afterwards.
        EXPECT_EQ(tickState.lastPlayerHealth, -1.0f);
        sim::GameState().*c.flag = false;
        sim::RunFrames(30);
        EXPECT_EQ(LogCount(kResumeLine), 1u);
        EXPECT_EQ(sim::CodeBytes(hook_sites::kSolicitationEntry, 3), kPatched);
        // A second mission gives a second pair.
        sim::GameState().*c.flag = true;
        sim::RunFrames(5);
        sim::GameState().*c.flag = false;
        sim::RunFrames(5);
        EXPECT_EQ(LogCount(kSuspendLine), 2u);
        EXPECT_EQ(LogCount(kResumeLine), 2u);
        // Resuming continues the same session, so the gameplay line is not written again, unlike
        // after the game's clock goes back.
        EXPECT_EQ(LogCount(kGameplayLine), 1u);
    }
}

TEST_F(TickTest, ADirtyWorldIsSavedOnceAroundAStoryMission) {
    sim::RunFrames(2);
    ASSERT_EQ(worldActive, 1);
    ASSERT_FALSE(livePath.empty());
    const std::filesystem::path live = sim::HostPathOnDisk(livePath);
    // Removed first, so that a file found here later must be a new write.
    std::filesystem::remove(live);
    world.honor = 37;
    worldDirty = 1;
    sim::GameState().missionFlag = true;
    const uint64_t copies = AutosaveCopies().copies;
    sim::RunFrames(1);
    // Asked for as the mission starts and copied at the end of its frame,
    // once; the writer thread writes it, the frame does not wait for that.
    EXPECT_EQ(LogCount(kSuspendLine), 1u);
    EXPECT_FALSE(SaveArchiveAsked());
    EXPECT_TRUE(AutosaveWriteInFlight());
    EXPECT_EQ(AutosaveCopies().copies, copies + 1);
    sim::RunFrames(1);
    EXPECT_EQ(AutosaveCopies().copies, copies + 1);
    // The writer thread may still be at work, so the file is looked at only after this call has
    // finished the write.
    ASSERT_TRUE(FinishAutosave());
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_EQ(ReadCheckpointFile(livePath).honor, 37);
    EXPECT_EQ(worldDirty, 0);
    // Not again while it runs, nor when free roam comes back.
    std::filesystem::remove(live);
    sim::RunFrames(120);
    sim::GameState().missionFlag = false;
    sim::RunFrames(30);
    EXPECT_EQ(LogCount(kResumeLine), 1u);
    EXPECT_FALSE(std::filesystem::exists(live));
    EXPECT_EQ(world.honor, 37);
}

// The cases around 0.5 show that a loss must be above the threshold, not equal to it. An attacker
// who was provoked even once is not marked, whatever the loss.
TEST_F(TickTest, TheDamageWatchMarksAnUnprovokedHostileAttacker) {
    struct Case {
        const char* what;
        int32_t type;
        float loss;
        uint32_t provocations;
        bool marked;
    };
    const Case cases[] = {
        {"a street criminal's hit", 20, 10.0f, 0, true},
        {"a graze just past the threshold", 20, 0.6f, 0, true},
        {"a tiny loss", 20, 0.4f, 0, false},
        {"exactly the threshold", 20, 0.5f, 0, false},
        {"a gang member's hit", 9, 10.0f, 0, false},
        {"a civilian's hit", 4, 10.0f, 0, false},
        {"a criminal CJ provoked", 20, 10.0f, 1, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::StartProcess(root_ / std::to_string(n++));
        sim::StartStockPlugin();
        sim::RunFrames(2);
        int32_t slot = sim::SpawnAmbientPed(7, c.type, 0.0f, 4.0f, 0.0f);
        ASSERT_GE(slot, 0);
        sim::RunFrames(20);  // the registration pass gives it an identity
        const sim::Ped& ped = sim::GameState().peds.at(static_cast<size_t>(slot));
        uint32_t id = PersonIdForPed(PedRef{slot, ped.generation, ped.model});
        ASSERT_NE(id, 0u);
        // Ids start at 1 and 0 means no identity, so a person is stored at id - 1.
        world.persons[id - 1].provocations = c.provocations;
        Player().health = 100.0f;
        // This frame records full health as the starting point; the loss is then measured from it
        // in the next frame.
        sim::RunFrames(1);
        Player().health = 100.0f - c.loss;
        Player().lastDamager = sim::PedAddress(slot);
        sim::RunFrames(1);
        const uint32_t now = host::OsTickCount();
        EXPECT_EQ(IsActiveOffender(id, now), c.marked);
        if (c.marked) {
            // The entry holds the tick at which the mark ends, two minutes on. At exactly that
            // tick the person no longer counts as an offender.
            EXPECT_EQ(activeOffenders.at(id), now + 120000u);
            EXPECT_FALSE(IsActiveOffender(id, now + 120000u));
        } else {
            EXPECT_EQ(activeOffenders.count(id), 0u);
        }
        EXPECT_EQ(tickState.lastPlayerHealth, 100.0f - c.loss);
    }
}

TEST_F(TickTest, ClosedPhoneReleasesOnlyTheLockBitItSetItself) {
    sim::RunFrames(1);
    // The game holds its own controls: the phone never takes that lock away.
    sim::GameState().padLockWord = 0x4003;
    sim::RunFrames(1);
    EXPECT_EQ(sim::GameState().padLockWord, 0x4003);
    // The phone's open flag went without its hold being given back.
    phonePadLock = host::HostPad0();
    phoneOpen = 0;
    sim::RunFrames(1);
    // Only 0x4000 is cleared from 0x4003; the low bits belong to the game and stay.
    EXPECT_EQ(sim::GameState().padLockWord, 0x0003);
    EXPECT_EQ(phonePadLock, 0u);
    OpenPhone();
    sim::GameState().padLockWord = 0x4003;
    sim::RunFrames(1);
    // While the phone is open its hold is still wanted, so the same word is left as it is.
    EXPECT_EQ(sim::GameState().padLockWord, 0x4003);
}

TEST_F(TickTest, GameClockGoingBackResetsTheSession) {
    sim::RunFrames(20);
    ASSERT_EQ(LogCount(kGameplayLine), 1u);
    sim::GameState().gameMs = 5;  // a reload turned the game's clock back
    sim::RunFrames(1);
    // The second gameplay line shows that a smaller clock value than in the last frame starts a
    // new session.
    EXPECT_EQ(LogCount(kGameplayLine), 2u);
    EXPECT_EQ(tickState.lastGameMs, sim::GameState().gameMs);
}

TEST_F(TickTest, LosingTheWindowClosesThePhoneAndCompensates) {
    sim::RunFrames(2);
    OpenPhone();
    sim::OsState().foregroundProcessId = 1;
    sim::RunFrames(4);
    EXPECT_EQ(phoneOpen, 0);
    EXPECT_EQ(sim::GameState().padLockWord, 0);
    EXPECT_EQ(tickState.lastFrameTick, static_cast<uint32_t>(sim::OsState().tick));
}

TEST_F(TickTest, DisabledPluginDoesNothing) {
    pluginDisabled = 1;
    OpenPhone();
    sim::GameState().missionFlag = true;
    sim::RunFrames(5);
    EXPECT_EQ(worldActive, 0);
    // An active frame would close the phone for the mission, so a phone still open shows that the
    // frame did nothing.
    EXPECT_EQ(phoneOpen, 1);
    EXPECT_EQ(sim::CodeBytes(hook_sites::kSolicitationEntry, 3), kStock);
}

// The features of a frame watch their keys (the typed code's letters, the
// bound controls, F9, the phone's keys while it is open), some of them the
// same key (G greets and is a letter of the code, E repairs and selects on
// the phone): within one frame the system is asked about each key once.
TEST_F(TickTest, AFrameAsksTheSystemAboutEachKeyOnce) {
    sim::RunFrames(3);
    struct Case {
        const char* name;
        bool phone;
    };
    // The closed case must come first, because nothing in the loop closes the phone again.
    const Case cases[] = {{"phone closed", false}, {"phone open", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.phone) OpenPhone();
        sim::ClearKeyReads();
        // Called directly, so that the counts cover exactly one frame since they were cleared.
        UpdateFrame();
        for (int vk = 0; vk < 256; ++vk) EXPECT_LE(sim::KeyReads(vk), 1u) << "key " << vk;
        // The limit above would also hold if no key were read at all; these three keys must be
        // read exactly once.
        EXPECT_EQ(sim::KeyReads('G'), 1u);
        EXPECT_EQ(sim::KeyReads('E'), 1u);
        EXPECT_EQ(sim::KeyReads(0x78), 1u);  // F9
        EXPECT_EQ(phoneOpen, c.phone ? 1 : 0);
    }
}

}  // namespace
