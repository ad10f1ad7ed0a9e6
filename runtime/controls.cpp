/*
 * Turns the settings file into key bindings and answers whether a control is held, newly pressed
 * or being captured. LoadControlBindings starts from the defaults in kControls and overrides them
 * with what ParseKeyName understands; KeyNameForSettings writes names that the parser reads back.
 * IsControlHeld then joins those keys with the pad states, and ControlPressedOnce builds on it.
 * The Control value is the shared index into kControls, the bindings and padControlStates. Typed
 * letters and the pad labels in texts are handled apart from the bindings.
 */
#include "runtime/controls.h"

#include <cstdio>

#include "runtime/draw_list.h"
#include "runtime/host/os.h"
#include "runtime/keyboard_frame.h"
#include "runtime/text_encoding.h"

ControllerSettings controllerSettings;
std::array<uint8_t, CTRL_COUNT> padControlStates{};
uint8_t gamepadInUse = 0;
uint8_t padGlyphStyle = 0;
PadEdgeState padEdgeState;
TypedCheatState typedCheat;

namespace {

// One control: its key in [Controls], its text key, two default virtual keys (0 for none) and its
// label in each pad style, as UTF-8.
struct ControlRow {
    const char16_t* settingsKey;
    const char* textKey;
    int32_t primary;
    int32_t secondary;
    const char* padPlayStation;
    const char* padLetters;
};

// Rows must follow the order of the Control enum, which indexes them. Two controls may share a
// key: 0x45 belongs to Repair and is also the second key of PhoneSelect, and both then read as
// held.
constexpr ControlRow kControls[CTRL_COUNT] = {
    {u"Focus", "CTRL_FOCUS", 0xA4, 0, "L1+R1", "LB+RB"},
    {u"Greet", "CTRL_GREET", 0x47, 0, "\xC3\x97", "A"},
    {u"Provoke", "CTRL_PROVOKE", 0x48, 0, "\xE2\x97\x8B", "B"},
    {u"Defuse", "CTRL_DEFUSE", 0x4A, 0, "\xE2\x96\xA1", "X"},
    {u"Rob", "CTRL_ROB", 0x52, 0, "\xE2\x96\xB3", "Y"},
    {u"Repair", "CTRL_REPAIR", 0x45, 0, "L1+R1+\xE2\x86\x92", "LB+RB+\xE2\x86\x92"},
    {u"Phone", "CTRL_PHONE", 0x75, 0x50, "L1+\xE2\x86\x91", "LB+\xE2\x86\x91"},
    {u"PhoneUp", "CTRL_PHONE_UP", 0x26, 0x57, "D-PAD", "D-PAD"},
    {u"PhoneDown", "CTRL_PHONE_DOWN", 0x28, 0x53, "D-PAD", "D-PAD"},
    {u"PhoneLeft", "CTRL_PHONE_LEFT", 0x25, 0x41, "D-PAD", "D-PAD"},
    {u"PhoneRight", "CTRL_PHONE_RIGHT", 0x27, 0x44, "D-PAD", "D-PAD"},
    {u"PhoneSelect", "CTRL_PHONE_SELECT", 0x0D, 0x45, "\xC3\x97", "A"},
    {u"PhoneBack", "CTRL_PHONE_BACK", 0x08, 0x51, "\xE2\x97\x8B", "B"},
    {u"PhoneClose", "CTRL_PHONE_CLOSE", 0x1B, 0, "\xE2\x96\xB3", "Y"},
    {u"Vitals", "CTRL_VITALS", 0x09, 0, "L1+\xE2\x86\x93", "LB+\xE2\x86\x93"},
    {u"Contacts", "CTRL_CONTACTS", 0x76, 0, "D-PAD", "D-PAD"},
    {u"Meetings", "CTRL_MEETINGS", 0x77, 0, "D-PAD", "D-PAD"},
    {u"Save", "CTRL_SAVE", 0x79, 0, "D-PAD", "D-PAD"},
};

struct NamedKey {
    int32_t code;
    const char* name;
};

// Looked up in this order (names and codes).
constexpr NamedKey kNamedKeys[] = {
    {0xA4, "LALT"},   {0xA5, "RALT"},   {0xA0, "LSHIFT"},    {0xA1, "RSHIFT"},   {0xA2, "LCTRL"},  {0xA3, "RCTRL"},
    {0x09, "TAB"},    {0x0D, "ENTER"},  {0x08, "BACKSPACE"}, {0x1B, "ESC"},      {0x20, "SPACE"},  {0x26, "UP"},
    {0x28, "DOWN"},   {0x25, "LEFT"},   {0x27, "RIGHT"},     {0x2D, "INSERT"},   {0x2E, "DELETE"}, {0x24, "HOME"},
    {0x23, "END"},    {0x21, "PAGEUP"}, {0x22, "PAGEDOWN"},  {0x14, "CAPSLOCK"}, {0x01, "MOUSE1"}, {0x02, "MOUSE2"},
    {0x04, "MOUSE3"}, {0x05, "MOUSE4"}, {0x06, "MOUSE5"},    {0xBC, ","},        {0xBE, "."},      {0xBD, "-"},
    {0xBB, "+"},
};

constexpr size_t kBindingValueUnits = 64;
// Key codes run from 1 to 255; the limit also matches the 256 entries of ScanNewKeyPress's table.
constexpr int32_t kVirtualKeyLimit = 256;

bool ValidControl(int control) { return control >= 0 && control < CTRL_COUNT; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Valid only for characters IsHexDigit accepts, upper case included: 'B' gives 11. ParseKeyName
// raises the text to upper case first.
int HexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

std::u16string AsciiToWide(const std::string& text) {
    std::u16string out;
    // Goes through uint8_t because a signed char of 0xC3 would otherwise widen to 0xFFC3.
    for (char c : text) out += static_cast<char16_t>(static_cast<uint8_t>(c));
    return out;
}

// Writes both halves even when a key is absent, so the default Focus binding becomes "LALT,-".
std::string BindingValue(const ControlBinding& binding) {
    return KeyNameForSettings(binding.primaryKey) + "," + KeyNameForSettings(binding.secondaryKey);
}

// The range test makes key 0, an unbound half, read as not held.
bool KeyDown(int32_t key) { return key >= 1 && key < kVirtualKeyLimit && KeyDownNow(key); }

}  // namespace

ControlBinding DefaultControlBinding(int control) {
    if (!ValidControl(control)) return ControlBinding{};
    return ControlBinding{kControls[control].primary, kControls[control].secondary};
}

// Tries the forms in turn: no key, single character, function key, number pad, hexadecimal code,
// then the name table. The caller must tell 0, a deliberate "no key", from -1, a text it could not
// read.
int32_t ParseKeyName(const std::string& raw) {
    size_t start = raw.find_first_not_of(' ');
    size_t end = raw.find_last_not_of(' ');
    std::string text = start == std::string::npos ? std::string() : raw.substr(start, end - start + 1);
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    if (text.empty() || text == "-" || text == "NONE") return 0;
    if (text.size() == 1 && ((text[0] >= '0' && text[0] <= '9') || (text[0] >= 'A' && text[0] <= 'Z'))) {
        // For digits and capital letters the Windows key code equals the character code, so "E"
        // gives 0x45.
        return static_cast<uint8_t>(text[0]);
    }
    if (text.size() >= 2 && text[0] == 'F' && text[1] >= '1' && text[1] <= '9') {
        int32_t n = 0;
        // The bound on n stops a long row of digits from overflowing. "F12" gives 12 + 111 = 123,
        // or 0x7B.
        for (size_t i = 1; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 1000; ++i)
            n = n * 10 + (text[i] - '0');
        if (n >= 1 && n <= 24) return n + 111;
    }
    if (text.size() == 4 && text.compare(0, 3, "NUM") == 0 && text[3] >= '0' && text[3] <= '9') {
        return 0x60 + (text[3] - '0');
    }
    if (text.compare(0, 2, "0X") == 0) {
        uint32_t v = 0;
        // Stops once v exceeds 0xFFFF, before another multiplication could overflow. "0xBD" gives
        // 189, while "0x1BD" is 445, out of range, and counts as no key.
        for (size_t i = 2; i < text.size() && IsHexDigit(text[i]) && v <= 0xFFFF; ++i) {
            v = v * 16 + static_cast<uint32_t>(HexValue(text[i]));
        }
        return (v >= 1 && v <= 255) ? static_cast<int32_t>(v) : 0;
    }
    for (const NamedKey& key : kNamedKeys) {
        if (text == key.name) return key.code;
    }
    return -1;
}

// Mirrors ParseKeyName's ranges: 0x75 is 117 - 111, so "F6", and 0x67 is 103 - 96, so "NUM7". A
// code without a name falls back to hexadecimal, which the parser also accepts.
std::string KeyName(int32_t vk) {
    if (vk == 0) return "-";
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A)) return std::string(1, static_cast<char>(vk));
    if (vk >= 0x70 && vk <= 0x87) return "F" + std::to_string(vk - 111);
    if (vk >= 0x60 && vk <= 0x69) return "NUM" + std::to_string(vk - 96);
    for (const NamedKey& key : kNamedKeys) {
        if (vk == key.code) return key.name;
    }
    char buffer[8];
    // The mask keeps the result at two digits, so "0x", the digits and the end mark fit the
    // buffer.
    std::snprintf(buffer, sizeof(buffer), "0x%02X", static_cast<unsigned>(vk) & 0xFFu);
    return buffer;
}

