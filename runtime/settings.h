// Folders and settings.ini: where resources are read and state is written,
// the seeding of settings.ini, and the values of its keys.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/paths.h"

struct PluginPaths {
    WidePath gameRoot;
    WidePath resourcesDirectory;
    WidePath stateDirectory;
};

// Filled at start-up; empty before.
extern WidePath stateDirectory;
extern WidePath resourcesDirectory;
extern WidePath activeSettingsPath;
extern WidePath backgroundsDirectory;

// Values read at start-up.
struct StartupSettings {
    uint8_t autoRestore = 1;        // [World] AutoRestore
    uint8_t combatAI = 1;           // [World] CombatAI
    uint32_t scalePercent = 100;    // [Interface] ScalePercent, 75..125
    uint32_t autoCloseSeconds = 0;  // [Interface] AutoCloseSeconds, 0 never, at most 120
    uint8_t enableReunion = 0;      // [Development] EnableReunion
};
extern StartupSettings startupSettings;
extern float uiScale;          // ScalePercent / 100
extern int32_t languageIndex;  // 0 tr, 1 ru, 2 es, 3 en, 4 zh, 5 ja

// Values read again at every start of free roam.
struct FreeRoamSettings {
    uint8_t batteryEvents = 1;
    uint8_t sideEvents = 1;
    uint8_t modTalkOverNative = 1;
    uint8_t gangTalk = 1;
    uint8_t personalStories = 1;
    uint8_t streetAwareness = 1;
    uint8_t communityLife = 1;
    uint32_t firstEventSeconds = 45;  // 15..300
};
extern FreeRoamSettings freeRoamSettings;

// Stirred at start-up, drawn by the themed menu's backdrop picker.
extern uint32_t backdropPickerState;

PluginPaths ResolvePluginPaths(const WidePath& executable, const WidePath& module);
bool SeedSettingsFile(const PluginPaths& paths);
WidePath ActiveSettingsPath(const PluginPaths& paths);
// Start-up, first step: the folders from the executable's and this module's
// paths, the state folder created, settings.ini seeded; throws on failure.
PluginPaths SetUpPluginFolders(const WidePath& executable, const WidePath& module);
// Start-up, second step: the active settings file (the minimal one written
// when none exists) and what it sets: the start-up keys, the language catalog
// and language, the control bindings, the backgrounds folder and the audio.
void LoadActiveSettings(const PluginPaths& paths);
// Makes `index` the display language and stores it in [Interface] Language.
void SetLanguage(int32_t index);
// Steps the display language forward (direction >= 0) or back and stores it.
void CycleLanguage(int32_t direction);
// Reads the free-roam keys from the active settings file.
void ReadFreeRoamSettings();

// Language code of an index ("tr", "ru", "es", "en", "zh", "ja").
const char16_t* LanguageCode(int32_t index);
// The language's own name (UTF-8), index taken modulo 6.
const char* LanguageDisplayName(int32_t index);
// [Interface] Language value to an index; anything unknown gives 0.
int32_t LanguageIndexForCode(const std::u16string& code);

// Reading helpers over the active settings file with the clamps the keys use.
int32_t ReadSettingInt(const char16_t* section, const char16_t* key, int32_t fallback);
bool ReadSettingSwitch(const char16_t* section, const char16_t* key, bool fallback);
// At most `limit`, compared unsigned (a negative value gives the limit).
uint32_t ClampUnsignedMax(int32_t value, uint32_t limit);
// Within low..high, compared unsigned (a negative value gives high).
uint32_t ClampUnsignedRange(int32_t value, uint32_t low, uint32_t high);

// Clears every value to its default (a fresh process image).
void ResetSettingsForNewProcess();
