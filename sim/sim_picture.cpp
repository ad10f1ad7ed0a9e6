#include "sim/sim_picture.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "runtime/text_encoding.h"
#include "sim/sim.h"
#include "sim/sim_draw.h"
#include "sim/sim_font.h"

namespace sim {

namespace {

struct Canvas {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;

    void Blend(int64_t x, int64_t y, uint8_t r, uint8_t g, uint8_t b, uint32_t alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height || alpha == 0) return;
        uint8_t* p = &rgb[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 3];
        const uint8_t src[3] = {r, g, b};
        for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>((src[i] * alpha + p[i] * (255 - alpha)) / 255);
    }
    // A coverage buffer of w x h laid with its top left at (x, y).
    void BlendCoverage(const std::vector<uint8_t>& coverage, uint32_t w, uint32_t h, int64_t x, int64_t y, uint8_t r,
                       uint8_t g, uint8_t b, uint32_t alpha) {
        for (uint32_t row = 0; row < h; ++row) {
            for (uint32_t col = 0; col < w; ++col) {
                uint8_t cov = coverage[static_cast<size_t>(row) * w + col];
                if (cov != 0) Blend(x + col, y + row, r, g, b, cov * alpha / 255u);
            }
        }
    }
};

// Pixels [from, to) of a span given in floating pixels.
int64_t First(float v) { return static_cast<int64_t>(std::floor(v + 0.5f)); }

void FillRect(Canvas& canvas, const DrawCommand& c) {
    for (int64_t y = First(c.y); y < First(c.y + c.h); ++y) {
        for (int64_t x = First(c.x); x < First(c.x + c.w); ++x) canvas.Blend(x, y, c.r, c.g, c.b, c.a);
    }
}

void DrawQuad(Canvas& canvas, const DrawCommand& c, const std::map<uintptr_t, SimTexture>& textures) {
    if (c.texture == 0) {  // untextured: the vertex colour alone
        FillRect(canvas, c);
        return;
    }
    auto found = textures.find(c.texture);
    if (found == textures.end() || found->second.texels.empty() || c.w <= 0 || c.h <= 0) return;
    const SimTexture& t = found->second;
    for (int64_t y = First(c.y); y < First(c.y + c.h); ++y) {
        uint32_t v =
            std::min<uint32_t>(t.height - 1, static_cast<uint32_t>(std::max(0.0f, (y - c.y) / c.h * t.height)));
        for (int64_t x = First(c.x); x < First(c.x + c.w); ++x) {
            uint32_t u =
                std::min<uint32_t>(t.width - 1, static_cast<uint32_t>(std::max(0.0f, (x - c.x) / c.w * t.width)));
            uint32_t texel = t.texels[static_cast<size_t>(v) * t.width + u];
            uint32_t alpha = (texel >> 24) * c.a / 255;
            uint8_t r = static_cast<uint8_t>(((texel >> 16) & 0xFF) * c.r / 255);
            uint8_t g = static_cast<uint8_t>(((texel >> 8) & 0xFF) * c.g / 255);
            uint8_t b = static_cast<uint8_t>((texel & 0xFF) * c.b / 255);
            canvas.Blend(x, y, r, g, b, alpha);
        }
    }
}

// The real face that stands for a Windows face the overlay asks for.
FontFace RealFaceFor(const std::u16string& face) {
    if (face == u"Yu Gothic" || face == u"Microsoft YaHei") return FontFace::Cjk;
    if (face == u"Georgia") return FontFace::SerifBold;
    return FontFace::SansBold;
}

// A text texture drawn again with the real fonts as GDI would (the text at
// (1, 1) in its cell height), made into white texels whose alpha is the
// coverage, as the overlay makes them. Other textures stay as they are.
void RedrawTextTextures(std::map<uintptr_t, SimTexture>& textures) {
    for (auto& [handle, t] : textures) {
        if (t.wideText.empty() || t.px <= 0 || t.texels.size() != static_cast<size_t>(t.width) * t.height) continue;
        std::vector<uint8_t> coverage;
        if (!DrawRealText(t.wideText, RealFaceFor(t.face), t.px, 1.0f, 1.0f, static_cast<float>(t.width) - 2.0f,
                          t.width, t.height, coverage)) {
            return;
        }
        for (size_t i = 0; i < coverage.size(); ++i) t.texels[i] = static_cast<uint32_t>(coverage[i]) << 24 | 0xFFFFFFu;
    }
}

// A text of the game's printer: its cell height follows the y scale, and it
// keeps within the width the printer measures for it.
void DrawPrint(Canvas& canvas, const DrawCommand& c) {
    std::u16string text = BitmapCharacters(c.text);
    int32_t px = std::max(1, static_cast<int32_t>(kPrinterHeight * c.scaleY));
    float measured = 0.0f;
    for (char16_t ch : text) measured += kPrinterAdvance * c.scaleX * (IsWideCharacter(ch) ? 2.0f : 1.0f);
    uint32_t height = static_cast<uint32_t>(px + 2);
    uint32_t width = static_cast<uint32_t>(std::max(1.0f, measured) + 2.0f);
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * height, 0);
    if (DrawRealText(Utf8ToWide(c.text), FontFace::SansBold, px, 0.0f, 0.0f, measured, width, height, coverage)) {
        canvas.BlendCoverage(coverage, width, height, First(c.x), First(c.y), c.r, c.g, c.b, c.a);
        return;
    }
    // The bitmap font: drawn at the y size and squeezed to the printer's advance.
    width = 2;
    for (char16_t ch : text) width += GlyphAdvance(px, ch);
    DrawGlyphText(text, px, 0.0f, 0.0f, width, height, coverage);
    float squeeze = (kPrinterAdvance * c.scaleX) / static_cast<float>(std::max<uint32_t>(1, GlyphAdvance(px, u'A')));
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t cov = coverage[static_cast<size_t>(y) * width + x];
            if (cov == 0) continue;
            canvas.Blend(First(c.x + x * squeeze), First(c.y) + y, c.r, c.g, c.b, cov * c.a / 255u);
        }
    }
}

