/*
 * Draws strings from cached textures and falls back to the game's printer when that fails.
 * DrawTextAt looks up the translated string, which remembers its last texture, and passes it to
 * DrawCachedWideText; that reuses the texture, finds it by key or renders it. Emptying the texture
 * cache raises a generation count, which is how remembered pointers are known to be stale. Caches
 * and scratch buffers are shared without a lock, so drawing calls must not overlap. The
 * line-breaking functions at the end use none of this state.
 */
#include "runtime/overlay_text.h"

#include <algorithm>

#include "runtime/host/game_draw.h"
#include "runtime/host/text_raster.h"
#include "runtime/language_catalog.h"
#include "runtime/settings.h"
#include "runtime/text_encoding.h"

// Being a map, it leaves existing entries in place when others are added, so ShownText may point
// at them. Entries go only all together, through ReleaseTextureCache.
TextTextureCache textTextureCache;
ShownTextCache shownTextCache;

namespace {
constexpr int32_t kJapanese = 5;
// Characters from here to kLastCjk take the CJK face.
constexpr char16_t kFirstCjk = 0x3000;
// Inclusive. Hangul syllables, from 0xAC00, lie outside it.
constexpr char16_t kLastCjk = 0x9FFF;
// The rasteriser's margin around the measured text (pixels).
constexpr uint32_t kTextMargin = 4;

// The texture path uses this as it is; the printer path multiplies it by the scale.
constexpr float kShadowOffset = 1.5f;  // pixels, right and down
// The alpha is fixed, so a shadow does not follow the alpha of its text, while an outline does.
constexpr Rgba kShadowColour{0, 0, 0, 210};
constexpr float kOutlineAxis = 1.6f;
// A diagonal step of 1.2 on both axes is about 1.7 long, close to the 1.6 of the straight ones, so
// the outline is nearly even all round.
constexpr float kOutlineDiagonal = 1.2f;
constexpr float kOutlineOffsets[8][2] = {{-kOutlineAxis, 0},
                                         {kOutlineAxis, 0},
                                         {0, -kOutlineAxis},
                                         {0, kOutlineAxis},
                                         {-kOutlineDiagonal, -kOutlineDiagonal},
                                         {kOutlineDiagonal, -kOutlineDiagonal},
                                         {-kOutlineDiagonal, kOutlineDiagonal},
                                         {kOutlineDiagonal, kOutlineDiagonal}};
constexpr uint8_t kOutlineRgb[3] = {8, 7, 6};

// The game's font at scale 1 is 40 units per pixel of size across and 20 down.
constexpr float kPrinterScaleX = 40.0f;
// A size of 20 therefore becomes 0.5 across and 1.0 down.
constexpr float kPrinterScaleY = 20.0f;

// Kept between calls so drawing a text allocates nothing once warm, and a
// new text's texture only the cache's own entry.
std::u16string keyScratch;
// RenderTextTexture takes a string, not a view, so the text is copied here first.
std::u16string textScratch;
std::vector<uint32_t> pixelScratch;
std::vector<host::QuadVertex> quadScratch;
// Counts the texture cache's emptyings (from 1): a texture remembered at an
// older count may be released.
uint64_t textureGeneration = 1;

void AppendDecimal(std::u16string& out, int32_t value) {
    for (char c : std::to_string(value)) out += static_cast<char16_t>(c);
}

// The numbers come first and hold no colon, so a text with colons cannot be mistaken for another
// key. The language is included because it can change the font face for the same text.
void AppendCacheKey(std::u16string& out, int32_t language, int32_t px, std::u16string_view text) {
    AppendDecimal(out, language);
    out += u':';
    AppendDecimal(out, px);
    out += u':';
    out += text;
}

// With x = 100, a wrap width of 200 and a text 50 wide, right gives 250 and centre 175; other
// values align left. Callers limit the width to the wrap width, so the text does not start left of
// x.
float AlignedX(float x, float wrapWidth, float width, int32_t align) {
    if (align == ALIGN_RIGHT) return x + (wrapWidth - width);
    if (align == ALIGN_CENTRE) return x + (wrapWidth - width) / 2.0f;
    return x;
}

void PrintWithGamePrinter(float x, float y, float wrapWidth, float size, float scale, const std::string& text,
                          Rgba colour, int32_t align, bool shadow) {
    float scaleX = size / kPrinterScaleX * scale;
    float scaleY = size / kPrinterScaleY * scale;
    // The scale must be set before measuring, as the width is taken at the current scale.
    host::HostSetTextScale(scaleX, scaleY);
    float width = host::HostTextWidth(text);
    // A text too wide is squeezed across only: 300 in a space of 200 gets two thirds of scaleX and
    // keeps its height. It then fills the wrap width, hence the min in the alignment below.
    if (width > wrapWidth && width > 0.0f) host::HostSetTextScale(scaleX * wrapWidth / width, scaleY);
    x = AlignedX(x, wrapWidth, std::min(wrapWidth, width), align);
    if (shadow) {
        // Printed first so that the text lies over it; the text's own colour must be set again
        // afterwards.
        host::HostSetTextColour(kShadowColour.r, kShadowColour.g, kShadowColour.b, kShadowColour.a);
        host::HostPrintText(x + kShadowOffset * scale, y + kShadowOffset * scale, text);
    }
    host::HostSetTextColour(colour.r, colour.g, colour.b, colour.a);
    host::HostPrintText(x, y, text);
}
}  // namespace

