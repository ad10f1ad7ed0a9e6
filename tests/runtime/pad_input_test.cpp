// Gamepad input: the pad's words to control states and hidden buttons, the
// pad plug-in's lookup and version check, and the hook at work in the game's
// pad update.
#include "runtime/pad_input.h"

#include "sim_fixture.h"
#include "runtime/controls.h"
#include "world/profiles.h"
#include "phone/phone_state.h"
#include "plugin/startup.h"

namespace {

constexpr int16_t kDown = 255;

// Pad words with the listed words pressed.
host::PadWords Held(std::initializer_list<int> words, int16_t value = kDown) {
    host::PadWords out{};
    for (int w : words) out[static_cast<size_t>(w)] = value;
    return out;
}

// Collects control numbers in ascending order. The tests compare whole vectors, so an expected
// list must follow that order too, with Focus before Greet.
std::vector<int> StatesOn(const PadMapping& m) {
    std::vector<int> on;
    for (int c = 0; c < CTRL_COUNT; ++c) {
        if (m.states[static_cast<size_t>(c)] != 0) on.push_back(c);
    }
    return on;
}

// Bit n of hideMask stands for pad word n, so 0x110 hides words 4 and 8. The sticks, words 0 and
// 1, are not in the phone mask; zeroFirstWords deals with them.
struct MapCase {
    const char* name;
    std::initializer_list<int> words;
    bool phoneOpen;
    bool stationary;
    std::vector<int> states;
    uint32_t hideMask;
    uint8_t zeroFirstWords;
};

TEST(MapPadButtonsTest, OneFrameAfterAnIdleFrame) {
    // 0x3C850 is words 4, 6, 11 and 14 to 17: L1+R1 while stationary hides the whole Focus set,
    // whichever second button is down. Up, word 8, is outside it, so L1+R1+up gives no Phone and
    // the game still gets up. 0xFEFF0 is words 4 to 11 and 13 to 19, which leaves word 12 to the
    // game. L1+up and L1+down pass stationary as false, since they work while moving.
    const MapCase cases[] = {
        {"L1+R1 on foot: Focus", {4, 6}, false, true, {CTRL_FOCUS}, 0x3C850, 0},
        {"L1+R1+cross: Greet", {4, 6, 16}, false, true, {CTRL_FOCUS, CTRL_GREET}, 0x3C850, 0},
        {"L1+R1+circle: Provoke", {4, 6, 17}, false, true, {CTRL_FOCUS, CTRL_PROVOKE}, 0x3C850, 0},
        {"L1+R1+square: Defuse", {4, 6, 14}, false, true, {CTRL_FOCUS, CTRL_DEFUSE}, 0x3C850, 0},
        {"L1+R1+triangle: Rob", {4, 6, 15}, false, true, {CTRL_FOCUS, CTRL_ROB}, 0x3C850, 0},
        {"L1+R1+right: Repair", {4, 6, 11}, false, true, {CTRL_FOCUS, CTRL_REPAIR}, 0x3C850, 0},
        {"L1+R1 moving: nothing", {4, 6, 16}, false, false, {}, 0, 0},
        {"L1+R1+up: no Phone", {4, 6, 8}, false, true, {CTRL_FOCUS}, 0x3C850, 0},
        {"L1+up: Phone", {4, 8}, false, false, {CTRL_PHONE}, 0x110, 0},
        {"L1+down: Vitals", {4, 9}, false, false, {CTRL_VITALS}, 0x210, 0},
        {"cross alone", {16}, false, true, {}, 0, 0},
        {"phone open, nothing", {}, true, true, {}, 0xFEFF0, 1},
        {"phone open, up", {8}, true, false, {CTRL_PHONE_UP}, 0xFEFF0, 1},
        {"phone open, down", {9}, true, false, {CTRL_PHONE_DOWN}, 0xFEFF0, 1},
        {"phone open, left", {10}, true, false, {CTRL_PHONE_LEFT}, 0xFEFF0, 1},
        {"phone open, right", {11}, true, false, {CTRL_PHONE_RIGHT}, 0xFEFF0, 1},
        {"phone open, cross", {16}, true, false, {CTRL_PHONE_SELECT}, 0xFEFF0, 1},
        {"phone open, circle", {17}, true, false, {CTRL_PHONE_BACK}, 0xFEFF0, 1},
        {"phone open, triangle", {15}, true, false, {CTRL_PHONE_CLOSE}, 0xFEFF0, 1},
        {"phone open, L1+R1", {4, 6}, true, true, {}, 0xFEFF0, 1},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        PadEdgeState edge;
        // The idle frame gives the edge state its baseline. Without it the next call would be the
        // first one, and buttons already down on a first frame do nothing until released.
        MapPadButtons(edge, host::PadWords{}, true, true, true, c.phoneOpen, c.stationary);
        PadMapping m = MapPadButtons(edge, Held(c.words), true, true, true, c.phoneOpen, c.stationary);
        EXPECT_EQ(StatesOn(m), c.states);
        EXPECT_EQ(m.hideMask, c.hideMask);
        EXPECT_EQ(m.zeroFirstWords, c.zeroFirstWords);
    }
}

TEST(MapPadButtonsTest, PressedMeansAboveThirty) {
    PadEdgeState edge;
    MapPadButtons(edge, host::PadWords{}, true, true, true, false, true);
    // At 30 the words count as released, so this call also serves as the idle frame for the next
    // one, where 31 is a fresh press.
    EXPECT_TRUE(StatesOn(MapPadButtons(edge, Held({4, 8}, 30), true, true, true, false, true)).empty());
    EXPECT_EQ(StatesOn(MapPadButtons(edge, Held({4, 8}, 31), true, true, true, false, true)),
              std::vector<int>{CTRL_PHONE});
}

struct Step {
    const char* name;
    std::initializer_list<int> words;
    bool phoneOpen;
    bool stationary;
    bool inUse;
    std::vector<int> states;
    uint32_t hideMask;
};

// One edge state runs through all steps, so each result depends on the rows before it. Build the
// steps inside the call: words only points at its list, which lives until the end of that full
// expression, so a vector stored in a variable first would hold dangling lists.
void RunSteps(const std::vector<Step>& steps) {
    PadEdgeState edge;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        PadMapping m = MapPadButtons(edge, Held(s.words), true, s.inUse, true, s.phoneOpen, s.stationary);
        EXPECT_EQ(StatesOn(m), s.states);
        EXPECT_EQ(m.hideMask, s.hideMask);
    }
}

