// The optional interface hooks: installation of each group with its checks
// and rollback, the language guard and row, the themed menu's backdrop, the
// meeting blips on the radar and the player-stats display.
#include "sim_fixture.h"
#include "runtime/overlay_images.h"
#include "runtime/settings.h"
#include "world/world.h"
#include "phone/meetings.h"
#include "plugin/menu_hooks.h"
#include "plugin/radar_hooks.h"
#include "plugin/render_frame.h"
#include "plugin/startup.h"
#include "sim/sim_draw.h"
#include "sim/sim_input.h"

namespace {

// Decodes the five-byte relative call at the site and returns the address it leads to, or 0 when
// the first byte is not 0xE8. The displacement is little-endian and counts from the byte after the
// instruction, hence site + 5. Unsigned wrap-around makes calls to lower addresses come out right
// too.
uint32_t Target(uint32_t site) {
    std::vector<uint8_t> b = sim::CodeBytes(site, 5);
    if (b[0] != 0xE8) return 0;
    return site + 5 +
           (static_cast<uint32_t>(b[1]) | (static_cast<uint32_t>(b[2]) << 8) | (static_cast<uint32_t>(b[3]) << 16) |
            (static_cast<uint32_t>(b[4]) << 24));
}

// The inverse of Target: writes a call at the site that lands on the given address. For site
// 0x5860F7 and target 0x600000 the displacement is 0x79F04, stored as the bytes 04 9F 07 00.
void SetCall(uint32_t site, uint32_t target) {
    uint32_t d = target - site - 5;
    sim::SetCode(site, {0xE8, static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8), static_cast<uint8_t>(d >> 16),
                        static_cast<uint8_t>(d >> 24)});
}

// The tests compare hook entries as offsets from this base, in steps of 0x10, so the offset alone
// tells which entry a site was sent to.
constexpr uint32_t kEntryBase = sim::kInterfaceEntryBase;

// The plug-in is loaded only when a test calls Start. Until then a test can alter code bytes, menu
// rows or page protections and so see how installation reacts to them.
class InterfaceHooksTest : public SimTest {
protected:
    // Gives each case of a loop a new simulated process in its own numbered folder, so the hooks
    // can be installed again on code that an earlier case has not patched.
    void FreshProcess() { sim::StartProcess(root_ / std::to_string(++processes_)); }
    // Starts with the two menu switches as given (English texts).
    void Start(bool modernMenu, bool languageRow) {
        sim::InstallResources(sim::StateFolder());
        // The settings must be on disk before the module is initialised below, because the two
        // switches decide which groups that start installs.
        WriteHostFile(sim::StateFolder() + u"\\settings.ini",
                      std::string("[Interface]\r\nLanguage=en\r\nModernMenu=") + (modernMenu ? "1" : "0") +
                          "\r\nMenuLanguageRow=" + (languageRow ? "1" : "0") + "\r\n");
        sim::LoadAsiModule();
        sim::CallInitializeAsi();
    }
    // The sites of the themed menu form one group: they are installed together or not at all, so a
    // test of the group has to look at all of them.
    std::vector<uint32_t> ModernSites() {
        std::vector<uint32_t> sites = {menu_sites::kBackdropCall, menu_sites::kSpriteCall};
        for (uint32_t s : menu_sites::kTextCalls) sites.push_back(s);
        return sites;
    }
    int processes_ = 0;
};

