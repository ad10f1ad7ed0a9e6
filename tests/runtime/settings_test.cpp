/*
 * Checks how the plug-in finds its folders, seeds settings.ini, turns its text into start-up
 * values and writes a changed language back. The folder and seeding tests call the path functions
 * directly on files of the simulated drive. The others run a whole start-up and then compare the
 * globals it filled, such as startupSettings and languageIndex, or the log. Those globals belong
 * to the simulated process, so the tables that need several starts begin a new process in a new
 * folder for each row.
 */
#include "runtime/settings.h"

#include "sim_fixture.h"
#include "runtime/controls.h"
#include "runtime/host/os.h"
#include "runtime/text_encoding.h"
#include "phone/phone_state.h"
#include "street/side_events.h"
#include "plugin/startup.h"
#include "sim/sim_input.h"

namespace {

class SettingsTest : public SimTest {
protected:
    // Starts the plug-in with a settings.ini of the given text in the state folder.
    void StartWithSettings(const std::string& ini) {
        // The resources go in first, so that whatever the install puts in the folder, the given
        // text is what start-up finds as settings.ini.
        sim::InstallResources(sim::StateFolder());
        WriteHostFile(PathJoin(sim::StateFolder(), u"settings.ini"), ini);
        sim::LoadAsiModule();
        sim::CallInitializeAsi();
        // ASSERT leaves this helper and not the calling test, which runs on with the failure
        // recorded.
        ASSERT_EQ(pluginDisabled, 0);
    }
};

TEST_F(SettingsTest, ResourcesFolderByModulePlace) {
    const std::u16string game = u"C:\\G\\gta_sa.exe";
    struct Case {
        const char16_t* module;
        bool languagesBesideModule;
        const char16_t* resources;
    };
    // A .cleo module in cleo\cleo_plugins takes its resources from the game root's Mirevale
    // folder, while an .asi in that same folder uses a Mirevale folder beside itself. A
    // languages.tsv beside the module makes the module's own folder the resources folder, except
    // in the game root, where the second row still gives C:\G\Mirevale. Letter case in the module
    // path makes no difference.
    const Case cases[] = {
        {u"C:\\G\\Mirevale.asi", false, u"C:\\G\\Mirevale"},
        {u"C:\\g\\MIREVALE.ASI", true, u"C:\\G\\Mirevale"},
        {u"C:\\G\\cleo\\cleo_plugins\\Mirevale.cleo", false, u"C:\\G\\Mirevale"},
        {u"C:\\G\\CLEO\\Cleo_Plugins\\Mirevale.CLEO", false, u"C:\\G\\Mirevale"},
        {u"C:\\G\\cleo\\cleo_plugins\\Mirevale.asi", false, u"C:\\G\\cleo\\cleo_plugins\\Mirevale"},
        {u"C:\\G\\scripts\\Mirevale.asi", true, u"C:\\G\\scripts"},
        {u"C:\\G\\scripts\\Mirevale.asi", false, u"C:\\G\\scripts\\Mirevale"},
        {u"C:\\G\\modloader\\Mirevale\\Mirevale.asi", true, u"C:\\G\\modloader\\Mirevale"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.module));
        // The two scripts rows share one module path, and the languages.tsv written for the first
        // of them must be gone for the second, hence a new root folder per row.
        sim::StartProcess(root_ / std::to_string(n++));
        if (c.languagesBesideModule) WriteHostFile(PathJoin(PathParent(c.module), u"languages.tsv"), "x\n");
        PluginPaths paths = ResolvePluginPaths(game, c.module);
        EXPECT_EQ(paths.gameRoot, u"C:\\G");
        // The state folder hangs on the game root alone: it is the same for each row, wherever the
        // module lies.
        EXPECT_EQ(paths.stateDirectory, u"C:\\G\\Mirevale");
        EXPECT_EQ(paths.resourcesDirectory, c.resources);
    }
}

