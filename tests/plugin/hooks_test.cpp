/*
 * Checks how call sites and a function entry in the simulated game's code are patched, and how the
 * plug-in behaves once its hooks run there. The first tests patch single sites and read the code
 * bytes back; others start the whole plug-in and drive it through the game's own frame, save, load
 * and restart sites. The crash guard tests make a player read throw inside a hook and check what
 * is released. The last ones refuse write protection at one site before startup and read the log
 * for the outcome.
 */
#include "plugin/hooks.h"

#include "sim_fixture.h"
#include "runtime/status_banner.h"
#include "world/profiles.h"
#include "phone/phone_state.h"
#include "plugin/render_frame.h"
#include "plugin/startup.h"
#include "plugin/tick.h"

namespace {

using HooksTest = SimTest;

// A call instruction that targets sim::kStockFrameStep in the stock code, so a test can tell an
// untouched site from a redirected one.
constexpr uint32_t kSite = 0x53E981;

// Reads the four bytes after the call's opcode as a little-endian number. The processor adds it to
// the address of the next instruction, so the target is site + 5 + displacement; the unsigned sum
// wraps, which makes targets below the site work too.
uint32_t Displacement(uint32_t site) {
    std::vector<uint8_t> b = sim::CodeBytes(site + 1, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

TEST_F(HooksTest, InstallCallHookRedirectsAndKeepsThePreviousTarget) {
    uint32_t saved = 0;
    ASSERT_TRUE(InstallCallHook(kSite, 0x10002000, saved));
    EXPECT_EQ(saved, sim::kStockFrameStep);
    EXPECT_EQ(sim::CodeBytes(kSite, 1)[0], 0xE8);
    // For this target the stored displacement is 0x10002000 - 0x53E986 = 0x0FAC367A.
    EXPECT_EQ(kSite + 5 + Displacement(kSite), 0x10002000u);
    EXPECT_EQ(sim::GameState().unprotectedCodeWrites, 0u);
    EXPECT_TRUE(sim::GameState().writableRanges.empty());  // protection put back
}

// A false return must leave all five bytes of the call as they were, whether the opcode is wrong
// or the protection cannot be changed. Only the first case also leaves the saved target alone.
TEST_F(HooksTest, InstallCallHookRefusesWrongAndProtectedSites) {
    uint32_t saved = 0xDEAD;
    sim::SetCode(kSite, {0xE9});  // a jump, not a call
    std::vector<uint8_t> before = sim::CodeBytes(kSite, 5);
    EXPECT_FALSE(InstallCallHook(kSite, 0x10002000, saved));
    EXPECT_EQ(saved, 0xDEADu);
    EXPECT_EQ(sim::CodeBytes(kSite, 5), before);

    sim::ResetGame();
    // The refused address lies inside the displacement, not at the start of the call, so a refusal
    // anywhere in the patched bytes has to count.
    sim::OsState().refuseProtection.insert(kSite + 2);
    before = sim::CodeBytes(kSite, 5);
    EXPECT_FALSE(InstallCallHook(kSite, 0x10002000, saved));
    EXPECT_EQ(saved, sim::kStockFrameStep);  // taken from the bytes before the failure
    EXPECT_EQ(sim::CodeBytes(kSite, 5), before);
}

// The second argument is the new target and the third the one the call must have now. A mismatch
// returns false and leaves the call alone, so a redirection made by someone else is not lost.
TEST_F(HooksTest, RedirectCallIfTargetOnlyFromTheExpectedTarget) {
    EXPECT_FALSE(RedirectCallIfTarget(kSite, 0x10003000, 0x12345678));
    EXPECT_EQ(kSite + 5 + Displacement(kSite), sim::kStockFrameStep);
    EXPECT_TRUE(RedirectCallIfTarget(kSite, 0x10003000, sim::kStockFrameStep));
    EXPECT_EQ(kSite + 5 + Displacement(kSite), 0x10003000u);
    // Undone with the two targets exchanged.
    EXPECT_TRUE(RedirectCallIfTarget(kSite, sim::kStockFrameStep, 0x10003000));
    EXPECT_EQ(kSite + 5 + Displacement(kSite), sim::kStockFrameStep);
    sim::SetCode(kSite, {0x90});  // no call any more: its current target counts as 0
    EXPECT_FALSE(RedirectCallIfTarget(kSite, 0x10003000, sim::kStockFrameStep));
}

// Each hook has to pass the call on to the game: four frames give four frame steps, renders and
// pad updates. The save slot must reach the game unchanged, and the game's result must come back
// to the caller.
TEST_F(HooksTest, GameCallsReachTheHooksAndThroughThemTheGame) {
    sim::StartStockPlugin();
    sim::RunFrames(4);
    EXPECT_EQ(sim::GameState().frameSteps, 4u);
    EXPECT_EQ(sim::GameState().renders, 4u);
    EXPECT_EQ(sim::GameState().padUpdates, 4u);
    EXPECT_EQ(sim::GameState().brokenSiteCalls, 0u);
    EXPECT_EQ(worldActive, 1);  // the frame hook ran the tick
    EXPECT_EQ(sim::CallSaveSite(7), 1);
    EXPECT_EQ(sim::GameState().lastSaveArgument, 7u);
    // A failed load is used because a hook that made up its own success value would be noticed
    // here.
    sim::GameState().loadResult = 0;
    EXPECT_EQ(sim::CallLoadSite(2), 0);
    EXPECT_EQ(sim::GameState().loads, 1u);
}

// The guard swaps the first three bytes at the entry between the stock code and the patch. A
// refused protection change is temporary: the guard keeps its old state, and the same request
// works once the refusal is gone.
TEST_F(HooksTest, SolicitationGuardSwitchesThePatchOnlyOnChange) {
    const std::vector<uint8_t> stock = {0x8B, 0x44, 0x24};
    const std::vector<uint8_t> patch = {0x31, 0xC0, 0xC3};
    SetNativeSolicitationGuard(false);
    EXPECT_EQ(sim::CodeBytes(hook_sites::kSolicitationEntry, 3), stock);
    SetNativeSolicitationGuard(true);
    EXPECT_EQ(sim::CodeBytes(hook_sites::kSolicitationEntry, 3), patch);
    sim::OsState().refuseProtection.insert(hook_sites::kSolicitationEntry);
    SetNativeSolicitationGuard(true);  // no change asked: nothing touched
    EXPECT_EQ(sim::CodeBytes(hook_sites::kSolicitationEntry, 3), patch);
    SetNativeSolicitationGuard(false);  // protection refused: stays on, may retry
    EXPECT_EQ(sim::CodeBytes(hook_sites::kSolicitationEntry, 3), patch);
    sim::OsState().refuseProtection.clear();
    SetNativeSolicitationGuard(false);
    EXPECT_EQ(sim::CodeBytes(hook_sites::kSolicitationEntry, 3), stock);
    EXPECT_EQ(sim::GameState().unprotectedCodeWrites, 0u);
}

// Unknown bytes at the entry end the guard for the rest of the process. Putting the stock bytes
// back does not revive it, and the second request adds no further log line.
TEST_F(HooksTest, SolicitationGuardRefusesChangedCodeForGood) {
    sim::InstallResources(sim::StateFolder());
    sim::StartStockPlugin();
    sim::SetCode(hook_sites::kSolicitationEntry, {0xE9, 0x00, 0x00});
    SetNativeSolicitationGuard(true);
    EXPECT_EQ(LogCount("NATIVE solicitation guard skipped: entry differs from stock 1.0 US."), 1u);
    sim::SetCode(hook_sites::kSolicitationEntry, {0x8B, 0x44, 0x24});
    SetNativeSolicitationGuard(true);
    EXPECT_EQ(sim::CodeBytes(hook_sites::kSolicitationEntry, 3), (std::vector<uint8_t>{0x8B, 0x44, 0x24}));
    EXPECT_EQ(LogCount("NATIVE solicitation guard skipped: entry differs from stock 1.0 US."), 1u);
}

// Switching off restores the stock bytes only over the guard's own patch; foreign bytes stay.
// After that, even finding its own patch there again does not make it write.
TEST_F(HooksTest, SolicitationGuardStopsSilentlyWhenItsPatchWasOverwritten) {
    SetNativeSolicitationGuard(true);
    sim::SetCode(hook_sites::kSolicitationEntry, {0xCC, 0xCC, 0xCC});  // another program wrote here
    SetNativeSolicitationGuard(false);
    EXPECT_EQ(sim::CodeBytes(hook_sites::kSolicitationEntry, 3), (std::vector<uint8_t>{0xCC, 0xCC, 0xCC}));
    sim::SetCode(hook_sites::kSolicitationEntry, {0x31, 0xC0, 0xC3});
    SetNativeSolicitationGuard(false);  // failed for good: never writes again
    EXPECT_EQ(sim::CodeBytes(hook_sites::kSolicitationEntry, 3), (std::vector<uint8_t>{0x31, 0xC0, 0xC3}));
}

// Brings the plug-in into a state with something to release: an active World, an open phone, a
// locked pad and the solicitation patch in place.
class CrashGuardTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        sim::StartStockPlugin();
        sim::RunFrames(2);
        ASSERT_EQ(worldActive, 1);
        // The phone is open and holds the game's pad.
        phoneOpen = 1;
        phonePadLock = host::HostPad0();
        // 0x4000 is the phone's own lock bit and 0x0001 stands for a lock held by something else.
        // A release must clear the first and keep the second, leaving 0x0001.
        sim::GameState().padLockWord = 0x4001;
        // Without this check, the tests that expect stock bytes after a crash could pass though
        // nothing was ever patched.
        ASSERT_EQ(sim::CodeBytes(hook_sites::kSolicitationEntry, 3), (std::vector<uint8_t>{0x31, 0xC0, 0xC3}));
    }
};

// The fault is thrown while the tick reads the player. The handler must undo the plug-in's hold on
// the game, log the exception's message and set pluginDisabled, after which frames add no lines.
TEST_F(CrashGuardTest, StandardExceptionInTheTickReleasesLogsOnceAndDisables) {
    sim::GameState().faultMessage = "Corrupt person record";
    sim::GameState().playerReadFault = sim::ReadFault::StandardException;
    size_t linesBefore = sim::MainLogLines().size();
    sim::RunFrames(1);
    sim::GameState().playerReadFault = sim::ReadFault::None;
    EXPECT_EQ(pluginDisabled, 1);
    EXPECT_EQ(phoneOpen, 0);
    EXPECT_EQ(sim::GameState().padLockWord, 0x0001);
    EXPECT_EQ(sim::CodeBytes(hook_sites::kSolicitationEntry, 3), (std::vector<uint8_t>{0x8B, 0x44, 0x24}));
    EXPECT_EQ(LogCount("Corrupt person record"), 1u);
    // Later frames: the game runs, the plug-in does nothing.
    uint32_t steps = sim::GameState().frameSteps;
    size_t lines = sim::MainLogLines().size();
    // Exactly one new line: the release itself logs nothing.
    EXPECT_EQ(lines, linesBefore + 1);
    sim::GameState().missionFlag = true;
    sim::RunFrames(5);
    EXPECT_EQ(sim::GameState().frameSteps, steps + 5);
    EXPECT_EQ(sim::MainLogLines().size(), lines);
}

// An exception not derived from std::exception carries no message to log, so the line count stays
// the same while the release is still complete.
TEST_F(CrashGuardTest, OtherExceptionInTheTickReleasesWithoutALine) {
    sim::GameState().playerReadFault = sim::ReadFault::OtherException;
    size_t lines = sim::MainLogLines().size();
    sim::RunFrames(1);
    EXPECT_EQ(pluginDisabled, 1);
    EXPECT_EQ(phoneOpen, 0);
    EXPECT_EQ(sim::CodeBytes(hook_sites::kSolicitationEntry, 3), (std::vector<uint8_t>{0x8B, 0x44, 0x24}));
    EXPECT_EQ(sim::MainLogLines().size(), lines);
    // Two renders come from SetUp and the third from the frame whose tick threw.
    EXPECT_GE(sim::GameState().renders, 3u);  // the render step after it still ran
}

// A failing render is milder than a failing tick: the phone, its pad lock and the banner go, but
// the plug-in stays enabled and later frames run on.
TEST_F(CrashGuardTest, ExceptionInTheRenderOnlyClosesPhoneAndBanner) {
    ShowStatusMessage("PROFILE_LOADED");
    ASSERT_NE(statusEnd, 0u);
    sim::GameState().faultMessage = "texture lost";
    sim::GameState().playerReadFault = sim::ReadFault::StandardException;
    // Only the render step: the tick would disable the plug-in first.
    RenderHook();
    sim::GameState().playerReadFault = sim::ReadFault::None;
    EXPECT_EQ(pluginDisabled, 0);
    EXPECT_EQ(phoneOpen, 0);
    EXPECT_EQ(sim::GameState().padLockWord, 0x0001);
    EXPECT_EQ(statusEnd, 0u);
    EXPECT_EQ(LogCount("UI: texture lost"), 1u);
    sim::GameState().playerReadFault = sim::ReadFault::OtherException;
    RenderHook();  // caught too: nothing may reach the game's code
    sim::GameState().playerReadFault = sim::ReadFault::None;
    EXPECT_EQ(pluginDisabled, 0);
    sim::RunFrames(2);
    EXPECT_EQ(pluginDisabled, 0);
}

// The restart hook only drops the active World and notes that a new game is pending; the binding
// waits for the next tick. The same two log lines therefore appear a second time.
TEST_F(HooksTest, RestartBindsTheNewGameWorldOnTheNextTick) {
    sim::StartStockPlugin();
    sim::RunFrames(2);
    ASSERT_EQ(LogCount("PROFILE active key=new-game records=0"), 1u);
    sim::CallRestartSite();
    EXPECT_EQ(sim::GameState().restarts, 1u);  // the game's restart ran after the hook
    EXPECT_EQ(worldActive, 0);
    EXPECT_EQ(pendingProfile, PENDING_NEW_GAME);
    sim::RunFrames(1);
    EXPECT_EQ(worldActive, 1);
    EXPECT_EQ(LogCount("PROFILE active key=new-game records=0"), 2u);
    EXPECT_EQ(LogCount("GAMEPLAY active; social/robbery/side events enabled."), 2u);
}

// The pending mark is set and the game's restart still runs, since a disabled plug-in must not
// swallow the call.
TEST_F(HooksTest, RestartHookRunsEvenWhenThePluginIsDisabled) {
    sim::StartStockPlugin();
    sim::RunFrames(1);
    pluginDisabled = 1;
    sim::CallRestartSite();
    EXPECT_EQ(pendingProfile, PENDING_NEW_GAME);
    EXPECT_EQ(sim::GameState().restarts, 1u);
}

// The hook's own line comes first and the general refusal last, so the tests look at the last two
// lines of the log.
TEST_F(HooksTest, RefusedRenderHookDisablesWithItsLine) {
    sim::OsState().refuseProtection.insert(hook_sites::kRenderCall + 1);
    sim::StartStockPlugin();
    EXPECT_EQ(pluginDisabled, 1);
    std::vector<std::string> texts = sim::MainLogTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "UI hook unavailable; interface disabled.");
    EXPECT_EQ(texts.back(), "HOOK REFUSED: unsupported executable or multiplayer.");
    sim::RunFrames(2);
    EXPECT_EQ(worldActive, 0);  // the installed frame hook does nothing
}

