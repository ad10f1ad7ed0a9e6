// The vitals panel: CJ's honor and body statistics while the Vitals key is held.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/draw_list.h"

// The player statistics the panel shows, read in this order.
constexpr std::array<uint16_t, 5> kVitalsStatIds = {22, 23, 21, 225, 25};

// A list in screen pixels for a screen of width x height.
DrawList BuildVitalsPanel(int32_t honor, const std::array<float, 5>& stats, int32_t width, int32_t height);
// Appends a left-aligned text without shadow, the key translated.
void AddVitalsText(DrawList& list, float x, float y, float wrapWidth, float size, const std::string& key, Rgba colour);