TEST_F(SettingsTest, SeedingCopiesTheTemplateOnce) {
    // The order is game root, resources folder, state folder.
    PluginPaths paths{u"C:\\G", u"C:\\G\\res", u"C:\\G\\Mirevale"};
    WriteHostFile(u"C:\\G\\res\\settings.example.ini", "[World]\r\nSideEvents=0\r\n");
    WriteHostFile(u"C:\\G\\res\\settings.ini", "[World]\r\nSideEvents=1\r\n");
    // WriteHostFile creates the parent folders, so this empty file is there to make the state
    // folder exist before seeding.
    WriteHostFile(u"C:\\G\\Mirevale\\keep.txt", "");
    EXPECT_TRUE(SeedSettingsFile(paths));
    // The two sources differ in SideEvents so that the copy tells where it came from: 0 means the
    // template, which wins over the settings.ini beside it.
    EXPECT_EQ(ReadHostFile(u"C:\\G\\Mirevale\\settings.ini"), "[World]\r\nSideEvents=0\r\n");
    EXPECT_FALSE(SeedSettingsFile(paths));  // the target exists now
    // A shipped settings.ini beside the resources is the active file.
    EXPECT_EQ(ActiveSettingsPath(paths), u"C:\\G\\res\\settings.ini");
}

TEST_F(SettingsTest, SeedingFallsBackToAShippedSettingsFileAndToNothing) {
    PluginPaths paths{u"C:\\G", u"C:\\G\\res", u"C:\\G\\Mirevale"};
    WriteHostFile(u"C:\\G\\Mirevale\\keep.txt", "");
    EXPECT_FALSE(SeedSettingsFile(paths));
    EXPECT_FALSE(HostFileExists(u"C:\\G\\Mirevale\\settings.ini"));
    // With no settings file in either folder the path in the state folder is still returned, so a
    // caller can get the name of a file that does not exist yet.
    EXPECT_EQ(ActiveSettingsPath(paths), u"C:\\G\\Mirevale\\settings.ini");
    WriteHostFile(u"C:\\G\\res\\settings.ini", "[Interface]\r\nLanguage=en\r\n");
    // The earlier failed attempt is not remembered: as soon as a source exists, the same call
    // succeeds.
    EXPECT_TRUE(SeedSettingsFile(paths));
    EXPECT_EQ(ReadHostFile(u"C:\\G\\Mirevale\\settings.ini"), "[Interface]\r\nLanguage=en\r\n");
}

TEST_F(SettingsTest, WithoutAnySettingsTheMinimalFileIsWritten) {
    // Only the catalog: no template, no settings file.
    sim::InstallResources(sim::StateFolder());
    std::filesystem::remove(sim::HostPathOnDisk(PathJoin(sim::StateFolder(), u"settings.example.ini")));
    sim::LoadAsiModule();
    sim::CallInitializeAsi();
    ASSERT_EQ(pluginDisabled, 0);
    std::string written = ReadHostFile(PathJoin(sim::StateFolder(), u"settings.ini"));
    // The comparison is byte for byte, CRLF line ends and the comment line included, so a change
    // to the built-in text has to be made here too.
    const std::string minimal =
        "[World]\r\nAutoRestore=1\r\n; Set 0 to disable natural returns. F9 still allows a manual reunion.\r\n"
        "\r\n[Interface]\r\nScalePercent=100\r\nAutoCloseSeconds=0\r\n";
    // The missing control keys are added after it.
    EXPECT_EQ(written.substr(0, minimal.size()), minimal);
    EXPECT_EQ(startupSettings.scalePercent, 100u);
    EXPECT_FLOAT_EQ(uiScale, 1.0f);
}

