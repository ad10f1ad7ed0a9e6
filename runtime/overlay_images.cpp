/*
 * Draws pictures as quads on the game's device: a small icon, and a full-screen backdrop darkened
 * by four gradient bands. DrawBackdropImage settles the device, then the lists of pictures, then
 * the chosen texture, and only then draws; a texture handle of 0 makes it pick again. An icon
 * keeps its decoded pixels, so a new device needs only an upload, while the backdrop keeps just
 * its texture and must be decoded anew. Both drawing paths fill the same vertex scratch, so each
 * clears it first.
 */
#include "runtime/overlay_images.h"

#include <algorithm>
#include <cmath>

#include "runtime/host/game_draw.h"
#include "runtime/host/images.h"
#include "runtime/host/os.h"
#include "runtime/overlay_text.h"
#include "runtime/settings.h"

MenuBackdrop menuBackdrop;

namespace {

IconTexture meetingIcon;

// Backdrop gradients: untextured quads in a dark brown-grey.
constexpr uint32_t kGradientRgb = 0x050504;
// The first two bands meet at x = 0.2 with alpha 150 on both sides, so the darkening from the left
// runs on without a step.
constexpr float kGradientBands[4][6] = {
    // x0, y0, x1, y1 as fractions of the screen; alpha A then B
    {0.0f, 0.0f, 0.2f, 1.0f, 215, 150},
    {0.2f, 0.0f, 0.66f, 1.0f, 150, 0},
    {0.0f, 0.0f, 1.0f, 0.16f, 150, 0},
    {0.0f, 0.84f, 1.0f, 1.0f, 0, 160},
};
// True puts the two alphas on the left and right edges, false on the top and bottom ones. The
// entries follow the order of kGradientBands.
constexpr bool kGradientHorizontal[4] = {true, true, false, false};

std::vector<host::QuadVertex> quadScratch;

uint32_t Argb(uint8_t alpha, uint32_t rgb) { return static_cast<uint32_t>(alpha) << 24 | rgb; }

// Works unit by unit, so the length stays the same; ScanMenuBackgrounds relies on that when it
// cuts the extension off a name.
std::u16string LowerCase(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = PathCharToLower(c);
    return out;
}

// Decodes an image at a size; when the scaled decode fails the image is
// used at its own size, as a failed scaler leaves it.
bool DecodeAt(const WidePath& path, uint32_t ownWidth, uint32_t ownHeight, TextureSize& size,
              std::vector<uint32_t>& argb) {
    if (host::OsDecodeImage(path, size.width, size.height, argb)) return true;
    if (size.width == ownWidth && size.height == ownHeight) return false;
    // The caller's size changes with the fallback, so callers must read it after the call: it
    // gives the row length of argb.
    size = TextureSize{ownWidth, ownHeight};
    return host::OsDecodeImage(path, ownWidth, ownHeight, argb);
}

// Leaves the device, the lists and the ticks alone. The zero handle is what makes
// DrawBackdropImage pick a picture again.
void ReleaseBackdropTexture() {
    host::OsReleaseTexture(menuBackdrop.texture);
    menuBackdrop.texture = 0;
    menuBackdrop.width = 0;
    menuBackdrop.height = 0;
}

// The pixels stay, so DrawIconTexture can upload them again without reading the file.
void ReleaseIcon(IconTexture& icon) {
    host::OsReleaseTexture(icon.texture);
    icon.texture = 0;
}

// A full-screen-sized quad with per-corner alphas and texture coordinates.
void AppendQuad(float x, float y, float w, float h, const uint8_t alpha[4], uint32_t rgb, const TextureRect& uv) {
    const float left = x - 0.5f;
    const float top = y - 0.5f;
    // The alphas must come in this vertex order: top-left, top-right, bottom-left, bottom-right.
    quadScratch.push_back({left, top, 0.0f, 1.0f, Argb(alpha[0], rgb), uv.u0, uv.v0});
    quadScratch.push_back({left + w, top, 0.0f, 1.0f, Argb(alpha[1], rgb), uv.u1, uv.v0});
    quadScratch.push_back({left, top + h, 0.0f, 1.0f, Argb(alpha[2], rgb), uv.u0, uv.v1});
    quadScratch.push_back({left + w, top + h, 0.0f, 1.0f, Argb(alpha[3], rgb), uv.u1, uv.v1});
}

}  // namespace

