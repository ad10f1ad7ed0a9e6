// The street overlay: focus marker, street replies, prompts and the subtitle.
#pragma once

#include <cstdint>

// Draws the street overlay for a screen of width x height pixels.
void DrawStreetOverlay(int32_t width, int32_t height);
// A life offer, battery event or side request runs.
bool StreetPromptRunning();
// A night call's stay at the caller's home (or the morning after) runs.
bool NightStayRunning();