// The pad hook is optional, and startup goes on with a note in the log. The restart hook is
// required, because without it the saves of different games could not be kept apart.
TEST_F(HooksTest, RefusedPadHookKeepsStartingAndRefusedRestartHookDisables) {
    sim::OsState().refuseProtection.insert(hook_sites::kPadUpdateCall + 1);
    sim::StartStockPlugin();
    EXPECT_EQ(pluginDisabled, 0);
    EXPECT_TRUE(LogHas("INPUT pad-update hook unavailable; keyboard controls remain active."));

    // The second case starts a process in its own folder, apart from the first case's log.
    sim::StartProcess(root_ / "restart");
    sim::OsState().refuseProtection.insert(hook_sites::kRestartCall + 3);
    sim::StartStockPlugin();
    EXPECT_EQ(pluginDisabled, 1);
    EXPECT_EQ(worldActive, 0);
    std::vector<std::string> texts = sim::MainLogTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "SAVE isolation requires the restart hook; social gameplay refused.");
}

// The line before the general refusal is the success message of the save and load hooks, which
// shows that nothing was logged for the frame hook itself.
TEST_F(HooksTest, RefusedFrameHookRefusesWithoutALineOfItsOwn) {
    sim::OsState().refuseProtection.insert(hook_sites::kFrameStepCall + 1);
    sim::StartStockPlugin();
    EXPECT_EQ(pluginDisabled, 1);
    std::vector<std::string> texts = sim::MainLogTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "PROFILE isolated save/load hooks installed.");
    EXPECT_EQ(texts.back(), "HOOK REFUSED: unsupported executable or multiplayer.");
}

}  // namespace
