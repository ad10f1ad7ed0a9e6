/*
 * Rasterizes UTF-16 text through FreeType into an 8-bit coverage buffer. The library and its faces
 * live in one shared record, which the first query or draw fills and UnloadRealFonts empties; a
 * load that fails is not tried again until then. Text is split into code points, and each takes
 * the first face that holds a glyph for it. Drawing makes two passes: one measures the natural
 * width to find the squeeze, the next renders glyph by glyph along a pen.
 */
#include "sim/sim_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "sim/sim_draw.h"

namespace sim {

namespace {
// Must equal the number of FontFace values, since FaceOf uses the enum value as the index.
constexpr size_t kFaceCount = 3;

struct LoadedFonts {
    bool tried = false;
    FT_Library library = nullptr;
    std::array<FT_Face, kFaceCount> faces{};  // by FontFace; null when its files are missing
};
LoadedFonts fonts;

// Debian's folders of fonts-dejavu-core and fonts-droid-fallback.
constexpr const char* kFontFolders[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/droid",
                                        "/usr/share/fonts-droid-fallback/truetype"};
// The files of each face, the first found wins.
constexpr std::array<std::array<const char*, 2>, kFaceCount> kFaceFiles = {{
    {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"},
    {"DejaVuSerif-Bold.ttf", "DejaVuSerif.ttf"},
    {"DroidSansFallbackFull.ttf", "DroidSansFallback.ttf"},
}};

std::vector<std::filesystem::path> FontFolders() {
    if (const char* chosen = std::getenv("MIREVALE_SIM_FONTS")) return {std::filesystem::path(chosen)};
    return {std::begin(kFontFolders), std::end(kFontFolders)};
}

// Files are the outer loop, so a bold file in the last folder beats the regular one in the first.
// A file FreeType rejects is passed over and the search goes on.
FT_Face OpenFace(const std::array<const char*, 2>& files) {
    std::error_code error;
    for (const char* file : files) {
        for (const std::filesystem::path& folder : FontFolders()) {
            std::filesystem::path path = folder / file;
            // The error_code overload reports a failed lookup as false instead of throwing. With
            // an empty folder the path would be relative to the working directory.
            if (folder.empty() || !std::filesystem::is_regular_file(path, error)) continue;
            FT_Face face = nullptr;
            if (FT_New_Face(fonts.library, path.c_str(), 0, &face) == 0) return face;
        }
    }
    return nullptr;
}

void LoadFonts() {
    if (fonts.tried) return;
    fonts.tried = true;
    if (FT_Init_FreeType(&fonts.library) != 0) {
        fonts.library = nullptr;
        return;
    }
    for (size_t i = 0; i < kFaceCount; ++i) fonts.faces[i] = OpenFace(kFaceFiles[i]);
}

FT_Face FaceOf(FontFace face) { return fonts.faces[static_cast<size_t>(face)]; }

// The face that draws a character: the asked one, else the sans face, else
// the CJK face; null when none has a glyph for it.
FT_Face FaceFor(FontFace asked, char32_t c, FT_UInt& glyph) {
    for (FontFace face : {asked, FontFace::SansBold, FontFace::Cjk}) {
        FT_Face f = FaceOf(face);
        // FreeType returns index 0 for a character the face lacks, so 0 moves on to the next face.
        if (f != nullptr && (glyph = FT_Get_Char_Index(f, c)) != 0) return f;
    }
    return nullptr;
}

// A cell height of px pixels, as the Windows font height is.
void SizeFace(FT_Face face, int32_t px) {
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    // FreeType takes the height in 1/64 pixel, so 20 px becomes 1280; the width left at zero
    // scales along with it.
    request.height = static_cast<FT_Long>(px) * 64;
    FT_Request_Size(face, &request);
}

// Joins surrogate pairs: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone
// surrogate passes through as its own value.
std::u32string CodePoints(const std::u16string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out += c;
    }
    return out;
}

// A character's advance in pixels.
float Advance(FontFace asked, char32_t c, int32_t px) {
    FT_UInt glyph = 0;
    FT_Face face = FaceFor(asked, c, glyph);
    if (face == nullptr) return static_cast<float>(GlyphAdvance(px, c < 0x10000 ? static_cast<char16_t>(c) : u'?'));
    // Faces are shared by texts of different sizes, so the size is set before the glyph is loaded.
    SizeFace(face, px);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) return 0.0f;
    return static_cast<float>(face->glyph->advance.x) / 64.0f;
}

// The higher value wins, so overlapping glyphs and columns squeezed onto one pixel don't weaken
// each other. Points outside the picture are dropped, which clips the text.
void Keep(std::vector<uint8_t>& coverage, uint32_t width, uint32_t height, int64_t x, int64_t y, uint8_t value) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t& cell = coverage[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
    cell = std::max(cell, value);
}
}  // namespace

