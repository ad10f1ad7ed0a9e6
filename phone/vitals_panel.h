// The vitals panel: CJ's honor and body statistics while the Vitals key is held.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/draw_list.h"

// The player statistics the panel shows, read in this order.
constexpr std::array<uint16_t, 5> kVitalsStatIds = {22, 23, 21, 225, 25};

// A list in screen pixels for a screen of width x height.
DrawList BuildVitalsPanel(int32_t honor, const std::array<float, 5>& stats, int32_t width, int32_t height);