uint32_t PackArgb(Rgba c) {
    return static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

// Appends without clearing, so a caller can gather several quads for one draw call.
void AppendScreenQuad(std::vector<host::QuadVertex>& out, float x, float y, float w, float h, uint32_t argb) {
    const float left = x - 0.5f;
    const float top = y - 0.5f;
    out.push_back({left, top, 0.0f, 1.0f, argb, 0.0f, 0.0f});
    out.push_back({left + w, top, 0.0f, 1.0f, argb, 1.0f, 0.0f});
    out.push_back({left, top + h, 0.0f, 1.0f, argb, 0.0f, 1.0f});
    out.push_back({left + w, top + h, 0.0f, 1.0f, argb, 1.0f, 1.0f});
}

// Adding a half and cutting off the fraction rounds: 17.5 gives 18. Clamping before the cast keeps
// huge sizes within the integer's range; 5 gives 8 and 200 gives 96.
int32_t TextPixelSize(float pixelSize) {
    return static_cast<int32_t>(
        std::clamp(pixelSize + 0.5f, static_cast<float>(kMinTextPx), static_cast<float>(kMaxTextPx)));
}

std::u16string TextCacheKey(int32_t language, int32_t px, std::u16string_view text) {
    std::u16string key;
    AppendCacheKey(key, language, px, text);
    return key;
}

const std::u16string& TextFontFace(int32_t language, std::u16string_view text, int32_t px) {
    static const std::u16string japanese = u"Yu Gothic";
    static const std::u16string cjk = u"Microsoft YaHei";
    static const std::u16string small = u"Tahoma";
    static const std::u16string display = u"Georgia";
    // Tested before the scan, since Japanese text has characters in the CJK range too and would
    // otherwise take the other face.
    if (language == kJapanese) return japanese;
    for (char16_t c : text) {
        // One such character decides the face of the whole text.
        if (c >= kFirstCjk && c <= kLastCjk) return cjk;
    }
    return px < kDisplayFontPx ? small : display;
}

CachedTextTexture RenderTextTexture(host::D3DDevice device, const std::u16string& text, int32_t px) {
    const std::u16string& face = TextFontFace(languageIndex, text, px);
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t>& pixels = pixelScratch;
    const host::TextBox box{kTextMargin, kMaxTextTextureWidth, kMaxTextTextureHeight};
    // The pixel count must match the reported size, because the upload is told only width and
    // height. Widening to size_t keeps the product from overflowing 32 bits.
    if (!host::OsRasterizeText(text, face, px, box, width, height, pixels) || pixels.size() != size_t{width} * height) {
        return {};
    }
    // White text on black: the brightest channel is the coverage, which
    // becomes the alpha of a white texel.
    for (uint32_t& p : pixels) {
        // A grey pixel 0x808080 becomes 0x80FFFFFF. White texels leave the colour to the vertices,
        // so one texture serves every colour as well as the shadow and the outline.
        uint32_t alpha = std::max({p & 0xFFu, (p >> 8) & 0xFFu, (p >> 16) & 0xFFu});
        p = alpha << 24 | 0xFFFFFFu;
    }
    host::D3DTexture texture = host::OsCreateTexture(device, width, height, pixels.data());
    // The scratch keeps the room of an ordinary line (a banner or a phone
    // row is well under this); a rare long text gives its memory back.
    constexpr size_t kKeptPixels = 64 * 1024;
    // Done after the upload, which still reads the pixels. Swapping with an empty vector gives the
    // memory back, whereas clear() would keep it.
    if (pixels.capacity() > kKeptPixels) std::vector<uint32_t>().swap(pixels);
    if (texture == 0) return {};
    return CachedTextTexture{texture, width, height};
}

// The handles are released before the entries holding them go, and the raised count makes every
// remembered pointer stale.
void ReleaseTextureCache() {
    for (auto& [key, entry] : textTextureCache.entries) host::OsReleaseTexture(entry.texture);
    textTextureCache.entries.clear();
    ++textureGeneration;
}

namespace {
// DrawCachedText for a text already in UTF-16.
// `shown`, when given, remembers the texture for the next draw of the same
// text (its language is that of the shown-text cache, emptied when the
// language changes).
bool DrawCachedWideText(host::D3DDevice device, float x, float y, float wrapWidth, float pixelSize,
                        std::u16string_view wide, Rgba colour, int32_t align, bool shadow, bool outline,
                        const ShownText* shown = nullptr) {
    if (device == 0 || !host::OsDeviceUsable(device) || wide.empty()) return false;
    if (device != textTextureCache.device) {
        ReleaseTextureCache();
        textTextureCache.device = device;
    }
    // Emptied before the lookup, even if this text is cached, so the entry found below cannot
    // vanish during the draw.
    if (textTextureCache.entries.size() >= kTextCacheLimit) ReleaseTextureCache();

    int32_t px = TextPixelSize(pixelSize);
    const CachedTextTexture* remembered = nullptr;
    // A new ShownText has generation 0, which cannot match a count that starts at 1. The size is
    // compared because one key may be drawn at several sizes.
    if (shown != nullptr && shown->generation == textureGeneration && shown->px == px) remembered = shown->texture;
    if (remembered == nullptr) {
        keyScratch.clear();
        AppendCacheKey(keyScratch, languageIndex, px, wide);
        auto found = textTextureCache.entries.find(keyScratch);
        if (found == textTextureCache.entries.end()) {
            textScratch.assign(wide);
            // A failed rendering is stored as well, with texture 0: the text then takes the
            // fallback without being rasterised again until the cache is emptied.
            found = textTextureCache.entries.emplace(keyScratch, RenderTextTexture(device, textScratch, px)).first;
        }
        remembered = &found->second;
        if (shown != nullptr) {
            shown->texture = remembered;
            shown->px = px;
            shown->generation = textureGeneration;
        }
    }
    const CachedTextTexture& entry = *remembered;
    if (entry.texture == 0) return false;

    // A texture wider than the wrap width is squeezed into it, not cropped, and keeps its height.
    float drawW = std::min(static_cast<float>(entry.width), wrapWidth);
    float drawH = static_cast<float>(entry.height);
    x = AlignedX(x, wrapWidth, drawW, align);

    quadScratch.clear();
    if (outline) {
        uint32_t outlineArgb = PackArgb(Rgba{kOutlineRgb[0], kOutlineRgb[1], kOutlineRgb[2], colour.a});
        // Eight dark copies go under the text. All nine quads use the same texture, so one draw
        // call is enough, and the text comes last to lie on top.
        for (const auto& offset : kOutlineOffsets) {
            AppendScreenQuad(quadScratch, x + offset[0], y + offset[1], drawW, drawH, outlineArgb);
        }
    } else if (shadow) {
        AppendScreenQuad(quadScratch, x + kShadowOffset, y + kShadowOffset, drawW, drawH, PackArgb(kShadowColour));
    }
    AppendScreenQuad(quadScratch, x, y, drawW, drawH, PackArgb(colour));
    return host::OsDrawOverlayQuads(device, entry.texture, quadScratch.data(), quadScratch.size());
}
}  // namespace

const ShownText& ShownTextForKey(std::string_view key) {
    ShownTextCache& cache = shownTextCache;
    if (cache.language != languageIndex || cache.catalogRevision != languageCatalog.revision) {
        cache.entries.clear();
        cache.language = languageIndex;
        cache.catalogRevision = languageCatalog.revision;
    }
    auto found = cache.entries.find(key);
    if (found != cache.entries.end()) return found->second;
    // This drops the remembered texture pointers too, but the textures stay in their own cache and
    // are found again by key.
    if (cache.entries.size() >= kShownTextLimit) cache.entries.clear();
    std::string text = TextForKey(key);
    // Converted before the next statement moves the text away.
    std::u16string wide = Utf8ToWide(text);
    return cache.entries.emplace(std::string(key), ShownText{std::move(text), std::move(wide)}).first->second;
}

// Draws the text untranslated and remembers nothing between calls, so each call converts it and
// builds its key.
bool DrawCachedText(host::D3DDevice device, float x, float y, float wrapWidth, float pixelSize, std::string_view text,
                    Rgba colour, int32_t align, bool shadow, bool outline) {
    if (text.empty()) return false;
    return DrawCachedWideText(device, x, y, wrapWidth, pixelSize, Utf8ToWide(text), colour, align, shadow, outline);
}

void DrawTextAt(float x, float y, float wrapWidth, float size, float scale, std::string_view text, Rgba colour,
                int32_t align, bool shadow) {
    const ShownText& shown = ShownTextForKey(text);
    if (DrawCachedWideText(host::HostDirect3DDevice(), x, y, wrapWidth, size * scale, shown.wide, colour, align, shadow,
                           false, &shown)) {
        return;
    }
    // The printer shows the translated text too: every shown string goes
    // through the catalog, whichever path draws it.
    PrintWithGamePrinter(x, y, wrapWidth, size, scale, shown.text, colour, align, shadow);
}

void DrawFilledRect(float x, float y, float w, float h, Rgba colour) {
    // The drawer is given the bottom edge before the top one: left, bottom, right, top.
    host::HostDrawRectangle(x, y + h, x + w, y, colour.r, colour.g, colour.b, colour.a);
}

void ResetOverlayTextForNewProcess() {
    // Comes before the caches are replaced, while the handles are still known. The generation
    // count is not set back, so older pointers cannot match again.
    ReleaseTextureCache();
    textTextureCache = TextTextureCache{};
    shownTextCache = ShownTextCache{};
}

namespace {
// Bytes in the UTF-8 sequence a lead byte starts.
size_t SequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    // Also the answer for stray continuation bytes, so the position may pass the end of the text;
    // FirstWrappedLine limits it.
    return 4;
}
}  // namespace

