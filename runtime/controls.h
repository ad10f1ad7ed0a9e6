// Controls: the 18 bound actions with two virtual keys each, the [Controls]
// and [Controller] sections, held and pressed-once tests, key capture, the
// typed honor code and the pad labels of key words.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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

// Two Windows virtual-key codes; 0 = no key.
struct ControlBinding {
    int32_t primaryKey = 0;
    int32_t secondaryKey = 0;
};

struct ControllerSettings {
    uint8_t enabled = 1;  // [Controller] Enabled; also decides the pad hook
    int32_t glyphs = -1;  // -1 automatic, 0 letter labels, 1 PlayStation symbols
    std::array<ControlBinding, CTRL_COUNT> bindings{};
};
extern ControllerSettings controllerSettings;

// Written by the pad hook: control i pressed on the gamepad, the pad is the
// player's active input, its labels are PlayStation symbols.
extern std::array<uint8_t, CTRL_COUNT> padControlStates;
extern uint8_t gamepadInUse;
extern uint8_t padGlyphStyle;

// The pad hook's edge state, cleared with the control states.
struct PadEdgeState {
    uint8_t initialised = 0;
    uint8_t lastPhoneOpen = 0;
    uint32_t suppressed = 0;
    uint32_t stickyHidden = 0;
};
extern PadEdgeState padEdgeState;

constexpr const char* kHonorCode = "quillbatonwisp";
constexpr uint32_t kHonorCodeResetMs = 15000;

struct TypedCheatState {
    std::string buffer;
    uint32_t lastTick = 0;
};
extern TypedCheatState typedCheat;

ControlBinding DefaultControlBinding(int control);
void LoadControlBindings(const WidePath& settingsPath);
void WriteControlBindings(const WidePath& settingsPath);
// Adds the missing or empty [Controls] and [Controller] keys; false when a
// write failed.
bool EnsureControlSettings(const WidePath& settingsPath);

// -1 unrecognised, 0 no key, else the virtual key.
int32_t ParseKeyName(const std::string& text);
std::string KeyName(int32_t virtualKey);
// The form written to settings.ini: the key's name, or its hexadecimal code
// where the name would read back as something else ("-" and ",").
std::string KeyNameForSettings(int32_t virtualKey);
std::string ControlTextKey(int control);
std::string ControlBindingText(int control);

bool IsControlHeld(int control);
// True once per press; the caller owns one latch per control it watches.
bool ControlPressedOnce(int control, uint8_t& latch);
void ClearControlStates();
// The lowest key that went down since the table was last updated; 0 none.
int32_t ScanNewKeyPress(std::array<uint8_t, 256>& previous);
bool MatchTypedCheat(char character, uint32_t now);
void ClearTypedCheatBuffer();
std::string LocalizeKeyWordsForPad(const std::string& text);
// The same in place; a text naming none of the words is left untouched.
void LocalizeKeyWordsForPadInPlace(std::string& text);

// Back to the state of a newly loaded plug-in.
void ResetControlsForNewProcess();