TEST_F(InterfaceHooksTest, EveryGroupInstallsAndTheLanguageRowIsPatched) {
    Start(true, true);
    EXPECT_TRUE(LogHas("HUD meeting sprite installed."));
    EXPECT_TRUE(LogHas("HUD honor stats installed."));
    EXPECT_TRUE(LogHas("MENU modern theme installed."));
    EXPECT_TRUE(LogHas("MENU language guard installed."));
    EXPECT_TRUE(LogHas("MENU language row installed."));
    EXPECT_EQ(vitalsAllowed, 1);
    // Several sites may share one entry: all the text calls go to 0x20, and the two menu input
    // calls at 0x57B66F and 0x57B702 both go to 0x40.
    EXPECT_EQ(Target(menu_sites::kBackdropCall), kEntryBase + 0x00);
    EXPECT_EQ(Target(menu_sites::kSpriteCall), kEntryBase + 0x10);
    for (uint32_t s : menu_sites::kTextCalls) EXPECT_EQ(Target(s), kEntryBase + 0x20);
    EXPECT_EQ(Target(0x57BA58), kEntryBase + 0x30);
    EXPECT_EQ(Target(0x57B66F), kEntryBase + 0x40);
    EXPECT_EQ(Target(0x57B702), kEntryBase + 0x40);
    EXPECT_EQ(Target(0x588347), kEntryBase + 0x50);
    EXPECT_EQ(Target(0x588411), kEntryBase + 0x50);
    EXPECT_EQ(Target(0x5860F7), kEntryBase + 0x60);
    EXPECT_EQ(Target(0x58FC45), kEntryBase + 0x70);
    // The patched row holds 0x42 here; where the game keeps its own row, the tests below find 0x1F
    // in the same byte.
    EXPECT_EQ(sim::CodeBytes(0x8CFD6A, 1)[0], 0x42);
    EXPECT_EQ(sim::CodeBytes(0x8CFD74, 1)[0], 0);
    // Every protection changed for a call site was put back; the language
    // row's 18 bytes stay writable, since each draw of its page writes there.
    using Range = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(sim::GameState().writableRanges, (std::vector<Range>{{0x8CFD6A, 0x8CFD7C}}));
    EXPECT_EQ(sim::GameState().unprotectedCodeWrites, 0u);
}

TEST_F(InterfaceHooksTest, ARowAfterTheLanguageRowThatIsNotStockKeepsTheGamesRow) {
    // The row is changed before Start, since the check of the neighbouring row happens during
    // installation. The language row itself is left as the game has it, so only its neighbour can
    // cause the refusal.
    sim::SetMenuRow(33, 4, 5, "FEA_XXX");
    Start(false, true);
    EXPECT_TRUE(LogHas("MENU native language row kept; mod language is in phone settings."));
    EXPECT_EQ(sim::CodeBytes(0x8CFD6A, 1)[0], 0x1F);
    EXPECT_EQ(menuLanguage.languageRowInstalled, 0);
}

