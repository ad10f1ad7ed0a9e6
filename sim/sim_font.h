// Real fonts for the simulator's pictures: DejaVu for Latin and Cyrillic
// texts and a CJK fallback face for Chinese and Japanese, drawn with
// FreeType, so a picture reads as the game's screen does. Pictures fall back
// to the built-in bitmap font when the font files are missing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

enum class FontFace : uint8_t {
    SansBold,   // the overlay's small text and the game's printer
    SerifBold,  // the overlay's display text
    Cjk,        // Chinese and Japanese
};

// Whether the Latin face could be loaded. The fonts are looked up in the
// folder MIREVALE_SIM_FONTS names when it is set, else in Debian's folders of
// fonts-dejavu-core and fonts-droid-fallback.
bool RealFontsAvailable();
// Forgets the loaded faces (the next call looks the files up again).
void UnloadRealFonts();

// Whether every character of the text has a glyph in a loaded face.
bool RealFontsCover(const std::u16string& text, FontFace face);

// Draws `text` at a cell height of px pixels with the cell's top left at
// (x, y) into `coverage` (width x height, 0..255, kept where it is higher).
// A text wider than maxWidth is squeezed across to fit. A character no face
// holds is drawn with the bitmap font. False when no real font is loaded.
bool DrawRealText(const std::u16string& text, FontFace face, int32_t px, float x, float y, float maxWidth,
                  uint32_t width, uint32_t height, std::vector<uint8_t>& coverage);

}  // namespace sim
