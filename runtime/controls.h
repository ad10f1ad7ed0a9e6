// Controls: the bound keyboard actions, the [Controller] switches and the
// typed honor code.
#pragma once

#include <cstdint>

#include "runtime/paths.h"

enum Control : int {
    CTRL_FOCUS = 0,
    CTRL_GREET,
    CTRL_PROVOKE,
    CTRL_DEFUSE,
    CTRL_ROB,
    CTRL_REPAIR,
    CTRL_PHONE,
    CTRL_PHONE_UP,
    CTRL_PHONE_DOWN,
    CTRL_PHONE_LEFT,
    CTRL_PHONE_RIGHT,
    CTRL_PHONE_SELECT,
    CTRL_PHONE_BACK,
    CTRL_PHONE_CLOSE,
    CTRL_VITALS,
    CTRL_CONTACTS,
    CTRL_MEETINGS,
    CTRL_SAVE,
    CTRL_COUNT
};

struct ControllerSettings {
    uint8_t enabled = 1;   // [Controller] Enabled; also decides the pad hook
    int32_t glyphs = -1;   // -1 automatic, 0 letters, 1 PlayStation symbols
};
extern ControllerSettings controllerSettings;

// Reads [Controls] and [Controller] from the settings file.
void LoadControlBindings(const WidePath& settingsPath);
// Adds the missing [Controls] and [Controller] keys; false when a write failed.
bool EnsureControlSettings(const WidePath& settingsPath);
bool IsControlHeld(int control);
void ClearTypedCheatBuffer();