TEST_F(InterfaceHooksTest, AGroupWithOneUnexpectedSiteChangesNothingOfIt) {
    struct Case {
        const char* name;
        uint32_t site;
        std::vector<uint32_t> group;
        const char* line;
    };
    // The language guard comes last on purpose: the checks after the loop look at the process of
    // the final case, where the row must be unpatched because its guard is absent.
    const Case cases[] = {
        {"radar", 0x5860F7, {0x588347, 0x588411, 0x5860F7}, "HUD meeting sprite unavailable."},
        {"HUD", 0x58FC45, {0x58FC45}, "HUD honor stats unavailable."},
        {"modern menu", 0x57FD5F, ModernSites(), "MENU modern theme unavailable or disabled."},
        {"language guard", 0x57B702, {0x57BA58, 0x57B66F, 0x57B702}, "MENU hooks unavailable; language guard off."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshProcess();
        // This has to follow FreshProcess, which would otherwise discard it, and precede the
        // snapshot, so that the foreign call itself is also expected to survive unchanged.
        SetCall(c.site, 0x600000);  // another program's code at one site
        std::map<uint32_t, std::vector<uint8_t>> before;
        for (uint32_t s : c.group) before[s] = sim::CodeBytes(s, 5);
        Start(true, true);
        // The whole group is compared, not just the altered site: a hook left on one of the others
        // would mean that sites were patched before all of them had been checked.
        for (uint32_t s : c.group) EXPECT_EQ(sim::CodeBytes(s, 5), before[s]);
        EXPECT_TRUE(LogHas(c.line));
    }
    // Without the guard the row is not patched either.
    EXPECT_EQ(sim::CodeBytes(0x8CFD6A, 1)[0], 0x1F);
    EXPECT_TRUE(LogHas("MENU native language row kept; mod language is in phone settings."));
}

TEST_F(InterfaceHooksTest, AFailedWriteHalfwayUndoesTheGroup) {
    // The refused address is one past the opcode, where the call's displacement begins. The tenth
    // text call passes the check of its bytes and fails only when it is written, after other sites
    // may already have been changed.
    sim::OsState().refuseProtection.insert(menu_sites::kTextCalls[9] + 1);
    Start(true, false);
    EXPECT_TRUE(LogHas("MENU modern theme unavailable or disabled."));
    // These are the game's own targets. Finding them again at every site of the group shows that
    // the calls already redirected were put back.
    EXPECT_EQ(Target(menu_sites::kBackdropCall), 0x727B60u);
    EXPECT_EQ(Target(menu_sites::kSpriteCall), 0x728350u);
    for (uint32_t s : menu_sites::kTextCalls) EXPECT_EQ(Target(s), 0x71A700u);
}

TEST_F(InterfaceHooksTest, LanguageGuardWithAndWithoutTheTextFile) {
    for (bool fileThere : {false, true}) {
        SCOPED_TRACE(fileThere ? "american.gxt present" : "american.gxt missing");
        FreshProcess();
        if (fileThere) WriteHostFile(u"C:\\Games\\GTA San Andreas\\text\\american.gxt", "GXT");
        Start(false, false);
        // Page 35, row 0 is a row that chooses a game language. The answer 0 means the input was
        // swallowed, and menuInputs counts the inputs that reached the game's own handler.
        sim::GameState().menuPage = 35;
        sim::GameState().menuRow = 0;  // FEL_ENG
        EXPECT_EQ(sim::GameMenuInput(0x57B66F, 0, 1), fileThere ? 1 : 0);
        EXPECT_EQ(sim::GameState().menuInputs, fileThere ? 1u : 0u);
        EXPECT_EQ(LogHas("MENU blocked language without text\\american.gxt"), !fileThere);
        // Moving over the row without choosing it is the game's.
        EXPECT_EQ(sim::GameMenuInput(0x57B702, 1, 0), 1);
        if (!fileThere) {
            sim::ClearDrawStream();
            // The blocked choice also puts a notice naming the file on the menu. It is drawn on
            // the following menu frames and must be gone once 4500 ms have passed.
            sim::GameDrawMenuFrame();
            bool notice = false;
            for (const sim::DrawCommand& c : sim::DrawStream(sim::DrawKind::Quad)) {
                notice |= c.text.find("american.gxt") != std::string::npos;
            }
            EXPECT_TRUE(notice);
            sim::AdvanceTicks(4500);
            sim::ClearDrawStream();
            sim::GameDrawMenuFrame();
            EXPECT_TRUE(sim::DrawStream(sim::DrawKind::Quad).empty());
        }
    }
}

TEST_F(InterfaceHooksTest, TheLanguageRowCyclesTheModsLanguage) {
    Start(false, true);
    // Index 3 is English, from the Language=en that Start wrote. The steps below count from here,
    // so another starting language would make each of them meaningless.
    ASSERT_EQ(languageIndex, 3);
    sim::GameState().menuPage = 33;
    sim::GameState().menuRow = 3;
    struct Step {
        int8_t direction;
        uint8_t accept;
        int32_t language;
        const char16_t* code;
    };
    // Each step builds on the one before. From 3, two moves right give 4 and 5; accepting counts
    // as a move right and wraps from 5 to 0; a move left wraps back to 5; no input leaves it at 5.
    // The language code must be in the settings file after each step.
    const Step steps[] = {{1, 0, 4, u"zh"}, {1, 0, 5, u"ja"}, {0, 1, 0, u"tr"}, {-1, 0, 5, u"ja"}, {0, 0, 5, u"ja"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.language);
        sim::GameMenuInput(0x57B66F, s.direction, s.accept);
        EXPECT_EQ(languageIndex, s.language);
        EXPECT_EQ(host::OsProfileGetString(u"Interface", u"Language", u"", 16, activeSettingsPath), s.code);
    }
    EXPECT_EQ(sim::GameState().menuInputs, 0u);  // the game never saw input on this row
    // One row higher the same call site passes the input on to the game, so the hook claims only
    // its own row.
    sim::GameState().menuRow = 2;
    EXPECT_EQ(sim::GameMenuInput(0x57B66F, 1, 0), 1);
    EXPECT_EQ(sim::GameState().menuInputs, 1u);
}

TEST_F(InterfaceHooksTest, TheLanguageRowIsDrawnByThePlugin) {
    Start(false, true);
    sim::GameState().menuPage = 33;
    sim::GameState().menuRow = 3;
    // Frames of the pause menu: every page draw blanks the row's label and
    // puts it back, each write on a page the plug-in left writable (a write
    // to a read-only page would fault in the game).
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        sim::ClearDrawStream();
        sim::GameDrawMenuFrame();
        EXPECT_EQ(sim::GameState().languageKeyByteAtPageDraw, 0);              // the game drew no label
        EXPECT_EQ(sim::CodeBytes(0x8CFD6B, 1)[0], static_cast<uint8_t>('F'));  // and the key is back
        EXPECT_EQ(sim::GameState().unprotectedCodeWrites, 0u);
    }
    // The stream is cleared at the start of each frame, so these quads belong to the third frame
    // only.
    std::vector<sim::DrawCommand> quads = sim::DrawStream(sim::DrawKind::Quad);
    ASSERT_FALSE(quads.empty());
    for (const sim::DrawCommand& q : quads) EXPECT_EQ(q.text, "Mod language  \u2039 English \u203A");
    // The last quad is checked because later quads cover earlier ones. The selected row has the
    // bright menu colour, and with row 2 selected below, the same text turns to the dimmer one.
    EXPECT_EQ(quads.back().r, 245);  // the row is selected
    EXPECT_EQ(quads.back().g, 238);
    EXPECT_EQ(quads.back().b, 220);
    sim::GameState().menuRow = 2;
    sim::ClearDrawStream();
    sim::GameDrawMenuFrame();
    quads = sim::DrawStream(sim::DrawKind::Quad);
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads.back().r, 158);
    EXPECT_EQ(quads.back().g, 151);
    EXPECT_EQ(quads.back().b, 135);
}