// A named ped: a square on the middle of its body and its name above it,
// each with a dark edge so it shows on any backdrop.
constexpr int64_t kMarkerHalf = 3;
constexpr int32_t kLabelPx = 14;
constexpr int64_t kLabelGap = 6;

void DrawMarker(Canvas& canvas, const PedMarker& marker) {
    const int64_t cx = First(marker.x);
    const int64_t cy = First(marker.y);
    for (int64_t y = cy - kMarkerHalf - 1; y <= cy + kMarkerHalf + 1; ++y) {
        for (int64_t x = cx - kMarkerHalf - 1; x <= cx + kMarkerHalf + 1; ++x) {
            bool edge = y < cy - kMarkerHalf || y > cy + kMarkerHalf || x < cx - kMarkerHalf || x > cx + kMarkerHalf;
            if (edge) {
                canvas.Blend(x, y, 0, 0, 0, 255);
            } else {
                canvas.Blend(x, y, kMarkerRgb[0], kMarkerRgb[1], kMarkerRgb[2], 255);
            }
        }
    }
    std::u16string name = Utf8ToWide(marker.name);
    uint32_t width = 4;
    for (char16_t ch : name) width += GlyphAdvance(kLabelPx, ch) + kLabelPx / 2;
    const uint32_t height = static_cast<uint32_t>(kLabelPx + 4);
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * height, 0);
    if (!DrawRealText(name, FontFace::SansBold, kLabelPx, 1.0f, 1.0f, static_cast<float>(width), width, height,
                      coverage)) {
        DrawGlyphText(name, kLabelPx, 1.0f, 1.0f, width, height, coverage);
    }
    // Centred over the marker by the text's own extent.
    uint32_t right = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            if (coverage[static_cast<size_t>(y) * width + x] != 0) right = std::max(right, x + 1);
        }
    }
    const int64_t left = cx - static_cast<int64_t>(right) / 2;
    const int64_t top = cy - kMarkerHalf - 1 - kLabelGap - static_cast<int64_t>(height);
    canvas.BlendCoverage(coverage, width, height, left + 1, top + 1, 0, 0, 0, 255);
    canvas.BlendCoverage(coverage, width, height, left, top, kMarkerRgb[0], kMarkerRgb[1], kMarkerRgb[2], 255);
}