TEST(MapPadButtonsTest, HeldButtonsWaitForRelease) {
    // Buttons held since the first frame do nothing until a frame without them has passed. The
    // same wait applies when the phone opens or closes: the up that opened it does not move the
    // cursor, and the triangle that closed it stays hidden as 0x8000, bit 15, so the game does not
    // see the leftover press.
    RunSteps({
        {"first frame already holds L1+up", {4, 8}, false, true, true, {}, 0},
        {"still held", {4, 8}, false, true, true, {}, 0},
        {"released", {}, false, true, true, {}, 0},
        {"pressed again: Phone", {4, 8}, false, true, true, {CTRL_PHONE}, 0x110},
        {"phone opened, up still held: no cursor", {4, 8}, true, true, true, {}, 0xFEFF0},
        {"released", {}, true, true, true, {}, 0xFEFF0},
        {"up again moves the cursor", {8}, true, true, true, {CTRL_PHONE_UP}, 0xFEFF0},
        {"triangle closes", {15}, true, true, true, {CTRL_PHONE_CLOSE}, 0xFEFF0},
        {"phone closed, triangle still held: hidden", {15}, false, true, true, {}, 0x8000},
        {"released", {}, false, true, true, {}, 0},
    });
}

TEST(MapPadButtonsTest, ComboButtonsStayHiddenWhenTheCarStartsMoving) {
    // On moving off, the mask shrinks from the full set to the words still held: 0x10050 is bits
    // 4, 6 and 16. Releasing cross takes bit 16 away and leaves 0x50.
    RunSteps({
        {"idle", {}, false, true, true, {}, 0},
        {"L1+R1+cross standing", {4, 6, 16}, false, true, true, {CTRL_FOCUS, CTRL_GREET}, 0x3C850},
        // Words 4, 6 and 16 were pressed while hidden: they stay hidden.
        {"moving, still held", {4, 6, 16}, false, false, true, {}, 0x10050},
        {"cross released", {4, 6}, false, false, true, {}, 0x50},
        {"all released", {}, false, false, true, {}, 0},
    });
}

TEST(MapPadButtonsTest, PadNotTheActiveInputActsOnNothing) {
    // A press made while the keyboard is in use is neither acted on nor hidden, and it is not
    // saved up: taking up the pad with L1+up still down opens nothing until both are released and
    // pressed again.
    RunSteps({
        {"idle", {}, false, true, true, {}, 0},
        {"keyboard in use, L1+up", {4, 8}, false, true, false, {}, 0},
        {"pad taken up with L1+up held", {4, 8}, false, true, true, {}, 0},
        {"released and pressed", {}, false, true, true, {}, 0},
        {"L1+up", {4, 8}, false, true, true, {CTRL_PHONE}, 0x110},
    });
}