TEST_F(InterfaceHooksTest, LanguageDisplayNames) {
    const char* expected[] = {"Türkçe", "Русский", "Español", "English", "简体中文", "日本語"};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(LanguageDisplayName(i), expected[i]);
    // An index outside the six languages falls back to English instead of reading past the table.
    EXPECT_STREQ(LanguageDisplayName(9), "English");
}

// Needs no simulated process, because the backdrop is built from the two screen dimensions alone.
TEST(MenuBackdropTest, PlainBackdropRectangles) {
    DrawList list = BuildPlainMenuBackdrop(1280.0f, 896.0f);  // twice the design space
    ASSERT_EQ(list.rects.size(), 23u);
    struct Case {
        size_t index;
        float x, y, w, h;
        uint8_t r, g, b;
    };
    // Five fixed rectangles come first, then 18 bars, so bar i is at index 5 + i. In design units
    // its height is t = 12 + (37 * i mod 47), doubled here: bar 2 has 74 mod 47 = 27, t = 39,
    // height 78. Bars stand 28 pixels apart from x = 700 and all end at y = 800, so y is 800 minus
    // the height.
    const Case cases[] = {
        {0, 0, 0, 1280, 896, 12, 18, 22},    {1, 32, 32, 1216, 828, 21, 29, 34},
        {2, 32, 32, 6, 828, 113, 190, 149},  {3, 64, 156, 1152, 2, 48, 64, 68},
        {4, 64, 806, 1152, 2, 48, 64, 68},   {5, 700, 776, 18, 24, 28, 40, 43},  // bar 0: t = 12
        {6, 728, 702, 18, 98, 28, 40, 43},   {7, 756, 722, 18, 78, 28, 40, 43},  // t = 49, 39
        {22, 1176, 740, 18, 60, 28, 40, 43},                                     // bar 17: 37 * 17 mod 47 = 18, t = 30
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const DrawRect& r = list.rects[c.index];
        EXPECT_FLOAT_EQ(r.x, c.x);
        EXPECT_FLOAT_EQ(r.y, c.y);
        EXPECT_FLOAT_EQ(r.w, c.w);
        EXPECT_FLOAT_EQ(r.h, c.h);
        EXPECT_EQ(r.colour.r, c.r);
        EXPECT_EQ(r.colour.g, c.g);
        EXPECT_EQ(r.colour.b, c.b);
        EXPECT_EQ(r.colour.a, 255);
    }
}

}  // namespace

