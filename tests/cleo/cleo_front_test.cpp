// The CLEO build started the way CLEO starts it: the library's attach with
// its version check and callback registration, and the two callbacks.
#include "cleo/cleo_front.h"

#include "sim_fixture.h"
#include "world/profiles.h"
#include "plugin/startup.h"

namespace {

class CleoFrontTest : public SimTest {
protected:
    // Each call gets its own numbered folder, so the cases of a table don't share files.
    void FreshProcess() { sim::StartProcess(root_ / std::to_string(++processes_)); }
    int processes_ = 0;

    static std::u16string StartupLog() { return sim::StartupLogText(); }
    static bool StartupHas(const std::u16string& line) { return StartupLog().find(line) != std::u16string::npos; }
    // Decodes the five-byte relative call at 0x53E981: after the opcode byte comes a little-endian
    // displacement, counted from the next instruction. A displacement of 0x10 leads to 0x53E986 +
    // 0x10 = 0x53E996; a negative one works through unsigned wraparound. Any target but the stock
    // frame step counts as hooked.
    static bool FrameStepHooked() {
        std::vector<uint8_t> b = sim::CodeBytes(0x53E981, 5);
        uint32_t displacement = static_cast<uint32_t>(b[1]) | (static_cast<uint32_t>(b[2]) << 8) |
                                (static_cast<uint32_t>(b[3]) << 16) | (static_cast<uint32_t>(b[4]) << 24);
        return 0x53E981 + 5 + displacement != sim::kStockFrameStep;
    }
};

// Several tests compare the whole start-up log for equality, so the wording and the line ending
// must match exactly.
const std::u16string kLoadedLine = u"Mirevale CLEO library loaded; registering CLEO 5 callbacks.\r\n";
// The same start-up line as the ASI build's.
const std::u16string kStartLine = u"InitializeASI called; starting Mirevale 0.18.0.\r\n";

TEST_F(CleoFrontTest, OnlyCleoFiveLoadsTheLibrary) {
    struct Case {
        uint32_t version;
        bool loaded;
        uint32_t versionQueries;
    };
    // The values sit on both sides of each bound. Below 5 the first query already refuses; from 5
    // on the upper bound asks again, which makes two queries even for the refused 0x06000000.
    const Case cases[] = {{0x04FFFFFF, false, 1}, {0x05000000, true, 2}, {0x05FFFFFF, true, 2}, {0x06000000, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        FreshProcess();
        sim::OsState().cleo.version = c.version;
        EXPECT_EQ(sim::LoadCleoModule(), c.loaded);
        EXPECT_EQ(sim::OsState().cleo.versionQueries, c.versionQueries);
        // A refused version must register nothing at all, not just one of the two callbacks.
        EXPECT_EQ(sim::OsState().cleo.callbacks.size(), c.loaded ? 2u : 0u);
        EXPECT_EQ(StartupLog(), kLoadedLine);  // written before any check
    }
}

TEST_F(CleoFrontTest, ExportsByEitherNameAndRefusalWhenMissing) {
    struct Case {
        const char* name;
        bool library;
        bool decorated;
        bool plain;
        bool getVersion;
        bool registerCallback;
        bool loaded;
    };
    // Either naming style is enough by itself, but both functions are needed: losing one export,
    // or both styles of name, refuses the load.
    const Case cases[] = {
        {"both names", true, true, true, true, true, true},
        {"only undecorated names", true, false, true, true, true, true},
        {"only decorated names", true, true, false, true, true, true},
        {"no version export", true, true, true, false, true, false},
        {"no registration export", true, true, true, true, false, false},
        {"no names at all", true, false, false, true, true, false},
        {"no CLEO library", false, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshProcess();
        sim::Cleo& cleo = sim::OsState().cleo;
        cleo.decoratedExports = c.decorated;
        cleo.plainExports = c.plain;
        cleo.getVersionExport = c.getVersion;
        cleo.registerExport = c.registerCallback;
        if (c.library) {
            EXPECT_EQ(sim::LoadCleoModule(), c.loaded);
        } else {
            cleo.loaded = false;
            // Without CLEO there is nobody to load the module, so the attach is called directly
            // with the same two entries.
            EXPECT_FALSE(CleoLibraryAttach(nullptr, sim::kCleoInitEntry, sim::kCleoTickEntry));
        }
        EXPECT_EQ(cleo.callbacks.size(), c.loaded ? 2u : 0u);
        EXPECT_TRUE(StartupHas(kLoadedLine));
    }
}

// Loading only registers the callbacks. Callback 11 starts the plugin and installs the adapter,
// yet the world stays inactive until the first frame's tick.
TEST_F(CleoFrontTest, StartsFromCallbackElevenAndTicksFromFourteen) {
    sim::InstallResources(sim::StateFolder());
    ASSERT_TRUE(sim::LoadCleoModule());
    EXPECT_EQ(sim::OsState().cleo.callbacks[11], sim::kCleoInitEntry);
    EXPECT_EQ(sim::OsState().cleo.callbacks[14], sim::kCleoTickEntry);
    sim::CallCleoCallback(11);
    EXPECT_EQ(StartupLog(), kLoadedLine + kStartLine);
    EXPECT_TRUE(LogHas("CLEO 5 plugin active; processing through CLEO callbacks."));
    EXPECT_TRUE(LogHas("HOOK OK: GTA SA 1.0 US persistent population adapter installed."));
    EXPECT_FALSE(FrameStepHooked());  // CLEO's tick stands in for it
    EXPECT_EQ(worldActive, 0);
    sim::RunFrames(1);
    EXPECT_EQ(worldActive, 1);  // the tick ran through callback 14
    sim::CallCleoCallback(11);  // a second call does nothing
    // Equality with the whole log also proves that the second call wrote no further start line.
    EXPECT_EQ(StartupLog(), kLoadedLine + kStartLine);
}

// The callbacks may arrive in either order: a tick that comes first does the start itself and
// still runs its frame.
TEST_F(CleoFrontTest, TickBeforeInitStartsAndRunsTheFirstFrame) {
    sim::InstallResources(sim::StateFolder());
    ASSERT_TRUE(sim::LoadCleoModule());
    sim::CallCleoCallback(14);
    EXPECT_EQ(StartupLog(), kLoadedLine + kStartLine);
    EXPECT_EQ(worldActive, 1);
    sim::CallCleoCallback(11);
    // The count, not mere presence, shows that the late init call didn't install the adapter a
    // second time.
    EXPECT_EQ(LogCount("HOOK OK: GTA SA 1.0 US persistent population adapter installed."), 1u);
}

TEST_F(CleoFrontTest, FailedRegistrationLeavesTheLibraryLoadedButInert) {
    // Refusing either id has to disable the plugin, so both are tried in turn.
    for (uint32_t refused : {11u, 14u}) {
        SCOPED_TRACE(refused);
        FreshProcess();
        sim::InstallResources(sim::StateFolder());
        sim::OsState().cleo.refusedCallbackIds.insert(refused);
        EXPECT_TRUE(sim::LoadCleoModule());  // CLEO may hold the other callback
        EXPECT_EQ(StartupLog(), kLoadedLine + u"CLEO callback registration failed; Mirevale stays inactive.\r\n");
        // Both callbacks are called although one was refused: the accepted one may still reach the
        // library and must do nothing.
        sim::CallCleoCallback(11);
        sim::CallCleoCallback(14);
        sim::RunFrames(2);
        EXPECT_FALSE(StartupHas(kStartLine));
        EXPECT_EQ(worldActive, 0);
        // The plugin must not fall back on its own frame hook when CLEO's tick is unavailable.
        EXPECT_FALSE(FrameStepHooked());
    }
}

TEST_F(CleoFrontTest, WrongExecutableOnlyTellsTheDebugger) {
    // Overwrites code bytes so that the executable check fails. The load still succeeds, because
    // that check comes with the callback and not with the attach.
    sim::SetCode(0x401000, {0x90, 0x90, 0x90, 0x90});
    ASSERT_TRUE(sim::LoadCleoModule());
    sim::CallCleoCallback(11);
    sim::RunFrames(2);
    // The frames after the init call give the tick a chance to try again; exactly one message
    // means the refusal isn't repeated.
    ASSERT_EQ(sim::OsState().debugOutput.size(), 1u);
    EXPECT_EQ(sim::OsState().debugOutput[0], u"Mirevale CLEO: GTA SA 1.0 US single player required.");
    EXPECT_EQ(StartupLog(), kLoadedLine);
    EXPECT_EQ(worldActive, 0);
}

TEST_F(CleoFrontTest, UnpinnableModuleDoesNotStart) {
    // The attach and registration still succeed; the failure shows only at the init call, which
    // then leaves no start line.
    sim::OsState().pinSelfFails = true;
    ASSERT_TRUE(sim::LoadCleoModule());
    sim::CallCleoCallback(11);
    sim::RunFrames(2);
    EXPECT_EQ(StartupLog(), kLoadedLine);
    EXPECT_EQ(worldActive, 0);
}

TEST_F(CleoFrontTest, SecondCopyStaysInert) {
    // The ASI build runs already and holds the runtime mutex; the CLEO build
    // is a separate module with its own globals.
    sim::StartStockPlugin();
    ASSERT_EQ(sim::OsState().mutexes.size(), 1u);
    // Clears the plugin's globals as a separate module would have them, while the simulated system
    // keeps the first copy's mutex.
    ResetStartupForNewProcess();
    ResetCleoFrontForNewProcess();
    ASSERT_TRUE(sim::LoadCleoModule());
    sim::CallCleoCallback(11);
    ASSERT_FALSE(sim::OsState().debugOutput.empty());
    EXPECT_EQ(sim::OsState().debugOutput.back(), u"Mirevale: another copy is already running; initialization skipped.");
    // The start-up line is the ASI build's only: the CLEO build wrote none.
    const std::u16string log = StartupLog();
    const size_t first = log.find(kStartLine);
    ASSERT_NE(first, std::u16string::npos);
    // Searching on from just past the first match proves that the line occurs exactly once.
    EXPECT_EQ(log.find(kStartLine, first + 1), std::u16string::npos);
    // The copy that gave way must not keep a mutex handle of its own.
    EXPECT_EQ(runtimeMutexHandle, nullptr);
}

}  // namespace
