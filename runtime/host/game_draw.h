// Game half of the host seam for the overlay and the voice player: the
// game's volume setting, its rectangle drawer, its text printer and text
// state, the player's statistics and the Direct3D device the game renders
// with. The screen size is in runtime/host/game.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// The game's audio volume setting, byte at 0xBA6797 (0 silent .. 127 full).
uint8_t HostAudioVolume();
// The game's IDirect3DDevice9 (pointer at 0xC97C28), 0 when there is none.
uintptr_t HostDirect3DDevice();
// The game's hour and minute of day (bytes 0xB70153 and 0xB70152).
void HostClockHourMinute(uint8_t& hour, uint8_t& minute);
// The player's statistic of the id, 0x558E40(stat id).
float HostPlayerStat(uint16_t statId);
// Sets the game's clock, 0x52D150(hour, minute, 0); the hour is 0..23.
void HostSetGameClock(uint8_t hour, uint8_t minute);
// The game's calendar moves on by one day, 0x52D0B0(1).
void HostAdvanceGameDay();

// Fills a screen rectangle: 0x727B60(&{left, bottom, right, top}, &{R, G, B, A}).
// Pixels, y grows downwards, so bottom > top for a rectangle of positive height.
void HostDrawRectangle(float left, float bottom, float right, float top, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// The game's text state (124 bytes at 0xC71A54): font, scale, colour,
// alignment and wrap of the next printed texts.
constexpr size_t kHostTextStateSize = 124;
using HostTextState = std::array<uint8_t, kHostTextStateSize>;
HostTextState HostSaveTextState();
void HostRestoreTextState(const HostTextState& state);
// Sets the text state the overlay prints with; `wrapX` is the right edge in
// pixels where the game wraps a printed line.
void HostPrepareOverlayText(float wrapX);
// Prints the texts the game queued (0x71A210).
void HostFlushText();
// Text scale, x and y, of the game's font (0x719380).
void HostSetTextScale(float x, float y);
// Width in pixels of a text at the current scale (0x71A0E0(text, 1, 0)).
float HostTextWidth(const std::string& text);
// Colour of the next printed texts (0x719430, four bytes R, G, B, A).
void HostSetTextColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Queues a text at a screen position in pixels (0x71A700).
void HostPrintText(float x, float y, const std::string& text);

}  // namespace host
