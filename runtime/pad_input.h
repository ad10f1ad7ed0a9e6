// Gamepad input through the pad plug-in: the pad's button words become the
// controls' pad states, the buttons the plug-in acts on are hidden from the
// game, and the labels shown for buttons follow the pad's style.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/controls.h"
#include "runtime/host/game.h"

// A pad word above this counts as pressed.
inline constexpr int16_t kPadPressedAbove = 30;
// Lookups of the pad plug-in are this far apart while none is bound.
inline constexpr uint32_t kPadBindRetryMs = 2000;
// Accepted interface versions: 1.x.
inline constexpr uint32_t kPadApiVersionFirst = 0x10000;
inline constexpr uint32_t kPadApiVersionLast = 0x1FFFF;
// Below this squared speed (game units per step) the player's own car counts
// as standing still.
inline constexpr float kPadStationarySpeedSquared = 0.0009f;

// What one pad update decides: bit i of hideMask hides pad word i from the
// game; zeroFirstWords also zeroes words 0..3 (the sticks).
struct PadMapping {
    std::array<uint8_t, CTRL_COUNT> states{};
    uint32_t hideMask = 0;
    uint8_t zeroFirstWords = 0;
};

PadMapping MapPadButtons(PadEdgeState& edge, const host::PadWords& words, bool connected, bool inUse, bool active,
                         bool phoneOpen, bool stationary);

// The pad hook's work once the game has read the pad: binds the pad plug-in
// when needed, maps the buttons and writes the pad back with the hidden
// buttons released. `active` is whether the plug-in may act this frame.
void UpdateGamepad(bool active, bool phoneOpen);

// Forgets the bound pad plug-in (a fresh process of the simulated game).
void ResetPadInputForNewProcess();
