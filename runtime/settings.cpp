/*
 * Works out where the plug-in's resources and its writable state live, picks the settings file in
 * force and loads the values from it into globals. SetUpPluginFolders comes first: it sets the two
 * directories and seeds a settings file. LoadActiveSettings then chooses the active path and reads
 * startup values, the language catalogue, controls and audio in that order. Every setting read or
 * written here goes through activeSettingsPath, so it must be set before the read helpers or the
 * language setters are used.
 */
#include "runtime/settings.h"

#include <stdexcept>

#include "runtime/controls.h"
#include "runtime/draw_list.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/log.h"
#include "runtime/text_encoding.h"
#include "runtime/voice_player.h"

WidePath stateDirectory;
WidePath resourcesDirectory;
WidePath activeSettingsPath;
WidePath backgroundsDirectory;
StartupSettings startupSettings;
FreeRoamSettings freeRoamSettings;
float uiScale = 1.0f;
int32_t languageIndex = 0;

namespace {
constexpr uint32_t kBackdropPickerSeed = 0x9E3779B9u;
constexpr uint32_t kBackdropStirMultiplier = 0x9E3779B1u;
constexpr int32_t kLanguageCount = 6;
constexpr size_t kLanguageValueUnits = 16;

// Written when no settings file exists at all; CR LF line ends.
constexpr const char kMinimalSettings[] =
    "[World]\r\nAutoRestore=1\r\n; Set 0 to disable natural returns. F9 still allows a manual reunion.\r\n"
    "\r\n[Interface]\r\nScalePercent=100\r\nAutoCloseSeconds=0\r\n";
}  // namespace

uint32_t backdropPickerState = kBackdropPickerSeed;

// The order of this table, of the display names and of the numbers in LanguageIndexForCode is one
// contract; change all three together with kLanguageCount. The unsigned modulo keeps any index
// inside the table, but a negative one does not wrap to the end: -1 becomes 4294967295, and modulo
// 6 that is 3.
const char16_t* LanguageCode(int32_t index) {
    static const char16_t* const codes[kLanguageCount] = {u"tr", u"ru", u"es", u"en", u"zh", u"ja"};
    return codes[static_cast<uint32_t>(index) % kLanguageCount];
}

