// Image files through the host seam: their size and their pixels, scaled.
//
// The real half decodes with the Windows imaging component (WIC) and scales
// with its high-quality (Fant) scaler; the simulated half reads the PNG files
// of the project's own tests and pictures (8-bit RGB or RGBA) and scales by
// nearest pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The size of the file's first frame; false when it cannot be decoded or a
// side is 0.
bool OsReadImageSize(const std::u16string& path, uint32_t& width, uint32_t& height);
// The first frame scaled to width x height (unscaled when that is its size),
// as rows of 32-bit ARGB values (alpha in the top byte); false on any
// failure.
bool OsDecodeImage(const std::u16string& path, uint32_t width, uint32_t height, std::vector<uint32_t>& argb);

}  // namespace host