// The smaller of the two ratios makes the whole image fit. For 256 x 64 the scale is min(0.5, 2) =
// 0.5, giving 128 x 32 at (0, 48); a 32 x 32 image is enlarged to fill the icon. Neither side may
// be zero, which LoadIcon128 checks beforehand.
IconPlacement PlaceIcon(uint32_t width, uint32_t height) {
    const float size = static_cast<float>(kIconSize);
    const float s = std::min(size / static_cast<float>(width), size / static_cast<float>(height));
    const float w = static_cast<float>(width) * s;
    const float h = static_cast<float>(height) * s;
    return IconPlacement{(size - w) / 2.0f, (size - h) / 2.0f, w, h};
}

bool LoadIcon128(IconTexture& icon, const WidePath& path) {
    // Noted before any work, so that every failure below counts as a try for this language.
    icon.loadTried = 1;
    icon.triedLanguage = languageIndex;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!host::OsReadImageSize(path, width, height) || width == 0 || height == 0) return false;
    const IconPlacement place = PlaceIcon(width, height);
    // A very flat image could round to nothing: 1000 x 1 scales to a height of 0.128, which is
    // held at 1.
    TextureSize size{std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(place.w))),
                     std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(place.h)))};
    std::vector<uint32_t> scaled;
    if (!DecodeAt(path, width, height, size, scaled)) return false;
    // Placed centred into a transparent buffer; an image used at its own size
    // because scaling failed is cut at the buffer's edges.
    const int32_t left = static_cast<int32_t>(std::lround((static_cast<float>(kIconSize) - size.width) / 2.0f));
    // Subtracting as floats lets the offset go negative for an oversized image. At 200 pixels it
    // is -36, so rows 36 to 163 land in the buffer and the others are skipped.
    const int32_t top = static_cast<int32_t>(std::lround((static_cast<float>(kIconSize) - size.height) / 2.0f));
    std::vector<uint32_t> pixels(static_cast<size_t>(kIconSize) * kIconSize, 0);
    for (uint32_t y = 0; y < size.height; ++y) {
        const int32_t ty = top + static_cast<int32_t>(y);
        if (ty < 0 || ty >= static_cast<int32_t>(kIconSize)) continue;
        for (uint32_t x = 0; x < size.width; ++x) {
            const int32_t tx = left + static_cast<int32_t>(x);
            if (tx < 0 || tx >= static_cast<int32_t>(kIconSize)) continue;
            pixels[static_cast<size_t>(ty) * kIconSize + static_cast<size_t>(tx)] =
                scaled[static_cast<size_t>(y) * size.width + x];
        }
    }
    // Replaced only once complete; a failed load leaves the icon's pixels as they were.
    icon.pixels = std::move(pixels);
    return true;
}

bool DrawIconTexture(IconTexture& icon, host::D3DDevice device, const WidePath& path, float x, float y, float w,
                     float h, uint8_t alpha) {
    if (device == 0 || !host::OsDeviceUsable(device) || w <= 0.0f || h <= 0.0f) return false;
    // Once pixels are present, neither the path nor the language is looked at again.
    if (icon.pixels.empty()) {
        const bool mayTry = !icon.loadTried || icon.triedLanguage != languageIndex;
        if (!mayTry || !LoadIcon128(icon, path)) return false;
    }
    // A texture belongs to the device that made it, so the old one is released before the new
    // device is noted.
    if (icon.device != device) {
        ReleaseIcon(icon);
        icon.device = device;
    }
    // Unlike a failed load, a failed upload is not remembered: the handle stays 0 and the next
    // call tries again.
    if (icon.texture == 0) {
        icon.texture = host::OsCreateTexture(device, kIconSize, kIconSize, icon.pixels.data());
        if (icon.texture == 0) return false;
    }
    quadScratch.clear();
    AppendScreenQuad(quadScratch, x, y, w, h, Argb(alpha, 0xFFFFFF));
    return host::OsDrawOverlayQuads(device, icon.texture, quadScratch.data(), quadScratch.size());
}

bool DrawMeetingIcon(float x, float y, float w, float h, uint8_t alpha) {
    const WidePath path = PathJoin(PathJoin(resourcesDirectory, u"assets"), u"meeting.png");
    return DrawIconTexture(meetingIcon, host::HostDirect3DDevice(), path, x, y, w, h, alpha);
}

