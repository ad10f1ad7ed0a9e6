/*
 * Starts the plug-in inside a simulated process and game and checks what each start leaves behind:
 * both logs, the debugger output, the disabled flag, the mutex handle and the code bytes at the
 * hook sites. A test first arranges the simulated system, the game's code or the resource files,
 * then either takes the one-call stock start or loads the module and calls InitializeASI itself,
 * and last reads the results. Table-driven tests call StartProcess with a folder below root_
 * before each case, so that one case's files do not serve the next. Arrangements come after
 * StartProcess and before the start they are meant to affect.
 */
#include "plugin/startup.h"

#include "allocation_failure.h"
#include "sim_fixture.h"
#include "runtime/paths.h"
#include "runtime/settings.h"
#include "runtime/text_encoding.h"
#include "world/profiles.h"
#include "plugin/hooks.h"

namespace {

using StartupTest = SimTest;

// The code bytes of every site the plug-in may touch, to prove none changed.
std::vector<uint8_t> SiteBytes() {
    // The result is 33 bytes: six call sites of five bytes, then three bytes of the solicitation
    // entry. The save call must stay first, because the rollback test takes the first five bytes
    // as the stock save site.
    std::vector<uint8_t> all;
    for (uint32_t site : {hook_sites::kSaveCall, hook_sites::kLoadCall, hook_sites::kFrameStepCall,
                          hook_sites::kRenderCall, hook_sites::kPadUpdateCall, hook_sites::kRestartCall}) {
        // Five bytes hold one x86 near call: the opcode and a four-byte displacement. That is why
        // other tests alter or protect a site at +1, where the displacement begins.
        std::vector<uint8_t> bytes = sim::CodeBytes(site, 5);
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    // Only three bytes are compared here, the length of the patch that tick_test.cpp expects at
    // this entry.
    std::vector<uint8_t> entry = sim::CodeBytes(hook_sites::kSolicitationEntry, 3);
    all.insert(all.end(), entry.begin(), entry.end());
    return all;
}

TEST_F(StartupTest, StockStartLogsInOrderWithTickAndCrLf) {
    sim::StartStockPlugin();
    // The list is compared as a whole, so an added, missing or reordered start-up line fails the
    // test. The texts carry no tick; the prefix is checked separately on the raw bytes.
    const std::vector<std::string> expected = {
        "PATHS resources=C:\\Games\\GTA San Andreas\\Mirevale state=C:\\Games\\GTA San Andreas\\Mirevale",
        "SETTINGS active=C:\\Games\\GTA San Andreas\\Mirevale\\settings.ini",
        "AUDIO ready; voice=45 npc=30 honor=10",
        "Mirevale 0.18.0 initialized; persistent identities=0",
        "PROFILE isolated save/load hooks installed.",
        "INPUT pad-update hook installed; GInput detection is deferred.",
        "UI HOOK OK: phone and street renderer installed.",
        "HUD meeting sprite installed.",
        "HUD honor stats installed.",
        "MENU modern theme unavailable or disabled.",
        "MENU language guard installed.",
        "MENU native language row kept; mod language is in phone settings.",
        "HOOK OK: GTA SA 1.0 US persistent population adapter installed.",
    };
    EXPECT_EQ(sim::MainLogTexts(), expected);

    // The first raw line must be the current tick, one space, the text and CR LF; the + 2 in the
    // length below covers those last two bytes.
    std::string prefix = std::to_string(sim::OsState().tick) + " ";
    std::string bytes = sim::MainLogBytes();
    EXPECT_EQ(bytes.substr(0, prefix.size() + expected[0].size() + 2), prefix + expected[0] + "\r\n");
    // Thirteen lines must give thirteen LF and thirteen CR. One line ended by a bare LF would
    // leave the CR count at twelve.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), static_cast<long>(expected.size()));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), static_cast<long>(expected.size()));

    // The start-up log is UTF-16 here and has no tick prefix. Its first line comes from loading
    // the module, the second from the InitializeASI call.
    EXPECT_EQ(sim::StartupLogText(),
              u"Mirevale library loaded; waiting for InitializeASI or ModLoader startup.\r\n"
              u"InitializeASI called; starting Mirevale 0.18.0.\r\n");
    EXPECT_EQ(pluginDisabled, 0);
    EXPECT_NE(runtimeMutexHandle, nullptr);
    EXPECT_EQ(sim::GameState().unprotectedCodeWrites, 0u);
}

// Each case spoils one thing the host check looks at. The refusal shows in the start-up log and
// the debugger output, while the main log stays empty and no hook site changes.
TEST_F(StartupTest, RefusedHostsWriteStartupLineAndInstallNothing) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything; they
        // reach the simulation through its global accessors.
        void (*arrange)();
    };
    const Case cases[] = {
        {"wrong build bytes",
         [] {
             // The four bytes at this address tell the builds apart:
             // AcceptsTheSecondBuildOfTheExecutable writes another four at the same place and is
             // let in.
             sim::SetCode(0x401000, {0x55, 0x8B, 0xEC, 0x54});
         }},
        {"moved image", [] { sim::OsState().mainModuleBase = 0x500000; }},
        {"samp", [] { sim::OsState().loadedModules.insert(u"samp.dll"); }},
        {"open.mp", [] { sim::OsState().loadedModules.insert(u"omp-client.dll"); }},
        {"client", [] { sim::OsState().loadedModules.insert(u"client.dll"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::StartProcess(root_ / c.name);
        c.arrange();
        // Taken after arrange and before the start, so that a difference can only come from the
        // start itself.
        std::vector<uint8_t> before = SiteBytes();
        sim::StartStockPlugin();
        EXPECT_EQ(SiteBytes(), before);
        EXPECT_EQ(sim::MainLogBytes(), "");
        std::u16string startup = sim::StartupLogText();
        EXPECT_NE(startup.find(u"Unsupported executable or multiplayer detected.\r\n"), std::u16string::npos);
        // The host check comes before the line that InitializeASI writes when it goes ahead, so a
        // refused host must not have that line.
        EXPECT_EQ(startup.find(u"InitializeASI called"), std::u16string::npos);
        // This has to be an ASSERT: the next line indexes the first entry, which an empty list
        // would not have.
        ASSERT_EQ(sim::OsState().debugOutput.size(), 1u);
        EXPECT_EQ(sim::OsState().debugOutput[0], u"Mirevale: unsupported executable; initialization skipped.");
        // A refused host is not the disabled state. The flag is raised by starts that got past
        // this check and then failed.
        EXPECT_EQ(pluginDisabled, 0);
    }
}

// The counterpart of the "wrong build bytes" case: a second set of four bytes at the same address
// also counts as a supported build, and the start runs through to its last line.
TEST_F(StartupTest, AcceptsTheSecondBuildOfTheExecutable) {
    sim::SetCode(0x401000, {0xE9, 0x7B, 0x19, 0x16});
    sim::StartStockPlugin();
    EXPECT_TRUE(LogHas("HOOK OK: GTA SA 1.0 US persistent population adapter installed."));
}

// A repeated InitializeASI must return without a trace, so both logs are compared whole with their
// state after the first start. The empty debugger output also shows that the plug-in does not
// mistake its own mutex for that of another copy.
TEST_F(StartupTest, SecondStartInOneProcessWritesNothing) {
    sim::StartStockPlugin();
    std::string log = sim::MainLogBytes();
    std::u16string startup = sim::StartupLogText();
    sim::CallInitializeAsi();
    EXPECT_EQ(sim::MainLogBytes(), log);
    EXPECT_EQ(sim::StartupLogText(), startup);
    EXPECT_TRUE(sim::OsState().debugOutput.empty());
}

TEST_F(StartupTest, SecondCopyRefusedByTheMutexLeavesOnlyTheDebuggerLine) {
    // With the name already present, the plug-in finds the mutex taken when it tries to claim it,
    // as if another copy had started first.
    sim::OsState().mutexes.insert(u"Local\\Mirevale-runtime-4242");
    std::vector<uint8_t> before = SiteBytes();
    sim::StartStockPlugin();
    EXPECT_EQ(SiteBytes(), before);
    EXPECT_EQ(sim::MainLogBytes(), "");
    // Unlike a refused host, a second copy adds nothing to the start-up log; the one line there
    // was written when the module loaded, before the mutex was tried.
    EXPECT_EQ(sim::StartupLogText(), u"Mirevale library loaded; waiting for InitializeASI or ModLoader startup.\r\n");
    ASSERT_EQ(sim::OsState().debugOutput.size(), 1u);
    EXPECT_EQ(sim::OsState().debugOutput[0], u"Mirevale: another copy is already running; initialization skipped.");
    // The refused copy must not keep a handle to a mutex that belongs to the other one.
    EXPECT_EQ(runtimeMutexHandle, nullptr);
}

TEST_F(StartupTest, AlteredLoadSiteLeavesEveryByteAndDisables) {
    // The opcode at +0 stays as it was and only the first displacement byte differs, so looking at
    // the opcode alone would not notice the change.
    sim::SetCode(hook_sites::kLoadCall + 1, {0x00});  // another program moved the load call
    std::vector<uint8_t> before = SiteBytes();
    sim::StartStockPlugin();
    // The saved bytes include the altered one, so this also proves that the plug-in did not put
    // the load call back to its stock form.
    EXPECT_EQ(SiteBytes(), before);
    EXPECT_EQ(pluginDisabled, 1);
    std::vector<std::string> texts = sim::MainLogTexts();
    // Guards the index size() - 2 below, which is unsigned and would wrap round on a log of fewer
    // than two lines.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "SAVE isolation hooks unavailable; social gameplay refused.");
    EXPECT_EQ(texts.back(), "HOOK REFUSED: unsupported executable or multiplayer.");
    EXPECT_FALSE(SaveLoadHooksInstalled());
}

// Here the load site holds the expected bytes but cannot be made writable. The pair is all or
// nothing, so the save site must not keep a hook either.
TEST_F(StartupTest, LoadSiteThatCannotBeUnprotectedLeavesTheSaveSiteStock) {
    // The refusal goes by address, whichever change asks for it; the next test refuses by the
    // running number of the change instead.
    sim::OsState().refuseProtection.insert(hook_sites::kLoadCall + 1);
    std::vector<uint8_t> before = SiteBytes();
    sim::StartStockPlugin();
    EXPECT_EQ(SiteBytes(), before);
    EXPECT_EQ(pluginDisabled, 1);
    EXPECT_TRUE(LogHas("SAVE isolation hooks unavailable; social gameplay refused."));
    // The game's save still reaches its own routine.
    EXPECT_EQ(sim::CallSaveSite(3), 1);
    // Exactly one save: the call was neither swallowed nor run twice.
    EXPECT_EQ(sim::GameState().saves, 1u);
}

// Lets the save hook go in and the load hook fail, first with a rollback that works and then with
// one that is refused too. In both cases the pair must count as not installed and gameplay must
// stay off.
TEST_F(StartupTest, HalfInstalledPairIsRolledBackOrLeftInert) {
    // The pair's check makes both sites writable once (changes 1 and 2); the
    // save hook takes the third; the load hook is refused the fourth; the
    // rollback of the save hook is the fifth.
    sim::OsState().refusedProtectionChanges = {4};
    // These stock bytes are used again after the second StartProcess, as the reference for the
    // save site.
    std::vector<uint8_t> before = SiteBytes();
    sim::StartStockPlugin();
    EXPECT_EQ(SiteBytes(), before);  // the save site was put back
    EXPECT_TRUE(LogHas("SAVE isolation hooks unavailable; social gameplay refused."));
    EXPECT_EQ(pluginDisabled, 1);

    // A new process starts the count of protection changes afresh, so numbers 4 and 5 mean the
    // same steps as in the first half.
    sim::StartProcess(root_ / "no-rollback");
    sim::OsState().refusedProtectionChanges = {4, 5};  // the rollback is refused as well
    sim::StartStockPlugin();
    // Tells about the pair, not about single sites: it is false although the save site still holds
    // a hook.
    EXPECT_FALSE(SaveLoadHooksInstalled());
    // The first five bytes of the saved vector are the save site, because SiteBytes reads it
    // first. They must differ, or the refused rollback was never put to the test.
    EXPECT_NE(sim::CodeBytes(hook_sites::kSaveCall, 5), std::vector<uint8_t>(before.begin(), before.begin() + 5));
    // The save hook left behind is inert: the game's save runs and answers.
    sim::GameState().saveResult = 1;
    EXPECT_EQ(sim::CallSaveSite(5), 1);
    EXPECT_EQ(sim::GameState().saves, 1u);
    // The argument given at the call site must pass through the leftover hook unchanged.
    EXPECT_EQ(sim::GameState().lastSaveArgument, 5u);
    // The save ran after the start, so a refusal that is still the last line shows that the inert
    // hook logged nothing.
    EXPECT_EQ(sim::MainLogTexts().back(), "HOOK REFUSED: unsupported executable or multiplayer.");
}

// Starting from process attach needs both the loaded modloader.asi and a module path below the
// modloader folder. The second and third cases each lack one of the two.
TEST_F(StartupTest, ModLoaderStartsFromProcessAttachOnlyUnderItsFolder) {
    struct Case {
        const char16_t* module;
        bool modLoaderLoaded;
        bool starts;
    };
    const Case cases[] = {
        {u"C:\\Games\\GTA San Andreas\\modloader\\Mirevale\\mods\\Mirevale.asi", true, true},
        {u"C:\\Games\\GTA San Andreas\\Mirevale.asi", true, false},
        {u"C:\\Games\\GTA San Andreas\\modloader\\Mirevale\\Mirevale.asi", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.module));
        sim::StartProcess(root_ / std::to_string(n++));
        sim::OsState().modulePath = c.module;
        if (c.modLoaderLoaded) sim::OsState().loadedModules.insert(u"modloader.asi");
        // Resources go beside the module as well as into the state folder, so that a case that
        // does not start cannot be blamed on a missing catalog.
        sim::InstallResources(PathParent(c.module));
        sim::InstallResources(sim::StateFolder());
        sim::LoadAsiModule();
        // At this point the module has only been loaded, so a hook line can only come from process
        // attach.
        EXPECT_EQ(LogHas("HOOK OK: GTA SA 1.0 US persistent population adapter installed."), c.starts);
        // InitializeASI afterwards starts the plug-in exactly once either way.
        sim::CallInitializeAsi();
        // One line in total covers both routes: where attach started the plug-in, InitializeASI
        // must not start it again; where it did not, this call must.
        EXPECT_EQ(LogCount("HOOK OK: GTA SA 1.0 US persistent population adapter installed."), 1u);
    }
}

TEST_F(StartupTest, ModulePathUnavailableDisablesWithoutLog) {
    sim::OsState().moduleNameUnavailable = true;
    // The resources are in place, so the failure can only come from the missing module path.
    sim::InstallResources(sim::StateFolder());
    sim::CallInitializeAsi();
    EXPECT_EQ(pluginDisabled, 1);
    EXPECT_EQ(sim::MainLogBytes(), "");
    // Without the module's own path no state folder is worked out, which leaves the main log
    // without a place to be written.
    EXPECT_TRUE(stateDirectory.empty());
}

TEST_F(StartupTest, MissingCatalogDisablesAndNamesTheFileAndWhy) {
    // Loads and initializes by hand, in two steps, to get a start with no resources installed.
    sim::LoadAsiModule();
    sim::CallInitializeAsi();  // no resources installed: no languages.tsv
    EXPECT_EQ(pluginDisabled, 1);
    const std::string place =
        "LANGUAGES C:\\Games\\GTA San Andreas\\Mirevale\\languages.tsv: the file is missing; the languages.tsv of "
        "the download belongs there";
    std::vector<std::string> texts = sim::MainLogTexts();
    ASSERT_GE(texts.size(), 2u);
    // The fault comes first and the file with its reason second; the catalog tests below expect
    // the same order.
    EXPECT_EQ(texts[texts.size() - 2], "Language catalog incomplete");
    EXPECT_EQ(texts.back(), place);
    EXPECT_EQ(LogCount("Language catalog incomplete"), 1u);
    // The start-up log repeats the two lines without a tick and converted to wide text, so a
    // reader of either log finds the reason.
    EXPECT_EQ(sim::StartupLogText(),
              u"Mirevale library loaded; waiting for InitializeASI or ModLoader startup.\r\n"
              u"InitializeASI called; starting Mirevale 0.18.0.\r\n" +
                  Utf8ToWide("Language catalog incomplete\r\n" + place + "\r\n"));
    // The catalog is read before the hooks go in, so a broken one leaves the game's save and load
    // calls alone.
    EXPECT_FALSE(LogHas("PROFILE isolated save/load hooks installed."));
    // The game runs on; the plug-in stays inert.
    sim::RunFrames(3);
    EXPECT_EQ(sim::GameState().frameSteps, 3u);
    EXPECT_FALSE(LogHas("GAMEPLAY active; social/robbery/side events enabled."));
}

// The path in the message follows the module's folder, and the reason tells a missing file from
// one with too few keys.
TEST_F(StartupTest, TheCatalogsPathAndFaultFollowTheRoute) {
    struct Case {
        const char* name;
        const char16_t* module;
        const char* catalog;  // written to the path below; null: none
        const char* place;
    };
    // The file cut short has two well-formed rows after a comment line, and the message says 2
    // keys: comment lines are not counted.
    const Case cases[] = {
        {"only the plug-in copied into scripts", u"C:\\Games\\GTA San Andreas\\scripts\\Mirevale.asi", nullptr,
         "LANGUAGES C:\\Games\\GTA San Andreas\\scripts\\Mirevale\\languages.tsv: the file is missing; the "
         "languages.tsv of the download belongs there"},
        {"an empty file beside the game", nullptr, "",
         "LANGUAGES C:\\Games\\GTA San Andreas\\Mirevale\\languages.tsv: 0 keys where at least 30 are needed"},
        {"a file cut short", nullptr, "# Mirevale\r\nFIRST\ta\tb\tc\td\r\nSECOND\ta\tb\tc\td\r\n",
         "LANGUAGES C:\\Games\\GTA San Andreas\\Mirevale\\languages.tsv: 2 keys where at least 30 are needed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::StartProcess(root_ / c.name);
        sim::InstallStockGame();
        if (c.module != nullptr) sim::OsState().modulePath = c.module;
        if (c.catalog != nullptr) {
            // The full set goes in first and the catalog is then overwritten, so the catalog is
            // the only file at fault. In the other order the shipped catalog would replace the
            // test's own.
            sim::InstallResources(sim::StateFolder());
            WriteHostFile(PathJoin(sim::StateFolder(), u"languages.tsv"), c.catalog);
        }
        sim::LoadAsiModule();
        sim::CallInitializeAsi();
        EXPECT_EQ(pluginDisabled, 1);
        std::vector<std::string> texts = sim::MainLogTexts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[texts.size() - 2], "Language catalog incomplete");
        EXPECT_EQ(texts.back(), c.place);
    }
}

// Each row is broken in one way and must be named by line, key and reason. Cells are counted with
// the key: "GREETING, Merhaba, Privet, Hello" makes 4. The row with spaces has no TAB at all, so
// it is 1 cell and gets the extra question about tabs.
TEST_F(StartupTest, ABrokenCatalogRowIsNamedInBothLogs) {
    struct Case {
        const char* name;
        std::string row;
        const char* fault;
        const char* place;
    };
    const Case cases[] = {
        {"tabs turned to spaces", "GREETING Merhaba Privet Hola Hello", "Invalid language row",
         " line 3 key=GREETING: 1 cell where 5 to 7 are needed (key, tr, ru, es, en, then zh and ja), separated "
         "by TAB; are some tabs spaces?"},
        {"a missing column", "GREETING\tMerhaba\tPrivet\tHello", "Invalid language row",
         " line 3 key=GREETING: 4 cells where 5 to 7 are needed (key, tr, ru, es, en, then zh and ja), separated "
         "by TAB"},
        {"an empty cell", "GREETING\tMerhaba\tPrivet\t\tHello", "Empty translation",
         " line 3 key=GREETING: the es cell is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::StartProcess(root_ / c.name);
        sim::InstallStockGame();
        sim::InstallResources(sim::StateFolder());
        WriteHostFile(PathJoin(sim::StateFolder(), u"languages.tsv"),
                      "# Mirevale\r\nFIRST\ta\tb\tc\td\r\n" + c.row + "\r\n");
        sim::LoadAsiModule();
        sim::CallInitializeAsi();
        EXPECT_EQ(pluginDisabled, 1);
        const std::string place =
            std::string("LANGUAGES C:\\Games\\GTA San Andreas\\Mirevale\\languages.tsv") + c.place;
        std::vector<std::string> texts = sim::MainLogTexts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[texts.size() - 2], c.fault);
        EXPECT_EQ(texts.back(), place);
        EXPECT_EQ(sim::StartupLogText(),
                  u"Mirevale library loaded; waiting for InitializeASI or ModLoader startup.\r\n"
                  u"InitializeASI called; starting Mirevale 0.18.0.\r\n" +
                      Utf8ToWide(std::string(c.fault) + "\r\n" + place + "\r\n"));
    }
}

TEST_F(StartupTest, EveryBrokenCatalogRowIsNamedOnALineOfItsOwn) {
    sim::InstallResources(sim::StateFolder());
    WriteHostFile(PathJoin(sim::StateFolder(), u"languages.tsv"),
                  "# Mirevale\r\nGREETING\tMerhaba\t\tHola\tHello\r\nFIRST\ta\tb\tc\td\r\n"
                  "FAREWELL Hoscakal Poka Adios Bye\r\nFIRST\ta\tb\tc\td\r\n");
    sim::InstallStockGame();
    sim::LoadAsiModule();
    sim::CallInitializeAsi();
    EXPECT_EQ(pluginDisabled, 1);
    const std::string file = "LANGUAGES C:\\Games\\GTA San Andreas\\Mirevale\\languages.tsv";
    const std::vector<std::string> lines = {
        "Empty translation",
        file + " line 2 key=GREETING: the ru cell is empty",
        file +
            " line 4 key=FAREWELL: 1 cell where 5 to 7 are needed (key, tr, ru, es, en, then zh and ja), "
            "separated by TAB; are some tabs spaces?",
        file + " line 5 key=FIRST: the same key is on line 3",
    };
    std::vector<std::string> texts = sim::MainLogTexts();
    ASSERT_GE(texts.size(), lines.size());
    // The 4 is the number of expected lines and has to change together with that list.
    EXPECT_EQ(std::vector<std::string>(texts.end() - 4, texts.end()), lines);
    std::string startup;
    for (const std::string& line : lines) startup += line + "\r\n";
    EXPECT_EQ(sim::StartupLogText(),
              u"Mirevale library loaded; waiting for InitializeASI or ModLoader startup.\r\n"
              u"InitializeASI called; starting Mirevale 0.18.0.\r\n" +
                  Utf8ToWide(startup));
}

// A row a spreadsheet wrapped in quotes, and a misspelt key, load under keys
// that no text asks for: one warning line names both, and the plug-in runs.
TEST_F(StartupTest, CatalogKeysThatNoTextAsksForAreNamedInOneWarning) {
    sim::InstallResources(sim::StateFolder());
    const std::u16string path = PathJoin(sim::StateFolder(), u"languages.tsv");
    // The edited file is the shipped one with rows put in front, so it still has every key the
    // plug-in needs.
    std::string shipped = ReadHostFile(path);
    ASSERT_FALSE(shipped.empty());
    // Both added rows are well formed, with 7 and 5 cells. The opening quote becomes part of the
    // key, so it does not clash with the shipped PHONE_BACK and raises no duplicate fault.
    WriteHostFile(path,
                  "# Edited\n\"PHONE_BACK\tGeri\tNazad\tAtras\tBack\tFanhui\tModoru\"\n"
                  "PHONE_BAKC\tGeri\tNazad\tAtras\tBack\n" +
                      shipped);
    sim::InstallStockGame();
    sim::LoadAsiModule();
    sim::CallInitializeAsi();
    EXPECT_EQ(pluginDisabled, 0);
    EXPECT_TRUE(LogHas("HOOK OK: GTA SA 1.0 US persistent population adapter installed."));
    std::vector<std::string> texts = sim::MainLogTexts();
    // rfind with position 0 can match only at the start of the text, so this counts the lines that
    // begin with the prefix.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& text) { return text.rfind("LANGUAGES ", 0) == 0; }),
              1);
    EXPECT_TRUE(
        LogHas("LANGUAGES C:\\Games\\GTA San Andreas\\Mirevale\\languages.tsv: 2 keys that no text of the "
               "plug-in asks for (a row wrapped in quotes, or a misspelt key?): line 2 key=\"PHONE_BACK; "
               "line 3 key=PHONE_BAKC"));
}

TEST_F(StartupTest, StateFolderThatCannotBeCreatedIsNotLoggedAnywhere) {
    sim::InstallResources(sim::StateFolder());
    // With file writes failing there is no log to look at, so the flag is the one thing left to
    // check.
    sim::OsState().failFileWrites = true;
    sim::StartStockPlugin();
    EXPECT_EQ(pluginDisabled, 1);
}

TEST_F(StartupTest, RunningOutOfMemoryAnywhereInStartUpLetsNothingOutToTheLoader) {
    // Memory runs out at the n-th allocation of the start and stays out: at
    // every one of the first 400 (the process attach, the host check, the
    // mutex, the start-up log and the first folders), then a quarter further
    // each time, until a start runs through without meeting it. Whatever n
    // is, the loader's call returns normally and the plug-in stays inert.
    struct Route {
        const char* name;
        const char16_t* module;  // null: the stock module beside the game
    };
    const Route routes[] = {
        {"ASI loader", nullptr},
        {"mod loader", u"C:\\Games\\GTA San Andreas\\modloader\\Mirevale\\Mirevale.asi"},
    };
    int run = 0;
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        const std::filesystem::path root = root_ / std::to_string(run++);
        uint64_t n = 0;
        // The values run 0, 1, 2 up to 400, then 500, 625, 781 and so on. The loop ends at the
        // first start that finishes before its n-th allocation.
        for (;; n = n < 400 ? n + 1 : n + n / 4) {
            // A new process over the same folders each time.
            sim::StartProcess(root);
            if (route.module != nullptr) {
                sim::OsState().modulePath = route.module;
                sim::OsState().loadedModules.insert(u"modloader.asi");
                // The folders stay the same from pass to pass, so installing on the first pass is
                // enough.
                if (n == 0) sim::InstallResources(PathParent(route.module));
            }
            if (n == 0) sim::InstallResources(sim::StateFolder());
            bool escaped = false;
            // Armed after the set-up and just before the loader's calls, so that the test's own
            // allocations are not counted.
            ArmAllocationFailure(n);
            try {
                sim::LoadAsiModule();
                sim::CallInitializeAsi();
            } catch (...) {
                escaped = true;
            }
            // Disarmed before the first expectation, because a failure message needs memory
            // itself. The result tells whether the limit was met.
            const bool failed = DisarmAllocationFailure();
            EXPECT_FALSE(escaped) << "out of memory from allocation " << n;
            if (!failed) break;
            EXPECT_EQ(pluginDisabled, 1) << "out of memory from allocation " << n;
        }
        EXPECT_GT(n, 400u);  // a whole start takes more allocations than the ones tried one by one
        // The last pass met no limit, so it must have ended as a normal, working start.
        EXPECT_EQ(pluginDisabled, 0);
        EXPECT_TRUE(LogHas("HOOK OK: GTA SA 1.0 US persistent population adapter installed."));
    }
}

}  // namespace