void PutU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void PutChunk(std::string& png, const char* type, const std::string& data) {
    PutU32(png, static_cast<uint32_t>(data.size()));
    size_t start = png.size();
    png += type;
    png += data;
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(png.data() + start), static_cast<uInt>(png.size() - start));
    PutU32(png, static_cast<uint32_t>(crc));
}

// A PNG of 8-bit RGB rows, each filtered by its left neighbour (the backdrop
// and the overlay's flat panels then deflate to little); empty on failure.
std::string EncodePng(const Canvas& canvas) {
    const size_t stride = static_cast<size_t>(canvas.width) * 3;
    std::string raw;
    raw.reserve((stride + 1) * canvas.height);
    for (uint32_t y = 0; y < canvas.height; ++y) {
        raw += '\1';  // filter: sub
        const uint8_t* row = &canvas.rgb[y * stride];
        for (size_t i = 0; i < stride; ++i) raw += static_cast<char>(row[i] - (i >= 3 ? row[i - 3] : 0));
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutU32(header, canvas.width);
    PutU32(header, canvas.height);
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive filters, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", "");
    return png;
}
}  // namespace

bool WriteKeptFramePicture(uint32_t frame, const std::filesystem::path& file) {
    auto found = ScreenState().keptFrames.find(frame);
    if (found == ScreenState().keptFrames.end() || !found->second.rendered) return false;
    const KeptFrame& kept = found->second;
    Canvas canvas;
    canvas.width = static_cast<uint32_t>(std::clamp(kept.width, 1, 4096));
    canvas.height = static_cast<uint32_t>(std::clamp(kept.height, 1, 4096));
    canvas.rgb.resize(static_cast<size_t>(canvas.width) * canvas.height * 3);
    // The game's own picture stands behind the overlay: a plain dusk gradient.
    for (uint32_t y = 0; y < canvas.height; ++y) {
        uint8_t shade = static_cast<uint8_t>(90 - 50 * y / canvas.height);
        for (uint32_t x = 0; x < canvas.width; ++x) {
            uint8_t* p = &canvas.rgb[(static_cast<size_t>(y) * canvas.width + x) * 3];
            p[0] = shade;
            p[1] = static_cast<uint8_t>(shade + 8);
            p[2] = static_cast<uint8_t>(shade + 20);
        }
    }
    // The peds stand in the scene, under the overlay.
    for (const PedMarker& marker : kept.markers) DrawMarker(canvas, marker);
    std::map<uintptr_t, SimTexture> textures = kept.textures;
    RedrawTextTextures(textures);
    for (const DrawCommand& c : kept.commands) {
        if (c.kind == DrawKind::GameRect) FillRect(canvas, c);
        if (c.kind == DrawKind::Quad) DrawQuad(canvas, c, textures);
        if (c.kind == DrawKind::GamePrint) DrawPrint(canvas, c);
    }

    std::string bytes;
    if (file.extension() == ".ppm") {
        bytes = "P6\n" + std::to_string(canvas.width) + " " + std::to_string(canvas.height) + "\n255\n";
        bytes.append(reinterpret_cast<const char*>(canvas.rgb.data()), canvas.rgb.size());
    } else {
        bytes = EncodePng(canvas);
        if (bytes.empty()) return false;
    }
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace sim