TEST_F(SettingsTest, StartupValuesAndTheirClamps) {
    struct Case {
        const char* ini;
        uint32_t scale;
        uint32_t autoClose;
        int language;
    };
    // The scale is held to 75..125 and defaults to 100; the auto-close time stops at 120 and keeps
    // 0. Negative numbers end at the upper limit, as they do when read as unsigned: -5 becomes
    // 4294967291 and is cut to 125. Language codes are case-sensitive, so zh gives 4 but ZH falls
    // back to 0, as the unknown de does.
    const Case cases[] = {
        {"[Interface]\nScalePercent=300\n", 125, 0, 0},
        {"[Interface]\nScalePercent=-5\n", 125, 0, 0},
        {"[Interface]\nScalePercent=10\n", 75, 0, 0},
        {"[Interface]\nScalePercent=90\nAutoCloseSeconds=-1\n", 90, 120, 0},
        {"[Interface]\nAutoCloseSeconds=30\nLanguage=ru\n", 100, 30, 1},
        {"[Interface]\nAutoCloseSeconds=500\nLanguage=es\n", 100, 120, 2},
        {"[Interface]\nLanguage=en\n", 100, 0, 3},
        {"[Interface]\nLanguage=ZH\n", 100, 0, 0},
        {"[Interface]\nLanguage=zh\n", 100, 0, 4},
        {"[Interface]\nLanguage=zh-CN\n", 100, 0, 4},
        {"[Interface]\nLanguage=ja\n", 100, 0, 5},
        {"[Interface]\nLanguage=de\n", 100, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        sim::StartProcess(root_ / std::to_string(n++));
        StartWithSettings(c.ini);
        EXPECT_EQ(startupSettings.scalePercent, c.scale);
        // The drawing scale is the clamped percentage and not the text of the file: 300 is cut to
        // 125 and gives 1.25.
        EXPECT_FLOAT_EQ(uiScale, static_cast<float>(c.scale) / 100.0f);
        EXPECT_EQ(startupSettings.autoCloseSeconds, c.autoClose);
        EXPECT_EQ(languageIndex, c.language);
    }
}

// The shipped template: every key with its default, each documented above
// its line, and nothing for start-up to add to the copy it seeds.
TEST_F(SettingsTest, TheShippedTemplateHoldsEveryKeyWithItsDocumentedDefault) {
    sim::InstallResources(sim::StateFolder());
    const std::string shipped = ReadHostFile(PathJoin(sim::StateFolder(), u"settings.example.ini"));
    // Without a settings.ini start-up has to seed one from the template, which is the path under
    // test. The remove call does not mind if the file is not there.
    std::filesystem::remove(sim::HostPathOnDisk(PathJoin(sim::StateFolder(), u"settings.ini")));
    sim::LoadAsiModule();
    sim::CallInitializeAsi();
    ASSERT_EQ(pluginDisabled, 0);
    // Seeded as it is: no control or controller key was missing.
    EXPECT_EQ(ReadHostFile(PathJoin(sim::StateFolder(), u"settings.ini")), shipped);

    struct Key {
        const char* section;
        const char* key;
        const char* value;
    };
    // Rows stand in the order of the file and are compared by index, so a key added to the
    // template needs its row at the same place here.
    const Key keys[] = {
        {"World", "AutoRestore", "1"},
        {"World", "CombatAI", "1"},
        {"World", "BatteryEvents", "1"},
        {"World", "SideEvents", "1"},
        {"World", "GangTalk", "1"},
        {"World", "PersonalStories", "1"},
        {"World", "StreetAwareness", "1"},
        {"World", "CommunityLife", "1"},
        {"World", "FirstEventSeconds", "45"},
        {"Interface", "ScalePercent", "100"},
        {"Interface", "AutoCloseSeconds", "0"},
        {"Interface", "Language", "tr"},
        {"Interface", "ModernMenu", "0"},
        {"Interface", "MenuLanguageRow", "0"},
        {"Interface", "ModTalkOverNative", "1"},
        {"Controller", "Enabled", "1"},
        {"Controller", "Glyphs", "-1"},
        {"Controls", "Focus", "LALT,-"},
        {"Controls", "Greet", "G,-"},
        {"Controls", "Provoke", "H,-"},
        {"Controls", "Defuse", "J,-"},
        {"Controls", "Rob", "R,-"},
        {"Controls", "Repair", "E,-"},
        {"Controls", "Phone", "F6,P"},
        {"Controls", "PhoneUp", "UP,W"},
        {"Controls", "PhoneDown", "DOWN,S"},
        {"Controls", "PhoneLeft", "LEFT,A"},
        {"Controls", "PhoneRight", "RIGHT,D"},
        {"Controls", "PhoneSelect", "ENTER,E"},
        {"Controls", "PhoneBack", "BACKSPACE,Q"},
        {"Controls", "PhoneClose", "ESC,-"},
        {"Controls", "Vitals", "TAB,-"},
        {"Controls", "Contacts", "F7,-"},
        {"Controls", "Meetings", "F8,-"},
        {"Controls", "Save", "F10,-"},
        {"Audio", "Enabled", "1"},
        {"Audio", "VoicePercent", "45"},
        {"Audio", "HonorPercent", "10"},
        {"Audio", "NpcVoicePercent", "30"},
        {"Development", "EnableReunion", "0"},
    };
    // The file's key lines in order, each with the comment lines above it.
    struct Line {
        std::string section, key, value, comment;
    };
    std::vector<Line> lines;
    std::string section;
    std::string comment;
    size_t pos = 0;
    while (pos < shipped.size()) {
        size_t end = shipped.find('\n', pos);
        if (end == std::string::npos) end = shipped.size();
        std::string line = shipped.substr(pos, end - pos);
        // For a last line without a line feed, end is the text's size, so pos passes it and the
        // loop stops.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A blank line does not clear the gathered comment, so a comment set off by one still
        // counts for the key below.
        if (line.empty()) continue;
        if (line[0] == ';') {
            comment += line + "\n";
        } else if (line[0] == '[') {
            // For "[World]" the bracket is found at 6, which leaves the five characters after the
            // opening one.
            section = line.substr(1, line.find(']') - 1);
            // Text above a section header describes the section and must not pass for the comment
            // of its first key.
            comment.clear();
        } else {
            size_t eq = line.find('=');
            ASSERT_NE(eq, std::string::npos) << line;
            lines.push_back({section, line.substr(0, eq), line.substr(eq + 1), comment});
            // Each key needs a comment of its own: a second key right under the first would be
            // left with an empty one and fail below.
            comment.clear();
        }
    }
    // This has to stop the test on a mismatch, since the loop uses the index of lines to read
    // keys.
    ASSERT_EQ(lines.size(), std::size(keys));
    for (size_t i = 0; i < lines.size(); ++i) {
        const Key& k = keys[i];
        SCOPED_TRACE(std::string(k.section) + " " + k.key);
        EXPECT_EQ(lines[i].section, k.section);
        EXPECT_EQ(lines[i].key, k.key);
        EXPECT_EQ(lines[i].value, k.value);
        EXPECT_FALSE(lines[i].comment.empty());
        // Key bindings need a comment but not their default in it; elsewhere the comment must say
        // it, as in "Default 45" for FirstEventSeconds.
        if (lines[i].section != "Controls") {
            EXPECT_NE(lines[i].comment.find("Default " + std::string(k.value)), std::string::npos) << lines[i].comment;
        }
    }
    // The key names [Controls] accepts are listed.
    for (const char* name : {"F1..F24", "NUM0..NUM9", "LALT", "CAPSLOCK", "MOUSE5", "0x01..0xFF", "NONE"}) {
        EXPECT_NE(shipped.find(name), std::string::npos) << name;
    }
    // And what start-up read from it.
    EXPECT_EQ(startupSettings.scalePercent, 100u);
    EXPECT_EQ(languageIndex, 0);
    EXPECT_EQ(controllerSettings.glyphs, -1);
    // The template's "F6,P" splits at the comma into the primary key, virtual key code 0x75 for
    // F6, and the secondary, 0x50 for P.
    EXPECT_EQ(controllerSettings.bindings[CTRL_PHONE].primaryKey, 0x75);
    EXPECT_EQ(controllerSettings.bindings[CTRL_PHONE].secondaryKey, 0x50);
    EXPECT_TRUE(LogHas("AUDIO ready; voice=45 npc=30 honor=10"));
}

TEST_F(SettingsTest, SwitchesAndControllerValues) {
    StartWithSettings(
        "[World]\r\nAutoRestore=0\r\nCombatAI=5\r\n[Development]\r\nEnableReunion=1\r\n"
        "[Controller]\r\nEnabled=0\r\nGlyphs=-1\r\n");
    EXPECT_EQ(startupSettings.autoRestore, 0);
    // A switch is stored as 0 or 1, so the 5 in the file turns into 1.
    EXPECT_EQ(startupSettings.combatAI, 1);
    EXPECT_EQ(startupSettings.enableReunion, 1);
    EXPECT_EQ(controllerSettings.enabled, 0);
    EXPECT_EQ(controllerSettings.glyphs, -1);
    EXPECT_TRUE(LogHas("INPUT gamepad support disabled in settings."));
    // LogHas compares whole messages, so this text must match the logged one to the letter or the
    // check passes without testing anything.
    EXPECT_FALSE(LogHas("INPUT pad-update hook installed; GInput detection is deferred."));
    EXPECT_TRUE(LogHas("HOOK OK: GTA SA 1.0 US persistent population adapter installed."));
}

TEST_F(SettingsTest, FreeRoamValuesAreReadWhenFreeRoamStarts) {
    struct Case {
        const char* ini;
        uint32_t thresholdMs;
        uint8_t sideEvents;
    };
    const Case cases[] = {
        {"[World]\nFirstEventSeconds=5\n", 15000, 1},
        {"[World]\nFirstEventSeconds=-1\nSideEvents=0\n", 300000, 0},
        {"[World]\nFirstEventSeconds=60\n", 60000, 1},
        {"[World]\n", 45000, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        sim::StartProcess(root_ / std::to_string(n++));
        StartWithSettings(c.ini);
        // Start-up alone does not fill these values; the first frame starts free roam, which reads
        // them.
        sim::RunFrames(1);
        // The seconds are held to 15..300 with 45 as default: 5 is raised to 15 and gives 15000
        // ms, and -1 ends at the upper limit, 300000 ms.
        EXPECT_EQ(freeRoamSettings.firstEventSeconds * 1000u, c.thresholdMs);
        EXPECT_EQ(sideEventClock.threshold, c.thresholdMs);
        EXPECT_EQ(freeRoamSettings.sideEvents, c.sideEvents);
    }
}

TEST_F(SettingsTest, CycleLanguageWrapsBothWaysAndStoresTheCode) {
    StartWithSettings("[Interface]\r\nLanguage=tr\r\n");
    WidePath settings = PathJoin(sim::StateFolder(), u"settings.ini");
    CycleLanguage(-1);
    // There are six languages, 0 to 5, so one step back from 0 lands on the last.
    EXPECT_EQ(languageIndex, 5);
    // Read from the file and not from memory, to show that the code itself was stored.
    EXPECT_EQ(host::OsProfileGetString(u"Interface", u"Language", u"", 16, settings), u"ja");
    EXPECT_EQ(phoneRedraw, 1);
    CycleLanguage(1);
    EXPECT_EQ(languageIndex, 0);
    EXPECT_EQ(host::OsProfileGetString(u"Interface", u"Language", u"", 16, settings), u"tr");
    // A step of 0 moves forward like 1.
    CycleLanguage(0);
    EXPECT_EQ(languageIndex, 1);
    // From 1, seven steps back round a ring of six end on 0, the same place as one step back.
    CycleLanguage(-7);
    EXPECT_EQ(languageIndex, 0);
}

TEST_F(SettingsTest, CycleLanguageKeepsTheNewLanguageWhenTheWriteFails) {
    StartWithSettings("[Interface]\r\nLanguage=en\r\n");
    WidePath settings = PathJoin(sim::StateFolder(), u"settings.ini");
    // The file is locked after start-up, which itself writes the missing control keys into it.
    sim::MakeReadOnly(settings);
    CycleLanguage(1);
    // The index moves from 3 to 4 although the file keeps en, so the choice holds for this process
    // and is lost at the next start.
    EXPECT_EQ(languageIndex, 4);
    EXPECT_TRUE(LogHas("Could not save language setting"));
    EXPECT_EQ(host::OsProfileGetString(u"Interface", u"Language", u"", 16, settings), u"en");
}

TEST_F(SettingsTest, AutoCloseSecondsClosesThePhoneThatLongAfterItsLastInput) {
    StartWithSettings("[Interface]\r\nAutoCloseSeconds=2\r\n");
    sim::RunFrames(200);          // 3.2 s into the game, past the first 2 s of the clock
    sim::SetKeyDown(0x75, true);  // F6, the phone
    sim::RunFrames(1);
    sim::SetKeyDown(0x75, false);
    ASSERT_EQ(phoneOpen, 1);
    // Frames are 16 ms apart: the render of the 124th frame after the opening
    // is 1984 ms after it, the 125th exactly 2000 ms.
    sim::RunFrames(124);
    EXPECT_EQ(phoneOpen, 1);
    // The pad lock lasts as long as the phone is open and must be released by the automatic close
    // as well.
    EXPECT_EQ(sim::GameState().padLockWord, 0x4000);
    // The limit itself counts as elapsed: 125 frames of 16 ms are exactly 2000 ms, and the phone
    // closes on that frame.
    sim::RunFrames(1);
    EXPECT_EQ(phoneOpen, 0);
    EXPECT_EQ(sim::GameState().padLockWord, 0);
}

}  // namespace
