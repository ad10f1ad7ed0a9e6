// GDI text rasterising through the host seam: the overlay's texts are drawn
// once into a bitmap and uploaded as a texture (see runtime/overlay_text.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The bitmap a text is drawn into: its measured extent and `margin` more
// pixels each way, at most maxWidth x maxHeight.
struct TextBox {
    uint32_t margin = 0;
    uint32_t maxWidth = 0;
    uint32_t maxHeight = 0;
};

// The box's size for a measured extent (pixels).
inline void FitTextBox(const TextBox& box, uint64_t extentW, uint64_t extentH, uint32_t& width, uint32_t& height) {
    width = static_cast<uint32_t>(std::min<uint64_t>(extentW + box.margin, box.maxWidth));
    height = static_cast<uint32_t>(std::min<uint64_t>(extentH + box.margin, box.maxHeight));
}

// With one memory device context compatible with the screen and the font
// CreateFontW(height px, weight 700, default character set, default
// precision, antialiased quality) of the face: measures the text
// (GetTextExtentPoint32W) and draws it in white on black at (1, 1) into a
// top-down 32-bit DIB section of the box's size for that extent, cleared to
// 0. `width` and `height` receive that size and `pixels` its width x height
// values as the DIB holds them (0x00RRGGBB). False on any failure (no
// context or font, a failed measure, an empty box, no bitmap, no text drawn).
bool OsRasterizeText(const std::u16string& text, const std::u16string& face, int32_t px, const TextBox& box,
                     uint32_t& width, uint32_t& height, std::vector<uint32_t>& pixels);

}  // namespace host