TEST(MapPadButtonsTest, NotConnectedOrInactiveResetsTheEdgeState) {
    for (bool connected : {false, true}) {
        SCOPED_TRACE(connected ? "inactive" : "not connected");
        // The values start nonzero, so the zeros checked below can only come from the reset.
        PadEdgeState edge{1, 1, 0x110, 0x8000};
        // The fifth argument is the opposite of connected, so each pass has exactly one reason for
        // the reset: first no connection, then a connected but inactive pad.
        PadMapping m = MapPadButtons(edge, Held({4, 8}), connected, true, !connected ? true : false, false, true);
        EXPECT_TRUE(StatesOn(m).empty());
        EXPECT_EQ(m.hideMask, 0u);
        EXPECT_EQ(edge.initialised, 0);
        EXPECT_EQ(edge.lastPhoneOpen, 0);
        EXPECT_EQ(edge.suppressed, 0u);
        EXPECT_EQ(edge.stickyHidden, 0u);
    }
}

class PadHookTest : public SimTest {
protected:
    // A new process over a folder of its own, for one case of a table.
    void FreshProcess() { sim::StartProcess(root_ / std::to_string(++processes_)); }
    int processes_ = 0;

    // The two frames make the world active and let the pad be seen with nothing held, so a press
    // set afterwards counts as new. ASSERT_EQ returns only from this helper; the calling test runs
    // on after a failure here.
    void StartWithPad() {
        sim::LoadPadPluginModule(u"GInputSA.asi", true, true);
        sim::StartStockPlugin();
        sim::RunFrames(2);
        ASSERT_EQ(worldActive, 1);
    }
};

