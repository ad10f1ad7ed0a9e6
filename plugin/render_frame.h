// The render frame: the overlay drawn once per game frame after the game has
// rendered (the phone, or the vitals panel and the street overlay, and the
// status banner), the screen scale, and the line wrapper.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/draw_list.h"

// Set when the HUD honor-stats hook is installed; the vitals panel shows only then.
extern uint8_t vitalsAllowed;

// The phone's display list, kept between frames and rebuilt at most every
// kPhoneRebuildMs unless phoneRedraw asks for it.
extern DrawList phoneDisplayList;
extern uint32_t nextPhoneRebuildTick;
constexpr uint32_t kPhoneRebuildMs = 250;

// Accepted screen sizes in pixels; outside them the overlay is skipped.
constexpr int32_t kMinScreenWidth = 320;
constexpr int32_t kMinScreenHeight = 200;
constexpr int32_t kMaxScreenSide = 16384;
// The design screen the banner's unit is taken from, and the phone canvas.
constexpr float kDesignWidth = 1280.0f;
constexpr float kDesignHeight = 720.0f;
constexpr float kPhoneWidth = 365.0f;
constexpr float kPhoneHeight = 650.0f;
// The phone never grows past this fraction of the screen's height: h / 680.
constexpr float kPhoneFitHeight = 680.0f;

struct OverlayLayout {
    float b = 1.0f;  // the banner's unit: the screen against the design screen
    float k = 1.0f;  // the phone's scale: b times the player's scale, kept on screen
    float phoneX = 0.0f;
    float phoneY = 0.0f;
};
OverlayLayout ComputeOverlayLayout(int32_t width, int32_t height, float uiScale);

void RenderFrame();

// A list's rectangles, then its texts, placed at origin (x, y) with factor k.
void DrawListAt(const DrawList& list, float x, float y, float k, bool shadows);

// Everything back to load time (a fresh process image of the simulated game).
void ResetRenderFrameForNewProcess();