// Ends because each line taken from a text that is not empty holds at least one byte.
std::vector<std::string> WrapTextLines(std::string_view text, int32_t columns) {
    std::vector<std::string> lines;
    while (!text.empty()) lines.emplace_back(TakeWrappedLine(text, columns));
    return lines;
}

std::string_view TakeWrappedLine(std::string_view& text, int32_t columns) {
    const std::string_view line = FirstWrappedLine(text, columns);
    const size_t cut = line.size();
    // Drops a single blank; further ones begin the next line. The returned line is a view, so the
    // caller's buffer must outlive it.
    text.remove_prefix(cut < text.size() && text[cut] == ' ' ? cut + 1 : cut);
    return line;
}

// Walks whole characters until the columns are used up, then goes back to the last blank. "hello
// world" at 7 columns stops after the "w" and is cut at the blank to "hello". Fewer than one
// column counts as one.
std::string_view FirstWrappedLine(std::string_view text, int32_t columns) {
    const size_t limit = static_cast<size_t>(std::max(columns, 1));
    size_t pos = 0;
    size_t width = 0;
    size_t lastBlank = std::string_view::npos;
    while (pos < text.size()) {
        uint8_t lead = static_cast<uint8_t>(text[pos]);
        if (lead == ' ') lastBlank = pos;
        width += lead >= 0xE3 ? 2 : 1;  // CJK and wider take two columns
        // A wide character that would pass the limit is left for the next line. The first one is
        // taken regardless, or a limit of one column would make no progress.
        if (width > limit && pos != 0) break;
        pos += SequenceLength(lead);
        if (width >= limit) break;
    }
    size_t cut = std::min(pos, text.size());
    // A text that fits whole is not cut. A blank at position 0 does not count, as it would give an
    // empty line.
    if (cut < text.size() && lastBlank != std::string_view::npos && lastBlank > 0) cut = lastBlank;
    return text.substr(0, cut);
}