TEST_F(PadHookTest, VersionsAcceptedAndRefused) {
    struct Case {
        uint32_t version;
        const char* line;  // nullptr: refused without a line
    };
    // The upper 16 bits must be 1. 0x10000 and 0x1FFFF are the lowest and highest accepted
    // versions, and 0xFFFF and 0x20000 are their refused neighbours.
    const Case cases[] = {{0x10000, "INPUT GInput API connected; version=65536"},
                          {0x1FFFF, "INPUT GInput API connected; version=131071"},
                          {0x20000, nullptr},
                          {0xFFFF, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        FreshProcess();
        sim::LoadPadPluginModule(u"GInputSA.asi", true, false);
        sim::OsState().padPlugin.version = c.version;
        sim::StartStockPlugin();
        sim::RunFrames(3);
        std::vector<std::string> texts = sim::MainLogTexts();
        // Counts by prefix, whatever the version, so a repeated line or one for a refused version
        // is noticed.
        size_t lines = static_cast<size_t>(std::count_if(texts.begin(), texts.end(), [](const std::string& t) {
            return t.rfind("INPUT GInput API connected", 0) == 0;
        }));
        if (c.line != nullptr) {
            EXPECT_TRUE(LogHas(c.line));
            EXPECT_EQ(lines, 1u);
            EXPECT_EQ(sim::OsState().padPlugin.exportCalls, 1u);  // bound once, kept
        } else {
            EXPECT_EQ(lines, 0u);
            EXPECT_EQ(sim::OsState().padPlugin.exportCalls, 1u);  // the next try is 2000 ms away
            sim::RunFrames(125);                                  // 2000 ms later
            EXPECT_EQ(sim::OsState().padPlugin.exportCalls, 2u);
        }
    }
}

TEST_F(PadHookTest, LookupFindsThePluginByNameAndNeverCallsAnUnknownExport) {
    struct Case {
        const char16_t* name;
        bool named;
        bool ordinal;
        bool bound;
    };
    // The name is compared without regard to case and with .asi, .dll or no extension, but it must
    // match in full, so GInputSA2 is refused. Either the named export or the ordinal is enough;
    // with neither, nothing is called.
    const Case cases[] = {
        {u"GInputSA.asi", true, false, true},   {u"GInputSA.asi", false, true, true},
        {u"ginputsa.dll", true, false, true},   {u"GINPUTSA", false, true, true},
        {u"GInputSA.asi", false, false, false}, {u"GInputSA2.asi", true, true, false},
        {u"Other.asi", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        FreshProcess();
        sim::LoadPadPluginModule(c.name, c.named, c.ordinal);
        sim::StartStockPlugin();
        sim::RunFrames(3);
        EXPECT_EQ(LogHas("INPUT GInput API connected; version=65536"), c.bound);
        EXPECT_EQ(sim::OsState().padPlugin.exportCalls, c.bound ? 1u : 0u);
        EXPECT_EQ(sim::OsState().foreignExportCalls, 0u);
    }
}

TEST_F(PadHookTest, FailedPinLeavesTheKeyboardAndRetries) {
    sim::LoadPadPluginModule(u"GInputSA.asi", true, false);
    sim::OsState().padPlugin.pinFails = true;
    // L1+up is held from the start, so a hook that acted without a successful pin would show by
    // hiding word 4.
    sim::GameState().padHeld = Held({4, 8});
    sim::StartStockPlugin();
    sim::RunFrames(3);
    EXPECT_FALSE(LogHas("INPUT GInput API connected; version=65536"));
    EXPECT_EQ(gamepadInUse, 0);
    EXPECT_EQ(sim::GameState().padWords[4], kDown);  // nothing hidden
    sim::OsState().padPlugin.pinFails = false;
    sim::RunFrames(125);
    EXPECT_TRUE(LogHas("INPUT GInput API connected; version=65536"));
}

TEST_F(PadHookTest, LOneAndUpOpenThePhoneAndTheGameNeverSeesThem) {
    StartWithPad();
    EXPECT_EQ(gamepadInUse, 1);
    sim::GameState().padHeld = Held({0, 1, 4, 8, 12});
    sim::RunFrames(1);
    EXPECT_EQ(phoneOpen, 1);
    EXPECT_EQ(sim::GameState().padWords[4], 0);
    EXPECT_EQ(sim::GameState().padWords[8], 0);
    EXPECT_EQ(sim::GameState().padWords[0], kDown);  // the sticks still reach the game
    // The frame before was mapped while the phone was still closed, so it hid only words 4 and 8.
    // This is the first one mapped with the phone open.
    sim::RunFrames(1);
    // With the phone open the sticks and every button but word 12 read as released.
    EXPECT_EQ(sim::GameState().padWords[0], 0);
    EXPECT_EQ(sim::GameState().padWords[1], 0);
    EXPECT_EQ(sim::GameState().padWords[4], 0);
    EXPECT_EQ(sim::GameState().padWords[12], kDown);
}

TEST_F(PadHookTest, PauseStoryAndDisabledSettingClearThePad) {
    StartWithPad();
    sim::GameState().padHeld = Held({4, 6});
    sim::RunFrames(2);
    ASSERT_EQ(padControlStates[CTRL_FOCUS], 1);
    ASSERT_EQ(sim::GameState().padWords[4], 0);

    sim::GameState().paused = true;
    sim::RunFrames(1);
    EXPECT_EQ(padControlStates[CTRL_FOCUS], 0);
    EXPECT_EQ(gamepadInUse, 0);
    EXPECT_EQ(sim::GameState().padWords[4], kDown);  // the game's menu gets its pad
    sim::GameState().paused = false;
    sim::RunFrames(1);
    EXPECT_EQ(padControlStates[CTRL_FOCUS], 0);  // still held from before the pause: waits

    sim::GameState().missionFlag = true;
    sim::RunFrames(1);
    EXPECT_EQ(gamepadInUse, 0);
    EXPECT_EQ(sim::GameState().padWords[6], kDown);
}

TEST_F(PadHookTest, GlyphStyleFromThePadOrTheSetting) {
    struct Case {
        int32_t glyphs;
        bool playStationPad;
        uint8_t style;
        uint8_t redraw;  // the style changed from the automatic one of the start
    };
    // -1 follows the pad, while 0 and 1 force that style. In the third case the pad starts with
    // style 1 and the setting turns it to 0, hence the redraw.
    const Case cases[] = {{-1, true, 1, 0}, {-1, false, 0, 0}, {0, true, 0, 1}, {1, false, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glyphs);
        FreshProcess();
        // Set before the start, which picks the automatic style. The setting is changed only
        // afterwards, so any style change falls in the one frame checked.
        sim::OsState().padPlugin.playStation = c.playStationPad;
        StartWithPad();
        controllerSettings.glyphs = c.glyphs;
        phoneRedraw = 0;
        sim::RunFrames(1);
        EXPECT_EQ(padGlyphStyle, c.style);
        EXPECT_EQ(phoneRedraw, c.redraw);
    }
}

}  // namespace