// Images within the limit keep their size. 4096 x 1024 is halved to 2048 x 512; fractions are cut
// off, and a side that would become 0 is held at 1.
TextureSize BackdropTextureSize(uint32_t width, uint32_t height) {
    const uint32_t longer = std::max(width, height);
    if (longer <= kBackdropMaxSide) return TextureSize{width, height};
    const double s = static_cast<double>(kBackdropMaxSide) / static_cast<double>(longer);
    return TextureSize{std::max<uint32_t>(1, static_cast<uint32_t>(width * s)),
                       std::max<uint32_t>(1, static_cast<uint32_t>(height * s))};
}

// Only one axis is cropped, the other keeps its default 0..1. An image of aspect 2 on a screen of
// aspect 1.6 shows 1.6 / 2 = 0.8 of its width, from u 0.1 to 0.9; a narrower image loses its top
// and bottom instead.
TextureRect BackdropCrop(float imageWidth, float imageHeight, float screenWidth, float screenHeight) {
    const float imageAspect = imageWidth / imageHeight;
    const float screenAspect = screenWidth / screenHeight;
    TextureRect uv;
    if (imageAspect > screenAspect) {
        uv.u0 = (1.0f - screenAspect / imageAspect) / 2.0f;
        uv.u1 = 1.0f - uv.u0;
    } else {
        uv.v0 = (1.0f - imageAspect / screenAspect) / 2.0f;
        uv.v1 = 1.0f - uv.v0;
    }
    return uv;
}

// The unsigned difference stays right when the tick count wraps. A difference of 350 ms gives 0.5,
// and from 700 ms on the result stays 1.
float BackdropFade(uint32_t now, uint32_t loadTick) {
    return std::min(static_cast<float>(now - loadTick) / static_cast<float>(kBackdropFadeMs), 1.0f);
}

bool LoadImageTexture(host::D3DDevice device, const WidePath& path) {
    uint32_t width = 0;
    uint32_t height = 0;
    if (!host::OsReadImageSize(path, width, height)) return false;
    TextureSize size = BackdropTextureSize(width, height);
    std::vector<uint32_t> argb;
    if (!DecodeAt(path, width, height, size, argb)) return false;
    const host::D3DTexture texture = host::OsCreateTexture(device, size.width, size.height, argb.data());
    if (texture == 0) return false;
    // The old texture goes only after the new one exists, so a failed load leaves the current
    // picture in place.
    ReleaseBackdropTexture();
    menuBackdrop.texture = texture;
    menuBackdrop.width = size.width;
    menuBackdrop.height = size.height;
    return true;
}

void ScanMenuBackgrounds() {
    // Set even if nothing is found, so an empty folder is not listed again on every frame.
    menuBackdrop.scanned = 1;
    menuBackdrop.scannedLanguage = languageIndex;
    menuBackdrop.preferred.clear();
    menuBackdrop.other.clear();
    std::vector<host::DirectoryEntry> entries;
    // A listing that breaks off keeps what it listed so far.
    host::OsListDirectory(backgroundsDirectory, entries);
    for (const host::DirectoryEntry& entry : entries) {
        if (!entry.regularFile) continue;
        const std::u16string extension = LowerCase(PathExtension(entry.name));
        if (extension != u".jpg" && extension != u".jpeg" && extension != u".png" && extension != u".bmp") continue;
        // Only the start of the stem matters: "GTASanAndreas2.JPG" goes to the preferred list
        // whatever its case.
        const std::u16string stem = LowerCase(entry.name.substr(0, entry.name.size() - extension.size()));
        WidePath path = PathJoin(backgroundsDirectory, entry.name);
        (stem.rfind(u"gtasanandreas", 0) == 0 ? menuBackdrop.preferred : menuBackdrop.other).push_back(path);
    }
    std::sort(menuBackdrop.preferred.begin(), menuBackdrop.preferred.end());
    std::sort(menuBackdrop.other.begin(), menuBackdrop.other.end());
}