bool RealFontsAvailable() {
    LoadFonts();
    return FaceOf(FontFace::SansBold) != nullptr;
}

bool RealFontsCover(const std::u16string& text, FontFace face) {
    if (!RealFontsAvailable()) return false;
    FT_UInt glyph = 0;
    for (char32_t c : CodePoints(text)) {
        // Control characters count as covered because DrawRealText skips them.
        if (c >= 0x20 && FaceFor(face, c, glyph) == nullptr) return false;
    }
    return true;
}

void UnloadRealFonts() {
    for (FT_Face& face : fonts.faces) {
        // Faces go before the library, as FT_Done_FreeType frees the faces it still owns and would
        // leave these handles dangling.
        if (face != nullptr) FT_Done_Face(face);
        face = nullptr;
    }
    if (fonts.library != nullptr) FT_Done_FreeType(fonts.library);
    fonts = LoadedFonts{};
}

bool DrawRealText(const std::u16string& text, FontFace asked, int32_t px, float x, float y, float maxWidth,
                  uint32_t width, uint32_t height, std::vector<uint8_t>& coverage) {
    if (!RealFontsAvailable() || px <= 0) return false;
    // RealFontsAvailable has just shown the sans face to be loaded, so base below can't be null.
    if (FaceOf(asked) == nullptr) asked = FontFace::SansBold;
    // Resizing keeps what is already there, so several texts can be drawn into one buffer of the
    // same size.
    coverage.resize(static_cast<size_t>(width) * height, 0);
    std::u32string chars = CodePoints(text);
    float natural = 0.0f;
    for (char32_t c : chars) natural += c < 0x20 ? 0.0f : Advance(asked, c, px);
    // A natural width of 200 with maxWidth 150 gives 0.75; text that fits keeps 1 and is not
    // stretched.
    const float squeeze = natural > maxWidth && natural > 0.0f ? std::max(0.0f, maxWidth) / natural : 1.0f;

    FT_Face base = FaceOf(asked);
    SizeFace(base, px);
    // The asked face sets the baseline for the whole text, so glyphs borrowed from another face
    // sit on the same line.
    const float baseline = y + static_cast<float>(base->size->metrics.ascender) / 64.0f;
    float pen = 0.0f;
    for (char32_t c : chars) {
        if (c < 0x20) continue;
        FT_UInt glyph = 0;
        FT_Face face = FaceFor(asked, c, glyph);
        if (face == nullptr) {
            std::vector<uint8_t> box;
            DrawGlyphText(std::u16string(1, c < 0x10000 ? static_cast<char16_t>(c) : u'?'), px, x + pen * squeeze, y,
                          width, height, box);
            for (size_t i = 0; i < box.size(); ++i) coverage[i] = std::max(coverage[i], box[i]);
            pen += Advance(asked, c, px);
            continue;
        }
        SizeFace(face, px);
        // Leaving the pen where it is agrees with Advance, which measured such a glyph as 0.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                const int64_t ty = static_cast<int64_t>(std::floor(baseline)) - slot->bitmap_top + row;
                for (unsigned col = 0; col < bitmap.width; ++col) {
                    const uint8_t value = bitmap.buffer[static_cast<ptrdiff_t>(row) * bitmap.pitch + col];
                    if (value == 0) continue;
                    const float gx = pen + static_cast<float>(slot->bitmap_left) + static_cast<float>(col);
                    Keep(coverage, width, height, static_cast<int64_t>(std::floor(x + gx * squeeze)), ty, value);
                }
            }
        }
        pen += static_cast<float>(slot->advance.x) / 64.0f;
    }
    return true;
}

}  // namespace sim