namespace {

TEST_F(InterfaceHooksTest, ModernMenuTextsThroughTheOverlayOrTheGamesPrinter) {
    struct Case {
        const char* name;
        std::string text;
        sim::MenuTextState state;
        bool byGame;
        std::string shown;
        uint8_t r, g, b, a;
    };
    // The brightest of the three channels decides between the two theme colours: 200 gives the
    // bright one, 199 the grey one. Alpha is carried over unchanged. Texts with formatting marks
    // or control bytes go to the game's printer as they are; their colour columns are not
    // compared.
    const Case cases[] = {
        {"bright text", "Options", {255, 255, 255, 255, 1.0f, true, false}, false, "Options", 245, 238, 220, 255},
        {"brightest channel at 200",
         "Options",
         {120, 200, 90, 128, 1.0f, false, false},
         false,
         "Options",
         245,
         238,
         220,
         128},
        {"grey text", "Options", {199, 150, 150, 255, 1.0f, false, true}, false, "Options", 158, 151, 135, 255},
        {"large text upper-cased",
         "Options",
         {255, 255, 255, 255, 1.5f, false, false},
         false,
         "OPTIONS",
         245,
         238,
         220,
         255},
        {"formatting marks", "~r~Hi", {255, 255, 255, 255, 1.0f, false, false}, true, "~r~Hi", 0, 0, 0, 0},
        {"a control byte", "A\tB", {255, 255, 255, 255, 1.0f, false, false}, true, "A\tB", 0, 0, 0, 0},
    };
    Start(true, false);
    sim::GameState().screenWidth = 640;
    sim::GameState().screenHeight = 448;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::GameState().menuText = c.state;
        sim::ClearDrawStream();
        // One text site stands for all of them, since the installation test shows that they share
        // an entry.
        sim::GamePrintMenuText(menu_sites::kTextCalls[0], 320, 100, c.text);
        std::vector<sim::DrawCommand> prints = sim::DrawStream(sim::DrawKind::GamePrint);
        std::vector<sim::DrawCommand> quads = sim::DrawStream(sim::DrawKind::Quad);
        if (c.byGame) {
            ASSERT_EQ(prints.size(), 1u);
            EXPECT_EQ(prints[0].text, c.shown);
            EXPECT_TRUE(quads.empty());
        } else {
            EXPECT_TRUE(prints.empty());
            ASSERT_FALSE(quads.empty());
            EXPECT_EQ(quads.back().text, c.shown);
            EXPECT_EQ(quads.back().r, c.r);
            EXPECT_EQ(quads.back().g, c.g);
            EXPECT_EQ(quads.back().b, c.b);
            EXPECT_EQ(quads.back().a, c.a);
        }
    }
    sim::ClearDrawStream();
    // An empty text reaches neither the overlay nor the game's printer.
    sim::GamePrintMenuText(menu_sites::kTextCalls[0], 320, 100, "");
    EXPECT_TRUE(sim::DrawStream(sim::DrawKind::GamePrint).empty());
    EXPECT_TRUE(sim::DrawStream(sim::DrawKind::Quad).empty());
}

}  // namespace
