/*
 * Checks how key bindings travel from the [Controls] section of an ini file into
 * controllerSettings.bindings and back, and how keys, pad states and typed letters are then read.
 * The file tests write an ini through the simulated host, load it and compare the stored key
 * codes. The input tests press simulated keys or set padControlStates directly. Bindings, pad
 * states and the typed-letter buffer live outside the functions called, so one call affects the
 * next and the order of steps inside a test matters.
 */
#include "runtime/controls.h"

#include "sim_fixture.h"
#include "runtime/host/os.h"
#include "phone/phone_state.h"
#include "plugin/startup.h"
#include "sim/sim_input.h"

namespace {

class ControlsTest : public SimTest {
protected:
    const WidePath settings_ = u"C:\\G\\settings.ini";

    // Rewrites the file with a single Phone entry and returns a copy of the binding the loader
    // stored for it.
    ControlBinding LoadPhoneValue(const std::string& value) {
        WriteHostFile(settings_, "[Controls]\r\nPhone=" + value + "\r\n");
        LoadControlBindings(settings_);
        return controllerSettings.bindings[CTRL_PHONE];
    }
};

TEST_F(ControlsTest, ParseKeyNameTable) {
    // Two results mean that there is no key. 0 stands for an unbound value (empty, blank, "-",
    // NONE) and for a hex number that is malformed or outside 1 to 0xFF; -1 stands for a name that
    // is not recognised. Function keys count up from 0x70, so F24 is 0x70 + 23 = 0x87 and F25 is
    // refused.
    const std::pair<const char*, int32_t> cases[] = {
        {"F6", 0x75},   {"f24", 0x87}, {"F25", -1}, {"F0", -1},     {"num7", 0x67},      {"NUM10", -1},
        {"0x1f", 0x1F}, {"0x100", 0},  {"0xZZ", 0}, {"0x0", 0},     {"NONE", 0},         {"none", 0},
        {"-", 0},       {"", 0},       {"   ", 0},  {"  g ", 0x47}, {"5", 0x35},         {"LALT", 0xA4},
        {"lalt", 0xA4}, {",", 0xBC},   {"+", 0xBB}, {"XYZ", -1},    {"BACKSPACE", 0x08}, {"mouse5", 0x06},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseKeyName(text), expected);
    }
}

TEST_F(ControlsTest, KeyNames) {
    EXPECT_EQ(KeyName(0), "-");
    EXPECT_EQ(KeyName(0x47), "G");
    EXPECT_EQ(KeyName(0x87), "F24");
    EXPECT_EQ(KeyName(0x63), "NUM3");
    // The minus key shares its name with "no key", and "-" parses to 0, so this text alone cannot
    // bring 0xBD back from a file.
    EXPECT_EQ(KeyName(0xBD), "-");
    EXPECT_EQ(KeyName(0x5B), "0x5B");
    EXPECT_EQ(ControlTextKey(CTRL_SAVE), "CTRL_SAVE");
    EXPECT_EQ(ControlTextKey(18), "");
}

TEST_F(ControlsTest, BindingValuesFromTheFile) {
    struct Case {
        std::string value;
        int32_t primary;
        int32_t secondary;
    };
    // Each side of the comma is resolved separately, with F6 (0x75) and P (0x50) as defaults. An
    // unrecognised name keeps the default: in "G,XYZ" the G gives 0x47 and XYZ leaves 0x50. An
    // empty or absent side unbinds that key, but a wholly empty value keeps both defaults.
    const Case cases[] = {
        {"F6", 0x75, 0},
        {",P", 0, 0x50},
        {"F6,", 0x75, 0},
        {"XYZ,P", 0x75, 0x50},
        {"G,XYZ", 0x47, 0x50},
        {"NONE,-", 0, 0},
        {"", 0x75, 0x50},
        {"F5 , num1", 0x74, 0x61},
        {"\xC3\xA7,P", 0x75, 0x50},  // a non-ASCII letter reads as "?", unrecognised
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ControlBinding binding = LoadPhoneValue(c.value);
        EXPECT_EQ(binding.primaryKey, c.primary);
        EXPECT_EQ(binding.secondaryKey, c.secondary);
    }
    // A value of 64 or more characters is cut to 63: the secondary key is lost
    // past the cut and the default stays.
    ControlBinding cut = LoadPhoneValue("G" + std::string(61, ' ') + ",P");
    EXPECT_EQ(cut.primaryKey, 0x47);
    // G, 61 spaces and the comma make exactly 63 characters, so P is dropped and the empty second
    // side reads as unbound.
    EXPECT_EQ(cut.secondaryKey, 0);
}

