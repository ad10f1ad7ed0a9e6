// The overlay's drawing primitives: texts rasterised once with GDI into
// cached textures and drawn as screen quads on the game's device, the game's
// own text printer as the fallback, and filled rectangles through the game's
// rectangle drawer.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/draw_list.h"
#include "runtime/host/d3d.h"

struct CachedTextTexture {
    host::D3DTexture texture = 0;  // 0 when rendering failed: the text takes the fallback path
    uint32_t width = 0;
    uint32_t height = 0;
};

// What a drawn text key shows: its text in the current language, as
// TextForKey gives it (UTF-8), and the same text in UTF-16 for the
// rasteriser.
struct ShownText {
    std::string text;
    std::u16string wide;
    // The texture this text was last drawn with, at `px` pixels: a steady
    // frame draws it again without building its texture key or searching
    // the texture cache (`generation` tells whether that cache was emptied
    // since).
    mutable const CachedTextTexture* texture = nullptr;
    mutable int32_t px = 0;
    mutable uint64_t generation = 0;
};
// Drawn keys and what they show, for one language and one catalog revision;
// emptied when either changes and flushed whole when full. A steady frame
// draws the same keys again and again: each then costs one lookup here, no
// pattern search, no conversion and no allocation.
struct ShownTextCache {
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::unordered_map<std::string, ShownText, KeyHash, std::equal_to<>> entries;
    int32_t language = 0;
    uint64_t catalogRevision = 0;
};
extern ShownTextCache shownTextCache;
constexpr size_t kShownTextLimit = 512;

// The shown text of a key in the current language (see ShownTextCache). The
// reference holds until the next call.
const ShownText& ShownTextForKey(std::string_view key);

// Keyed by language index, pixel size and text ("3:18:Hello"). Follows the
// device (a new device flushes it) and is flushed whole when full.
struct TextTextureCache {
    std::map<std::u16string, CachedTextTexture, std::less<>> entries;
    host::D3DDevice device = 0;
};
extern TextTextureCache textTextureCache;

constexpr size_t kTextCacheLimit = 384;
constexpr int32_t kMinTextPx = 8;
constexpr int32_t kMaxTextPx = 96;
constexpr uint32_t kMaxTextTextureWidth = 2048;
constexpr uint32_t kMaxTextTextureHeight = 160;
// Fonts of at least this many pixels take the display face.
constexpr int32_t kDisplayFontPx = 28;

// The whole pixel size a text is rasterised at: rounded, 8..96.
int32_t TextPixelSize(float pixelSize);
std::u16string TextCacheKey(int32_t language, int32_t px, std::u16string_view text);
const std::u16string& TextFontFace(int32_t language, std::u16string_view text, int32_t px);
// Rasterises the text and uploads it as white with the text's coverage as
// alpha; an empty result (no texture) on any failure.
CachedTextTexture RenderTextTexture(host::D3DDevice device, const std::u16string& text, int32_t px);
void ReleaseTextureCache();

// Draws a UTF-8 text from its cached texture; false when the device is lost
// or missing, the text is empty or its texture cannot be made (the caller
// falls back). The outline pass wins over the shadow pass.
bool DrawCachedText(host::D3DDevice device, float x, float y, float wrapWidth, float pixelSize, std::string_view text,
                    Rgba colour, int32_t align, bool shadow, bool outline);
// Translates the text and draws it, through the texture cache or else the
// game's printer; size in design units, multiplied by scale.
void DrawTextAt(float x, float y, float wrapWidth, float size, float scale, std::string_view text, Rgba colour,
                int32_t align, bool shadow);
void DrawFilledRect(float x, float y, float w, float h, Rgba colour);

// A screen quad's four vertices (top-left, top-right, bottom-left,
// bottom-right), shifted half a pixel so texels meet pixels, uv 0..1.
void AppendScreenQuad(std::vector<host::QuadVertex>& out, float x, float y, float w, float h, uint32_t argb);
uint32_t PackArgb(Rgba colour);

// Everything back to load time (a fresh process image of the simulated game).
void ResetOverlayTextForNewProcess();

// Breaks UTF-8 text into lines of at most `columns` columns (CJK and wider
// characters count two), at the last blank where there is one.
std::vector<std::string> WrapTextLines(std::string_view text, int32_t columns);
// The first of those lines, a view into `text` ("" for "").
std::string_view FirstWrappedLine(std::string_view text, int32_t columns);
// The first line, with `text` moved past it (and past the blank it broke at).
std::string_view TakeWrappedLine(std::string_view& text, int32_t columns);
