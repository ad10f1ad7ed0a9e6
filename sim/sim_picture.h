// A picture of the kept frame for people to look at: the overlay's drawing
// over a plain backdrop, its texts in real fonts, and the peds a scenario
// named marked where they stand on the screen.
#pragma once

#include <cstdint>
#include <filesystem>

namespace sim {

// The colour of a ped's marker and name in a picture.
constexpr uint8_t kMarkerRgb[3] = {255, 64, 255};

// Writes a kept frame (the game's render count given to KeepFrame) as a
// compressed PNG (or PPM when the name ends in ".ppm"); false when the frame
// was not kept and rendered or the file cannot be written.
bool WriteKeptFramePicture(uint32_t frame, const std::filesystem::path& file);

}  // namespace sim