// The strings are UTF-8 bytes. The first ends in \x65 because a plain letter e directly after \xA7
// would be read as one more digit of that escape.
const char* LanguageDisplayName(int32_t index) {
    static const char* const names[kLanguageCount] = {"T\xC3\xBCrk\xC3\xA7\x65",
                                                      "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9",
                                                      "Espa\xC3\xB1ol",
                                                      "English",
                                                      "\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87",
                                                      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"};
    return names[static_cast<uint32_t>(index) % kLanguageCount];
}

// The comparison is exact, including case; an unknown or empty code falls back to index 0, the
// same language as the default in LoadActiveSettings.
int32_t LanguageIndexForCode(const std::u16string& code) {
    if (code == u"tr") return 0;
    if (code == u"ru") return 1;
    if (code == u"es") return 2;
    if (code == u"en") return 3;
    if (code == u"zh" || code == u"zh-CN") return 4;
    if (code == u"ja") return 5;
    return 0;
}

// The cast turns a negative value into a huge one, so it lands on the limit and not on 0:
// AutoCloseSeconds=-1 gives 120.
uint32_t ClampUnsignedMax(int32_t value, uint32_t limit) {
    uint32_t v = static_cast<uint32_t>(value);
    return v > limit ? limit : v;
}

// Negative values end at the high bound for the same reason: with 15 to 300, 10 gives 15, 500
// gives 300 and -1 gives 300.
uint32_t ClampUnsignedRange(int32_t value, uint32_t low, uint32_t high) {
    uint32_t v = static_cast<uint32_t>(value);
    if (v < low) return low;
    if (v > high) return high;
    return v;
}

int32_t ReadSettingInt(const char16_t* section, const char16_t* key, int32_t fallback) {
    return host::OsProfileGetInt(section, key, fallback, activeSettingsPath);
}

// Any number other than 0 switches the setting on, negative ones included.
bool ReadSettingSwitch(const char16_t* section, const char16_t* key, bool fallback) {
    return ReadSettingInt(section, key, fallback ? 1 : 0) != 0;
}

// State always lives under the game root. Resources share that folder when the module sits in the
// game root, or is a .cleo file in cleo\cleo_plugins. From any other place they are looked for
// beside the module: in its own folder if languages.tsv is there, else in a subfolder. Only that
// last check touches the disk.
PluginPaths ResolvePluginPaths(const WidePath& executable, const WidePath& module) {
    PluginPaths paths;
    paths.gameRoot = PathParent(executable);
    paths.stateDirectory = PathJoin(paths.gameRoot, u"Mirevale");
    WidePath moduleFolder = PathParent(module);
    bool inCleoFolder = PathsEqualNoCase(moduleFolder, PathJoin(PathJoin(paths.gameRoot, u"cleo"), u"cleo_plugins")) &&
                        PathsEqualNoCase(PathExtension(module), u".cleo");
    if (PathsEqualNoCase(moduleFolder, paths.gameRoot) || inCleoFolder) {
        paths.resourcesDirectory = paths.stateDirectory;
    } else if (host::OsIsRegularFile(PathJoin(moduleFolder, u"languages.tsv"))) {
        paths.resourcesDirectory = moduleFolder;
    } else {
        paths.resourcesDirectory = PathJoin(moduleFolder, u"Mirevale");
    }
    return paths;
}

// Copies a shipped settings file into the state folder, once: an existing target is never
// overwritten. True means a file was copied; having nothing to copy is no error, but a failed copy
// throws.
bool SeedSettingsFile(const PluginPaths& paths) {
    WidePath target = PathJoin(paths.stateDirectory, u"settings.ini");
    if (host::OsPathExists(target)) return false;
    // The example file has priority. When resources and state are the same folder, the second name
    // is the target itself, which was just found absent, so only the example can supply the seed
    // there.
    for (const char16_t* name : {u"settings.example.ini", u"settings.ini"}) {
        WidePath source = PathJoin(paths.resourcesDirectory, name);
        if (!host::OsIsRegularFile(source)) continue;
        std::string error;
        switch (host::OsCopyFileNoOverwrite(source, target, error)) {
            case host::CopyResult::Copied:
                return true;
            // The target appeared between the check above and the copy; it is kept, as if it had
            // been there from the start.
            case host::CopyResult::TargetExists:
                return false;
            case host::CopyResult::Failed:
                throw std::runtime_error("Settings seed failed: " + WideToUtf8(source) + " -> " + WideToUtf8(target) +
                                         (error.empty() ? "" : ": " + error));
        }
    }
    return false;
}

// A settings.ini in the resources folder wins over the one in the state folder, even over a
// freshly seeded one. With separate folders, edits to the state copy then have no effect.
WidePath ActiveSettingsPath(const PluginPaths& paths) {
    WidePath shipped = PathJoin(paths.resourcesDirectory, u"settings.ini");
    if (host::OsIsRegularFile(shipped)) return shipped;
    return PathJoin(paths.stateDirectory, u"settings.ini");
}

static void ReadStartupSettings() {
    startupSettings.combatAI = ReadSettingSwitch(u"World", u"CombatAI", true);
    startupSettings.autoRestore = ReadSettingSwitch(u"World", u"AutoRestore", true);
    startupSettings.scalePercent = ClampUnsignedRange(ReadSettingInt(u"Interface", u"ScalePercent", 100), 75, 125);
    // Derived from the clamped percentage, so it stays between 0.75 and 1.25; a ScalePercent of
    // 200 is held at 125 and gives 1.25.
    uiScale = static_cast<float>(startupSettings.scalePercent) / 100.0f;
    startupSettings.autoCloseSeconds = ClampUnsignedMax(ReadSettingInt(u"Interface", u"AutoCloseSeconds", 0), 120);
    startupSettings.enableReunion = ReadSettingSwitch(u"Development", u"EnableReunion", false);
}

// Reads from activeSettingsPath, so LoadActiveSettings has to run first; it can be called again to
// pick up changed values.
void ReadFreeRoamSettings() {
    freeRoamSettings.batteryEvents = ReadSettingSwitch(u"World", u"BatteryEvents", true);
    freeRoamSettings.sideEvents = ReadSettingSwitch(u"World", u"SideEvents", true);
    freeRoamSettings.modTalkOverNative = ReadSettingSwitch(u"Interface", u"ModTalkOverNative", true);
    freeRoamSettings.gangTalk = ReadSettingSwitch(u"World", u"GangTalk", true);
    freeRoamSettings.personalStories = ReadSettingSwitch(u"World", u"PersonalStories", true);
    freeRoamSettings.streetAwareness = ReadSettingSwitch(u"World", u"StreetAwareness", true);
    freeRoamSettings.communityLife = ReadSettingSwitch(u"World", u"CommunityLife", true);
    freeRoamSettings.firstEventSeconds =
        ClampUnsignedRange(ReadSettingInt(u"World", u"FirstEventSeconds", 45), 15, 300);
}

PluginPaths SetUpPluginFolders(const WidePath& executable, const WidePath& module) {
    PluginPaths paths = ResolvePluginPaths(executable, module);
    stateDirectory = paths.stateDirectory;
    resourcesDirectory = paths.resourcesDirectory;

    std::string error;
    // The folder must exist before the seed is copied into it; failure stops the setup with an
    // exception.
    if (!host::OsCreateDirectories(stateDirectory, error)) throw std::runtime_error(error);

    SeedSettingsFile(paths);
    AppendLogLine("PATHS resources=" + WideToUtf8(resourcesDirectory) + " state=" + WideToUtf8(stateDirectory));
    return paths;
}

// Expects the directories set by SetUpPluginFolders. A catalogue error leaves by exception after
// the startup settings are read but before language, controls, backgrounds and audio are set up.
void LoadActiveSettings(const PluginPaths& paths) {
    activeSettingsPath = ActiveSettingsPath(paths);
    AppendLogLine("SETTINGS active=" + WideToUtf8(activeSettingsPath));
    if (!host::OsPathExists(activeSettingsPath)) {
        // Not reported when it fails: the defaults apply.
        host::OsWriteNewFile(activeSettingsPath, kMinimalSettings, sizeof(kMinimalSettings) - 1);
    }
    ReadStartupSettings();

    std::string catalog;
    WidePath catalogPath = PathJoin(resourcesDirectory, u"languages.tsv");
    const bool read = host::OsReadWholeFile(catalogPath, catalog);
    std::vector<LanguageFault> unusedKeys;
    try {
        // A file that cannot be read leaves `catalog` empty: "Language catalog incomplete".
        unusedKeys = LoadLanguageCatalog(catalog);
    } catch (LanguageCatalogError& error) {
        // The exception is caught by reference and rethrown with a bare throw, so the file name
        // and the replaced faults set here reach the outer handler.
        error.file = WideToUtf8(catalogPath);  // so the log names the file the player or translator edits
        if (!read) {
            // Most often only the plug-in was copied, without its folder.
            const char* reason = host::OsPathExists(catalogPath) ? "the file cannot be read"
                                                                 : "the file is missing; the languages.tsv of the "
                                                                   "download belongs there";
            error.faults = {{0, "", reason}};
        }
        throw;
    }
    if (!unusedKeys.empty()) AppendLogLine(UnusedKeysLine(WideToUtf8(catalogPath), unusedKeys));

    languageIndex = LanguageIndexForCode(
        host::OsProfileGetString(u"Interface", u"Language", u"tr", kLanguageValueUnits, activeSettingsPath));

    LoadControlBindings(activeSettingsPath);
    if (!EnsureControlSettings(activeSettingsPath)) {
        AppendLogLine("SETTINGS could not write missing control bindings; existing bindings remain active.");
    }

    backgroundsDirectory = PathJoin(resourcesDirectory, u"backgrounds");
    // The | 1 applies to the product, before the XOR, so the lowest bit of the state flips
    // whatever the clock says: a tick count of 0 turns the seed 0x9E3779B9 into 0x9E3779B8.
    backdropPickerState ^= (static_cast<uint32_t>(host::OsTickCount64()) * kBackdropStirMultiplier) | 1u;

    ConfigureAudio(stateDirectory, resourcesDirectory, activeSettingsPath);
}

// The new language takes effect in memory first; if saving fails it is only logged, and the choice
// holds until the settings are loaded again.
void SetLanguage(int32_t index) {
    languageIndex = static_cast<int32_t>(static_cast<uint32_t>(index) % kLanguageCount);
    if (!host::OsProfileWriteString(u"Interface", u"Language", LanguageCode(languageIndex), activeSettingsPath)) {
        AppendLogLine("Could not save language setting");
    }
    phoneRedraw = 1;
}

void CycleLanguage(int32_t direction) {
    // Going back one is done as going forward five, which keeps the sum from dropping below zero:
    // from 0 back gives 5, from 3 back gives 8 modulo 6, that is 2. A direction of 0 counts as
    // forward.
    uint32_t next = static_cast<uint32_t>(languageIndex) + 1u + (direction < 0 ? 4u : 0u);
    SetLanguage(static_cast<int32_t>(next % kLanguageCount));
}

// Puts the globals defined here back to their initial values, the picker seed included; afterwards
// both setup steps are needed again before settings can be read.
void ResetSettingsForNewProcess() {
    stateDirectory.clear();
    resourcesDirectory.clear();
    activeSettingsPath.clear();
    backgroundsDirectory.clear();
    startupSettings = StartupSettings{};
    freeRoamSettings = FreeRoamSettings{};
    uiScale = 1.0f;
    languageIndex = 0;
    backdropPickerState = kBackdropPickerSeed;
}