TEST_F(ControlsTest, WritesTheDefaultsAndEveryKeyReadsBack) {
    WriteHostFile(settings_, "");
    LoadControlBindings(settings_);
    WriteControlBindings(settings_);
    std::string file = ReadHostFile(settings_);
    for (const char* line :
         {"Focus=LALT,-\r\n", "Phone=F6,P\r\n", "PhoneSelect=ENTER,E\r\n", "PhoneBack=BACKSPACE,Q\r\n",
          "PhoneClose=ESC,-\r\n", "Vitals=TAB,-\r\n", "Save=F10,-\r\n"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(file.find(line), std::string::npos);
    }
    // The secondary key runs from 255 down to 1 while the primary runs up, so each code is tried
    // on both sides of the comma, including 0xBC and 0xBD, whose characters are the separator and
    // the unbound mark.
    for (int32_t vk = 1; vk <= 255; ++vk) {
        SCOPED_TRACE(vk);
        controllerSettings.bindings[CTRL_GREET] = ControlBinding{vk, 256 - vk};
        WriteControlBindings(settings_);
        // Clearing the binding first proves that the values compared below came from the file and
        // not from memory.
        controllerSettings.bindings[CTRL_GREET] = ControlBinding{};
        LoadControlBindings(settings_);
        EXPECT_EQ(controllerSettings.bindings[CTRL_GREET].primaryKey, vk);
        EXPECT_EQ(controllerSettings.bindings[CTRL_GREET].secondaryKey, 256 - vk);
    }
}

TEST_F(ControlsTest, EnsureAddsOnlyMissingKeys) {
    // Greet has a value and must survive, while Rob is present but empty and counts as missing, so
    // it receives its default.
    WriteHostFile(settings_, "[Controls]\r\nGreet=K,-\r\nRob=\r\n[Controller]\r\nGlyphs=1\r\n");
    EXPECT_TRUE(EnsureControlSettings(settings_));
    EXPECT_EQ(host::OsProfileGetString(u"Controls", u"Greet", u"", 64, settings_), u"K,-");
    EXPECT_EQ(host::OsProfileGetString(u"Controls", u"Rob", u"", 64, settings_), u"R,-");
    EXPECT_EQ(host::OsProfileGetString(u"Controls", u"PhoneDown", u"", 64, settings_), u"DOWN,S");
    EXPECT_EQ(host::OsProfileGetString(u"Controller", u"Enabled", u"", 64, settings_), u"1");
    EXPECT_EQ(host::OsProfileGetString(u"Controller", u"Glyphs", u"", 64, settings_), u"1");
    sim::MakeReadOnly(settings_);
    EXPECT_TRUE(EnsureControlSettings(settings_));  // nothing missing, nothing written
    WriteHostFile(u"C:\\G\\other.ini", "");
    sim::MakeReadOnly(u"C:\\G\\other.ini");
    // An empty file lacks the bindings, so a write is needed and its failure is returned.
    EXPECT_FALSE(EnsureControlSettings(u"C:\\G\\other.ini"));
}

TEST_F(ControlsTest, StartupReportsBindingsThatCouldNotBeWritten) {
    sim::InstallResources(sim::StateFolder());
    WidePath file = PathJoin(sim::StateFolder(), u"settings.ini");
    WriteHostFile(file, "[Interface]\r\nLanguage=en\r\n");
    // The file has no [Controls] section and can no longer be changed, so startup has to run on
    // the default bindings in memory.
    sim::MakeReadOnly(file);
    sim::StartStockPlugin();
    EXPECT_TRUE(LogHas("SETTINGS could not write missing control bindings; existing bindings remain active."));
    EXPECT_EQ(pluginDisabled, 0);
    EXPECT_EQ(controllerSettings.bindings[CTRL_PHONE].primaryKey, 0x75);
}

TEST_F(ControlsTest, HeldAndPressedOnceFromEitherKeyOrThePad) {
    LoadControlBindings(u"C:\\missing.ini");
    uint8_t latch = 0;
    EXPECT_FALSE(ControlPressedOnce(CTRL_PHONE, latch));
    sim::SetKeyDown(0x50, true);  // P, the secondary key
    EXPECT_TRUE(IsControlHeld(CTRL_PHONE));
    EXPECT_TRUE(ControlPressedOnce(CTRL_PHONE, latch));
    sim::SetKeyDown(0x75, true);  // F6 as well, still the same press
    EXPECT_FALSE(ControlPressedOnce(CTRL_PHONE, latch));
    sim::ReleaseAllKeys();
    // This call sees nothing held and resets the latch; without it the pad press below would count
    // as part of the same hold.
    EXPECT_FALSE(ControlPressedOnce(CTRL_PHONE, latch));
    padControlStates[CTRL_PHONE] = 1;
    EXPECT_TRUE(ControlPressedOnce(CTRL_PHONE, latch));
    EXPECT_FALSE(ControlPressedOnce(CTRL_PHONE, latch));
    EXPECT_FALSE(IsControlHeld(18));
    EXPECT_FALSE(IsControlHeld(-1));
}

TEST_F(ControlsTest, ClearingPadStatesRedrawsOnlyWhenThePadWasInUse) {
    padControlStates[CTRL_GREET] = 1;
    ClearControlStates();
    EXPECT_EQ(padControlStates[CTRL_GREET], 0);
    EXPECT_EQ(phoneRedraw, 0);
    gamepadInUse = 1;
    padEdgeState.suppressed = 5;
    ClearControlStates();
    EXPECT_EQ(phoneRedraw, 1);
    EXPECT_EQ(gamepadInUse, 0);
    EXPECT_EQ(padEdgeState.suppressed, 0u);
}

TEST_F(ControlsTest, ScanFindsTheLowestNewKeyAndSkipsGenericModifiers) {
    std::array<uint8_t, 256> previous{};
    EXPECT_EQ(ScanNewKeyPress(previous), 0);
    sim::SetKeyDown(0x10, true);  // generic Shift
    sim::SetKeyDown(0x5A, true);
    sim::SetKeyDown(0x41, true);
    EXPECT_EQ(ScanNewKeyPress(previous), 0x41);
    // The first scan recorded the whole keyboard, not just the key it returned, so 0x5A is never
    // reported later.
    EXPECT_EQ(ScanNewKeyPress(previous), 0);  // both already down before
    sim::SetKeyDown(0x41, false);
    // Records the release; otherwise the next press of 0x41 would look like a key still held.
    ScanNewKeyPress(previous);
    sim::SetKeyDown(0x41, true);
    EXPECT_EQ(ScanNewKeyPress(previous), 0x41);
}

TEST_F(ControlsTest, TypedHonorCode) {
    // Returns the result for the last letter only. The matcher keeps its buffer between calls, so
    // the start times must keep rising from one call to the next.
    auto type = [](const std::string& letters, uint32_t start, uint32_t step) {
        bool matched = false;
        uint32_t now = start;
        for (char c : letters) {
            matched = MatchTypedCheat(c, now);
            now += step;
        }
        return matched;
    };
    EXPECT_TRUE(type("QUILLBATONWISP", 1000, 100));
    EXPECT_TRUE(type("xxquiquillbatonwisp", 100000, 100));  // restarts at the longest fitting suffix
    EXPECT_FALSE(type("quillbaton", 200000, 100));
    EXPECT_FALSE(type("wisp", 200000 + 1000 + 15001, 100));  // a pause over 15 s forgets the start
    EXPECT_FALSE(type("quillbat1onwisp", 300000, 100));      // a digit clears the buffer
    EXPECT_FALSE(type("quillbat onwisp", 400000, 100));
    // The limit applies to each gap between letters, not to the whole word, which takes 13 x 15 =
    // 195 seconds here.
    EXPECT_TRUE(type("quillbatonwisp", 500000, 15000));  // exactly 15 s apart still counts
}

TEST_F(ControlsTest, KeyWordsBecomePadLabels) {
    EXPECT_EQ(LocalizeKeyWordsForPad("ENTER: sec / ESC: kapat"), "ENTER: sec / ESC: kapat");
    gamepadInUse = 1;
    padGlyphStyle = 1;
    EXPECT_EQ(LocalizeKeyWordsForPad("ENTER: sec / ESC: kapat / BACKSPACE"),
              "\xC3\x97: sec / \xE2\x96\xB3: kapat / \xE2\x97\x8B");
    padGlyphStyle = 0;
    // Key words are replaced wherever they occur, even inside a longer run of letters.
    EXPECT_EQ(LocalizeKeyWordsForPad("ENTERENTER ESC"), "AA Y");
}

TEST_F(ControlsTest, BindingTextForTheControlsPage) {
    LoadControlBindings(u"C:\\missing.ini");
    EXPECT_EQ(ControlBindingText(CTRL_PHONE), "F6 / P");
    EXPECT_EQ(ControlBindingText(CTRL_FOCUS), "LALT");
    EXPECT_EQ(ControlBindingText(99), "");
}

}  // namespace
