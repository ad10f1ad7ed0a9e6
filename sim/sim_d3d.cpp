// The simulated screen's Windows side: the Direct3D device's textures and
// quads and the GDI text rasteriser, drawing with the built-in bitmap font
// (so tests see the same texels everywhere; pictures redraw the texts with
// real fonts).
#include "runtime/host/d3d.h"
#include "runtime/host/text_raster.h"
#include "runtime/text_encoding.h"
#include "sim/sim_draw.h"

namespace {
// Synthetic texture handles: far from every other synthetic address.
constexpr uintptr_t kFirstTexture = 0x20000000;
constexpr uintptr_t kTextureStride = 0x10;
}  // namespace

namespace host {

// OsCreateTexture and OsDrawOverlayQuads do not look at deviceLost, so a caller that must stop on
// a lost device has to ask here first.
bool OsDeviceUsable(D3DDevice device) { return device != 0 && !sim::ScreenState().deviceLost; }

D3DTexture OsCreateTexture(D3DDevice device, uint32_t width, uint32_t height, const uint32_t* texels) {
    sim::Screen& screen = sim::ScreenState();
    // Taken and cleared before the failure checks, so a texture that cannot be made still uses up
    // its text and a later, unrelated texture does not inherit it. The explicit clears are needed
    // because a moved-from string has no guaranteed content.
    std::string text = std::move(screen.pendingTextureText);
    std::u16string wide = std::move(screen.pendingTextureWide);
    std::u16string face = std::move(screen.pendingTextureFace);
    int32_t px = screen.pendingTexturePx;
    screen.pendingTextureText.clear();
    screen.pendingTextureWide.clear();
    screen.pendingTextureFace.clear();
    screen.pendingTexturePx = 0;
    if (device == 0 || screen.failTextures || width == 0 || height == 0) return 0;
    // Built from a count that release does not lower, so a handle is not reused before a reset:
    // the first is 0x20000000, the third 0x20000020.
    D3DTexture texture = kFirstTexture + screen.texturesCreated * kTextureStride;
    ++screen.texturesCreated;
    sim::SimTexture& t = screen.textures[texture];
    t.width = width;
    t.height = height;
    t.texels.assign(texels, texels + static_cast<size_t>(width) * height);
    t.text = std::move(text);
    t.wideText = std::move(wide);
    t.face = std::move(face);
    t.px = px;
    return texture;
}

void OsReleaseTexture(D3DTexture texture) {
    if (texture == 0) return;
    sim::Screen& screen = sim::ScreenState();
    auto found = screen.textures.find(texture);
    if (found == screen.textures.end() || found->second.released) return;
    // The entry stays in the map, so a second release is not counted and a later draw can still
    // find the text; just the texels are given up.
    found->second.released = true;
    found->second.texels.clear();
    found->second.texels.shrink_to_fit();
    ++screen.texturesReleased;
}

bool OsDrawOverlayQuads(D3DDevice device, D3DTexture texture, const QuadVertex* vertices, size_t vertexCount) {
    sim::Screen& screen = sim::ScreenState();
    if (device == 0 || screen.failStateBlock) return false;
    ++screen.stateBlocks;
    auto found = screen.textures.find(texture);
    // Each quad takes four vertices: top-left, top-right, bottom-left, bottom-right. An incomplete
    // last group is skipped, so 10 vertices give 2 quads.
    for (size_t i = 0; i + 3 < vertexCount; i += 4) {
        const QuadVertex& topLeft = vertices[i];
        sim::DrawCommand c;
        c.kind = sim::DrawKind::Quad;
        // The half-pixel shift of the corners taken back out.
        c.x = topLeft.x + 0.5f;
        c.y = topLeft.y + 0.5f;
        // Both corners carry the same shift, so it cancels out of the width and height.
        c.w = vertices[i + 1].x - topLeft.x;
        c.h = vertices[i + 2].y - topLeft.y;
        // The colour is packed ARGB, so 0x80FF0000 gives a = 128 and r = 255. Red, green and blue
        // come from the top-left corner alone.
        c.a = static_cast<uint8_t>(topLeft.colour >> 24);
        c.r = static_cast<uint8_t>(topLeft.colour >> 16);
        c.g = static_cast<uint8_t>(topLeft.colour >> 8);
        c.b = static_cast<uint8_t>(topLeft.colour);
        c.texture = texture;
        c.u0 = topLeft.u;
        c.v0 = topLeft.v;
        c.u1 = vertices[i + 3].u;
        c.v1 = vertices[i + 3].v;
        for (size_t k = 0; k < 4; ++k) c.cornerAlpha[k] = static_cast<uint8_t>(vertices[i + k].colour >> 24);
        if (found != screen.textures.end()) c.text = sim::RecycledText(found->second.text);
        sim::RecordDraw(std::move(c));
    }
    return true;
}

bool OsRasterizeText(const std::u16string& text, const std::u16string& face, int32_t px, const TextBox& box,
                     uint32_t& width, uint32_t& height, std::vector<uint32_t>& pixels) {
    sim::Screen& screen = sim::ScreenState();
    if (screen.failTextMeasure || px <= 0) return false;
    uint64_t extentW = 0;
    for (char16_t c : text) extentW += sim::GlyphAdvance(px, c);
    const auto extentH = static_cast<uint64_t>(static_cast<float>(px) * screen.textHeightFactor);
    FitTextBox(box, extentW, extentH, width, height);
    // Returns before anything is logged or made pending, so a failed call leaves the earlier
    // pending text in place.
    if (width == 0 || height == 0) return false;
    screen.rasterisedTexts.push_back(text);
    screen.rasterisedFaces.push_back(face);
    screen.rasterisedSizes.push_back(px);
    // Kept for the next OsCreateTexture, which is given pixels but no text. Rasterising twice
    // before creating a texture leaves just the second text.
    screen.pendingTextureText = WideToUtf8(text);
    screen.pendingTextureWide = text;
    screen.pendingTextureFace = face;
    screen.pendingTexturePx = px;
    std::vector<uint8_t> coverage;
    sim::DrawGlyphText(text, px, 1.0f, 1.0f, width, height, coverage);
    pixels.resize(coverage.size());
    // The top byte stays 0: full coverage of 255 becomes 0x00FFFFFF.
    for (size_t i = 0; i < coverage.size(); ++i) pixels[i] = coverage[i] * 0x010101u;  // grey: white on black
    return true;
}

}  // namespace host
