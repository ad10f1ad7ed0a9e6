// Pictures on the overlay: icons and the themed menu's backdrop.
#pragma once

#include <cstdint>

// Draws the meeting icon into a screen rectangle with alpha 0..255; false
// when it cannot be drawn.
bool DrawMeetingIcon(float x, float y, float w, float h, uint8_t alpha);