// Picks with a xorshift generator whose state lives on between calls. That state must not start at
// zero, since the shifts would then give zero forever. Each call makes a limited number of
// attempts, so a folder of broken pictures cannot hold up one frame for long.
void PickSplashImage(host::D3DDevice device) {
    auto step = [] {
        uint32_t x = backdropPickerState;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        backdropPickerState = x;
        return x;
    };
    for (int attempt = 0; attempt < kBackdropPickAttempts; ++attempt) {
        const uint32_t r = step();
        std::vector<WidePath>* list = nullptr;
        if (menuBackdrop.other.empty()) {
            list = &menuBackdrop.preferred;
        } else if (menuBackdrop.preferred.empty()) {
            list = &menuBackdrop.other;
        } else {
            // The result is dropped, but the state moves on: an attempt uses three numbers when
            // both lists have pictures and two when only one has.
            step();
            // Remainders 5 to 99 choose the preferred list and 0 to 4 the other, about 95 to 5.
            list = r % 100 > 4 ? &menuBackdrop.preferred : &menuBackdrop.other;
        }
        // With both lists empty the first branch chose the preferred one, so this also keeps the
        // modulo below from dividing by zero.
        if (list->empty()) return;
        const size_t index = step() % list->size();
        if (LoadImageTexture(device, (*list)[index])) {
            menuBackdrop.current = (*list)[index];
            menuBackdrop.loadTick = host::OsTickCount();
            return;
        }
        // A picture that cannot be loaded leaves its list for good.
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
    }
}

bool DrawBackdropImage(host::D3DDevice device, int32_t screenWidth, int32_t screenHeight) {
    if (device == 0 || !host::OsDeviceUsable(device)) return false;
    // The picture's texture is tied to the old device; releasing it leads to a new pick below.
    if (menuBackdrop.device != device) {
        ReleaseBackdropTexture();
        menuBackdrop.device = device;
    }
    // Lists emptied by failed pictures are read again after a change of
    // language, not every frame.
    if (!menuBackdrop.scanned || (menuBackdrop.texture == 0 && menuBackdrop.scannedLanguage != languageIndex)) {
        ScanMenuBackgrounds();
    }
    const uint32_t now = host::OsTickCount();
    // The time since the last draw tells that the menu was away. If the new pick fails, the old
    // texture is still there and is drawn on.
    if (menuBackdrop.texture == 0 || now - menuBackdrop.lastDrawTick > kBackdropRepickMs) PickSplashImage(device);
    menuBackdrop.lastDrawTick = now;
    if (menuBackdrop.texture == 0) return false;

    const float fade = BackdropFade(now, menuBackdrop.loadTick);
    const float w = static_cast<float>(screenWidth);
    const float h = static_cast<float>(screenHeight);
    const TextureRect uv =
        BackdropCrop(static_cast<float>(menuBackdrop.width), static_cast<float>(menuBackdrop.height), w, h);
    // Fractions are cut off: a fade of 0.5 gives alpha 127.
    const uint8_t imageAlpha = static_cast<uint8_t>(fade * 255.0f);
    const uint8_t image[4] = {imageAlpha, imageAlpha, imageAlpha, imageAlpha};
    quadScratch.clear();
    AppendQuad(0, 0, w, h, image, 0xFFFFFF, uv);
    if (!host::OsDrawOverlayQuads(device, menuBackdrop.texture, quadScratch.data(), quadScratch.size())) return false;

    quadScratch.clear();
    for (int band = 0; band < 4; ++band) {
        const float* b = kGradientBands[band];
        // The bands share the picture's fade, so they darken in step with it; 215 at half fade
        // becomes 107.
        const auto a = static_cast<uint8_t>(b[4] * fade);
        const auto z = static_cast<uint8_t>(b[5] * fade);
        // Corners top-left, top-right, bottom-left, bottom-right.
        const uint8_t horizontal[4] = {a, z, a, z};
        const uint8_t vertical[4] = {a, a, z, z};
        AppendQuad(b[0] * w, b[1] * h, (b[2] - b[0]) * w, (b[3] - b[1]) * h,
                   kGradientHorizontal[band] ? horizontal : vertical, kGradientRgb, TextureRect{});
    }
    // The bands need a call of their own because they have no texture. Its result is not passed
    // on, as the picture is already drawn.
    host::OsDrawOverlayQuads(device, 0, quadScratch.data(), quadScratch.size());
    return true;
}

void ResetOverlayImagesForNewProcess() {
    // Must come before the state is overwritten, or the texture handle would be lost unreleased.
    ReleaseBackdropTexture();
    menuBackdrop = MenuBackdrop{};
    ReleaseIcon(meetingIcon);
    meetingIcon = IconTexture{};
    quadScratch.clear();
}