std::string KeyNameForSettings(int32_t vk) {
    // "-" reads back as no key and "," splits the value: the minus and comma
    // keys are written by their code so that a binding survives a restart.
    if (vk == 0xBD || vk == 0xBC) {
        char buffer[8];
        std::snprintf(buffer, sizeof(buffer), "0x%02X", static_cast<unsigned>(vk));
        return buffer;
    }
    return KeyName(vk);
}

std::string ControlTextKey(int control) { return ValidControl(control) ? kControls[control].textKey : ""; }

// Uses the display names, not the settings form; the default Phone binding reads "F6 / P".
std::string ControlBindingText(int control) {
    if (!ValidControl(control)) return "";
    const ControlBinding& binding = controllerSettings.bindings[static_cast<size_t>(control)];
    std::string text = KeyName(binding.primaryKey);
    if (binding.secondaryKey != 0) text += " / " + KeyName(binding.secondaryKey);
    return text;
}

void LoadControlBindings(const WidePath& settingsPath) {
    controllerSettings.enabled = host::OsProfileGetInt(u"Controller", u"Enabled", 1, settingsPath) != 0;
    int32_t glyphs = host::OsProfileGetInt(u"Controller", u"Glyphs", -1, settingsPath);
    // Any value outside -1 to 1 falls back to automatic.
    controllerSettings.glyphs = (glyphs >= -1 && glyphs <= 1) ? glyphs : -1;
    for (int i = 0; i < CTRL_COUNT; ++i) {
        // Each half keeps its default until a readable name replaces it: "X,FOO" sets the first
        // key to X and leaves the second at its default.
        ControlBinding binding = DefaultControlBinding(i);
        std::u16string value =
            host::OsProfileGetString(u"Controls", kControls[i].settingsKey, u"", kBindingValueUnits, settingsPath);
        if (!value.empty()) {
            std::string narrow;
            // A character beyond ASCII becomes '?', which occurs in no key name.
            for (char16_t c : value) narrow += c < 128 ? static_cast<char>(c) : '?';
            size_t comma = narrow.find(',');
            std::string primaryText = comma == std::string::npos ? narrow : narrow.substr(0, comma);
            int32_t primary = ParseKeyName(primaryText);
            if (primary >= 0) binding.primaryKey = primary;
            if (comma == std::string::npos) {
                // A value without a comma means a single key: "F7" for Phone also drops its
                // default second key P.
                binding.secondaryKey = 0;
            } else {
                int32_t secondary = ParseKeyName(narrow.substr(comma + 1));
                if (secondary >= 0) binding.secondaryKey = secondary;
            }
        }
        controllerSettings.bindings[static_cast<size_t>(i)] = binding;
    }
}

