// GDI text rasterising through the host seam: the overlay's texts are drawn
// once into a bitmap and uploaded as a texture (see runtime/overlay_text.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Both calls use a memory device context compatible with the screen and the
// font CreateFontW(height px, weight 700, default character set, default
// precision, antialiased quality) of the face.

// GetTextExtentPoint32W of the text, in pixels. False when no device context
// or font can be made or the measuring fails.
bool OsMeasureText(const std::u16string& text, const std::u16string& face, int32_t px, uint32_t& width,
                   uint32_t& height);
// Draws the text in white on black at (1, 1) into a top-down 32-bit DIB
// section of width x height cleared to 0; `pixels` receives its width x height
// values as the DIB holds them (0x00RRGGBB). False on any failure.
bool OsRasterizeText(const std::u16string& text, const std::u16string& face, int32_t px, uint32_t width,
                     uint32_t height, std::vector<uint32_t>& pixels);

}  // namespace host
