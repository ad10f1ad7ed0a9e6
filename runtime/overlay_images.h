// Pictures on the overlay: icons in 128 x 128 textures and the themed menu's
// full-screen backdrop, drawn as screen quads on the game's device.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/host/d3d.h"
#include "runtime/paths.h"

inline constexpr uint32_t kIconSize = 128;
// Backdrop images are reduced to this on their longer side before upload.
inline constexpr uint32_t kBackdropMaxSide = 2048;
// A new backdrop picture when the menu was not drawn for longer than this,
// faded in over kBackdropFadeMs.
inline constexpr uint32_t kBackdropRepickMs = 1500;
inline constexpr uint32_t kBackdropFadeMs = 700;
inline constexpr int kBackdropPickAttempts = 8;

// An icon's texture and its pixels (128 x 128 ARGB, empty until loaded). A
// failed load is not tried again until the display language changes.
struct IconTexture {
    host::D3DTexture texture = 0;
    host::D3DDevice device = 0;
    std::vector<uint32_t> pixels;
    uint8_t loadTried = 0;
    int32_t triedLanguage = 0;  // the language of the last try
};

// Where an image of width x height lands in the icon buffer: scaled to fit
// and centred.
struct IconPlacement {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};
IconPlacement PlaceIcon(uint32_t width, uint32_t height);

bool LoadIcon128(IconTexture& icon, const WidePath& path);
bool DrawIconTexture(IconTexture& icon, host::D3DDevice device, const WidePath& path, float x, float y, float w,
                     float h, uint8_t alpha);
// The meeting icon (assets\meeting.png) on the game's device.
bool DrawMeetingIcon(float x, float y, float w, float h, uint8_t alpha);

// The themed menu's backdrop: the image lists, the chosen image's texture
// and the picking state.
struct MenuBackdrop {
    host::D3DDevice device = 0;
    host::D3DTexture texture = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t loadTick = 0;
    uint32_t lastDrawTick = 0;
    uint8_t scanned = 0;
    int32_t scannedLanguage = 0;
    std::vector<WidePath> preferred;  // file names beginning with "gtasanandreas"
    std::vector<WidePath> other;
    WidePath current;
};
extern MenuBackdrop menuBackdrop;

// The texture size of an image: at most kBackdropMaxSide on its longer side.
struct TextureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};
TextureSize BackdropTextureSize(uint32_t width, uint32_t height);
// The part of the image shown on the screen: cropped to the screen's aspect,
// centred.
struct TextureRect {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};
TextureRect BackdropCrop(float imageWidth, float imageHeight, float screenWidth, float screenHeight);
float BackdropFade(uint32_t now, uint32_t loadTick);

bool LoadImageTexture(host::D3DDevice device, const WidePath& path);
void ScanMenuBackgrounds();
void PickSplashImage(host::D3DDevice device);
bool DrawBackdropImage(host::D3DDevice device, int32_t screenWidth, int32_t screenHeight);

// Releases the textures and forgets everything (a fresh process image).
void ResetOverlayImagesForNewProcess();