void WriteControlBindings(const WidePath& settingsPath) {
    for (int i = 0; i < CTRL_COUNT; ++i) {
        // A failed write leaves the file's old binding; the one in effect stays.
        host::OsProfileWriteString(u"Controls", kControls[i].settingsKey,
                                   AsciiToWide(BindingValue(controllerSettings.bindings[static_cast<size_t>(i)])),
                                   settingsPath);
    }
}

bool EnsureControlSettings(const WidePath& settingsPath) {
    bool allWritten = true;
    auto missing = [&](const char16_t* section, const char16_t* key) {
        // Reading with an empty default makes an absent key and an empty one look the same.
        return host::OsProfileGetString(section, key, u"", kBindingValueUnits, settingsPath).empty();
    };
    for (int i = 0; i < CTRL_COUNT; ++i) {
        if (!missing(u"Controls", kControls[i].settingsKey)) continue;
        // Writes the default, not the binding in effect. &= still evaluates its right side after a
        // failure, so one failed write does not keep the remaining keys from being tried.
        allWritten &= host::OsProfileWriteString(u"Controls", kControls[i].settingsKey,
                                                 AsciiToWide(BindingValue(DefaultControlBinding(i))), settingsPath);
    }
    if (missing(u"Controller", u"Enabled")) {
        allWritten &= host::OsProfileWriteString(u"Controller", u"Enabled", u"1", settingsPath);
    }
    if (missing(u"Controller", u"Glyphs")) {
        allWritten &= host::OsProfileWriteString(u"Controller", u"Glyphs", u"-1", settingsPath);
    }
    return allWritten;
}

bool IsControlHeld(int control) {
    if (!ValidControl(control)) return false;
    const ControlBinding& binding = controllerSettings.bindings[static_cast<size_t>(control)];
    return padControlStates[static_cast<size_t>(control)] != 0 || KeyDown(binding.primaryKey) ||
           KeyDown(binding.secondaryKey);
}

