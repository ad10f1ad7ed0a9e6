/*
 * Sets the simulated clock, searches and lists the text in the simulator's draw streams, and reads
 * values from the active settings file. Nothing is cached here: each call works directly on the
 * simulator's state or the settings path.
 */
#include "tools/scenario_game.h"

#include <charconv>

#include "runtime/host/os.h"
#include "runtime/settings.h"
#include "sim/sim_draw.h"

namespace {
constexpr size_t kSettingUnits = 256;

bool ParseTwoDigits(const std::string& text, size_t at, int& out) {
    if (at + 2 > text.size()) return false;
    auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + 2, out);
    // The end test rejects a half-read pair: for "1x" from_chars succeeds but stops after the 1.
    return ec == std::errc() && end == text.data() + at + 2;
}

std::u16string Widened(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
}  // namespace

bool SetGameClock(const std::string& text) {
    int hour = 0;
    int minute = 0;
    // Length comes first, so text[2] exists; "9:05" fails where "09:05" passes, and a failure
    // leaves the clock untouched.
    if (text.size() != 5 || text[2] != ':' || !ParseTwoDigits(text, 0, hour) || !ParseTwoDigits(text, 3, minute) ||
        hour > 23 || minute > 59) {
        return false;
    }
    sim::ScreenState().hour = static_cast<uint8_t>(hour);
    sim::ScreenState().minute = static_cast<uint8_t>(minute);
    return true;
}

bool FrameShowsText(const std::string& text) {
    for (sim::DrawKind kind : {sim::DrawKind::Quad, sim::DrawKind::GamePrint}) {
        for (const sim::DrawCommand& command : sim::DrawStream(kind)) {
            // The match must lie within one command; text split across two is not found.
            if (command.text.find(text) != std::string::npos) return true;
        }
    }
    return false;
}

std::vector<std::string> FrameTexts() {
    std::vector<std::string> texts;
    // Grouped by kind, Quad texts first, duplicates kept.
    for (sim::DrawKind kind : {sim::DrawKind::Quad, sim::DrawKind::GamePrint}) {
        for (const sim::DrawCommand& command : sim::DrawStream(kind)) {
            if (!command.text.empty()) texts.push_back(command.text);
        }
    }
    return texts;
}

std::string ActiveSettingValue(const std::string& section, const std::string& key) {
    std::u16string value =
        host::OsProfileGetString(Widened(section), Widened(key), u"", kSettingUnits, activeSettingsPath);
    // Narrows unit by unit, so only ASCII survives unchanged.
    return std::string(value.begin(), value.end());
}
