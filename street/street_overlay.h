// The street overlay: the focus panel of the focused person (name, status,
// mood bar and the four action rows), the pointer above the focused ped, the
// subtitle band, the battery hold panel and the help marker.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/draw_list.h"
#include "runtime/host/game.h"
#include "world/world.h"

// What the focus panel needs to know beyond the record, gathered each frame.
struct StreetOverlayInputs {
    uint8_t robAllowed = 0;
    uint8_t robbed = 0;
    uint8_t defuseAllowed = 0;
    uint8_t ready = 0;  // a street action may run now
    uint8_t greetAllowed = 0;
    std::string greetLabel;  // overrides the Greet row's label when not empty
    std::string relationLabel;
    std::string roleLabel;
    std::string defuseLabel;  // overrides the Defuse row's label when not empty
    uint8_t nightCall = 0;
    int32_t mood = 0;  // the person's affinity
};

// Colours of the overlay.
constexpr Rgba kOverlayCream{240, 233, 215, 255};
constexpr Rgba kOverlayGrey{160, 153, 138, 210};
constexpr Rgba kOverlayGold{214, 184, 112, 255};
constexpr Rgba kOverlayDark{10, 10, 9, 232};
constexpr Rgba kOverlayRed{196, 52, 42, 255};
constexpr Rgba kHelpYellow{235, 213, 142, 255};
constexpr Rgba kPointerColour{240, 237, 219, 245};

// Lays the overlay out for a screen of w x h pixels; positions and text sizes
// in pixels. record is null when nothing is focused.
DrawList BuildFocusOverlay(const PersonRecord* record, bool talkRunning, const std::string& speaker,
                           const std::string& subtitleText, bool subtitleActive, bool nearBatteryEngine,
                           uint32_t batteryHoldMs, int32_t w, int32_t h, const StreetOverlayInputs& inputs);
// The same into a list kept between frames, whose items are overwritten in
// place.
void BuildFocusOverlayInto(DrawList& out, const PersonRecord* record, bool talkRunning, const std::string& speaker,
                           const std::string& subtitleText, bool subtitleActive, bool nearBatteryEngine,
                           uint32_t batteryHoldMs, int32_t w, int32_t h, const StreetOverlayInputs& inputs);
// The Greet row's label for the person of a running help event, else "".
std::string HelpChoiceLabel(uint32_t identityId);
// The "YARDIM" marker over the person of the running help event.
void DrawHelpMarker(const host::HostPool& pedPool, int32_t w, int32_t h);
// Gathers the inputs, draws the list, the help marker and the pointer.
void DrawStreetOverlay(int32_t width, int32_t height);
// A life offer, battery event or side request runs.
bool StreetPromptRunning();
// A night call's stay at the caller's home (or the morning after) runs.
bool NightStayRunning();