// Gives true in the first call that finds the control held, then false until a call has seen it
// released. It must therefore be called regularly, as a release between two calls goes unnoticed,
// and a latch shared by two controls would let one swallow the other's press.
bool ControlPressedOnce(int control, uint8_t& latch) {
    if (!IsControlHeld(control)) {
        latch = 0;
        return false;
    }
    if (latch) return false;
    latch = 1;
    return true;
}

void ClearControlStates() {
    padControlStates.fill(0);
    // Must be tested before the flag is cleared: only leaving pad use changes the key labels the
    // phone shows.
    if (gamepadInUse) phoneRedraw = 1;
    gamepadInUse = 0;
    padEdgeState = PadEdgeState{};
}

// Goes through the whole table even after a find, so that every key's state is current. If A and B
// go down together, A (0x41) is returned and B is recorded as down; stopping early would report B
// as new in the next call.
int32_t ScanNewKeyPress(std::array<uint8_t, 256>& previous) {
    int32_t found = 0;
    for (int32_t vk = 1; vk < kVirtualKeyLimit; ++vk) {
        // The left and right codes stand for the same press; the generic ones come first in the
        // loop and would hide which side was pressed.
        if (vk == 0x10 || vk == 0x11 || vk == 0x12) continue;  // generic Shift, Ctrl, Alt
        uint8_t down = KeyDownNow(vk) ? 1 : 0;
        if (found == 0 && down && !previous[static_cast<size_t>(vk)]) found = vk;
        previous[static_cast<size_t>(vk)] = down;
    }
    return found;
}

// Keeps the typed letters only as far as they form a beginning of the code. The time limit applies
// between two characters, not to the whole code, and any character that is not a letter starts it
// over.
bool MatchTypedCheat(char character, uint32_t now) {
    const std::string code = kHonorCode;
    if (now - typedCheat.lastTick > kHonorCodeResetMs) typedCheat.buffer.clear();
    typedCheat.lastTick = now;
    if (character >= 'A' && character <= 'Z') character = static_cast<char>(character + 32);
    if (character < 'a' || character > 'z') {
        typedCheat.buffer.clear();
        return false;
    }
    typedCheat.buffer += character;
    // Drops letters from the front until the rest fits the start of the code. After "qui" another
    // "q" gives "quiq", which shrinks to "q", so a slip can already begin the next try.
    while (!typedCheat.buffer.empty() && (typedCheat.buffer.size() > code.size() ||
                                          code.compare(0, typedCheat.buffer.size(), typedCheat.buffer) != 0)) {
        typedCheat.buffer.erase(0, 1);
    }
    // What is left is a beginning of the code, so equal length means a full match; the buffer is
    // emptied to demand the whole code again.
    if (typedCheat.buffer.size() == code.size()) {
        typedCheat.buffer.clear();
        return true;
    }
    return false;
}

// The tick calls this in paused, story and background frames, so letters typed before them cannot
// complete a code afterwards.
void ClearTypedCheatBuffer() { typedCheat.buffer.clear(); }

std::string LocalizeKeyWordsForPad(const std::string& text) {
    std::string out = text;
    LocalizeKeyWordsForPadInPlace(out);
    return out;
}

void LocalizeKeyWordsForPadInPlace(std::string& out) {
    // With the keyboard in use the key words are already the right labels.
    if (!gamepadInUse) return;
    auto label = [](int control) {
        return std::string(padGlyphStyle == 1 ? kControls[control].padPlayStation : kControls[control].padLetters);
    };
    const std::pair<const char*, int> words[] = {
        {"BACKSPACE", CTRL_PHONE_BACK}, {"ENTER", CTRL_PHONE_SELECT}, {"ESC", CTRL_PHONE_CLOSE}};
    for (const auto& [word, control] : words) {
        if (out.find(word) == std::string::npos) continue;  // most texts name no key
        std::string replacement = label(control);
        std::string result;
        size_t pos = 0;
        const size_t length = std::char_traits<char>::length(word);
        // Searches on behind each found word and copies the text between, so an inserted label is
        // not scanned again in this pass. With letter labels "ENTER / ESC" becomes "A / ESC" here
        // and "A / Y" in the round for ESC.
        for (size_t found; (found = out.find(word, pos)) != std::string::npos; pos = found + length) {
            result.append(out, pos, found - pos);
            result += replacement;
        }
        // Adds what follows the last found word, which would otherwise be lost.
        result.append(out, pos, std::string::npos);
        out = std::move(result);
    }
}

// Unlike ClearControlStates this also drops the bindings, and both keys of each control become 0.
// LoadControlBindings has to run again before the keyboard can hold a control.
void ResetControlsForNewProcess() {
    controllerSettings = ControllerSettings{};
    padControlStates.fill(0);
    gamepadInUse = 0;
    padGlyphStyle = 0;
    padEdgeState = PadEdgeState{};
    typedCheat = TypedCheatState{};
}
