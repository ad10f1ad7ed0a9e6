// The simulated screen: the game's drawing calls and the Direct3D and GDI
// services the overlay uses, recorded as a draw stream that tests assert on,
// and a picture of a frame for people to look at.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/host/game_draw.h"

namespace sim {

// The synthetic device the simulated game renders with.
constexpr uintptr_t kSimDevice = 0x0C97C000;

enum class DrawKind : uint8_t {
    GameRect,   // the game's rectangle drawer
    GamePrint,  // the game's text printer
    Quad,       // a textured quad on the device
};

struct DrawCommand {
    DrawKind kind = DrawKind::GameRect;
    // Rectangles and quads: the covered screen area (a quad's half-pixel
    // shift taken back out). Prints: the position, w and h 0.
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
    // Prints: the text and the game's text scale. Quads: the text the
    // texture was rasterised from, and the texture.
    std::string text;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    uintptr_t texture = 0;
    // Quads: texture coordinates of the top-left and bottom-right corners,
    // and the alpha of each corner (top-left, top-right, bottom-left,
    // bottom-right).
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    std::array<uint8_t, 4> cornerAlpha{};
    uint32_t frame = 0;  // the game's render count when it was drawn
};

// A named ped of a scenario as the camera saw it: the projection of its
// position (the middle of its body).
struct PedMarker {
    std::string name;
    float x = 0.0f;
    float y = 0.0f;
};

struct SimTexture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> texels;  // ARGB
    std::string text;              // the text it was rasterised from, if any
    std::u16string wideText;       // that text as GDI was given it
    std::u16string face;           // and the font face and cell height (px)
    int32_t px = 0;
    bool released = false;
};

// A frame kept for a picture: what it drew, the textures it drew with, where
// the labelled peds stood on the screen, and the screen's size then.
struct KeptFrame {
    std::vector<DrawCommand> commands;
    std::map<uintptr_t, SimTexture> textures;
    std::vector<PedMarker> markers;
    int32_t width = 0;
    int32_t height = 0;
    bool rendered = false;
};

struct Screen {
    uint8_t volume = 127;
    uintptr_t device = kSimDevice;
    uint8_t hour = 12;
    uint8_t minute = 0;
    uint32_t daysAdvanced = 0;  // calls of the game's next-day routine
    // Every time of day the plug-in set, in order.
    std::vector<std::pair<uint8_t, uint8_t>> clockSets;
    std::map<uint16_t, float> stats;
    std::vector<uint16_t> statReads;

    // The game's text state and what happened to it.
    host::HostTextState textState{};
    uint32_t textStateSaves = 0;
    uint32_t textStateRestores = 0;
    uint32_t textFlushes = 0;
    uint32_t overlayTextPrepared = 0;
    float wrapX = 0.0f;
    float textScaleX = 1.0f;
    float textScaleY = 1.0f;
    std::array<uint8_t, 4> textColour{255, 255, 255, 255};

    // Device and GDI faults.
    bool deviceLost = false;
    bool failTextures = false;
    bool failStateBlock = false;
    bool failTextMeasure = false;
    float textHeightFactor = 1.0f;  // measured text height = px times this
    bool rectangleThrows = false;   // the rectangle drawer raises a standard exception

    std::map<uintptr_t, SimTexture> textures;
    uint32_t texturesCreated = 0;
    uint32_t texturesReleased = 0;
    uint32_t stateBlocks = 0;
    // The texts GDI rasterised, in order.
    std::vector<std::u16string> rasterisedTexts;
    std::vector<std::u16string> rasterisedFaces;
    std::vector<int32_t> rasterisedSizes;
    std::string pendingTextureText;  // the last rasterised text, for the next texture
    std::u16string pendingTextureWide;
    std::u16string pendingTextureFace;
    int32_t pendingTexturePx = 0;

    // The draw stream of the latest frame that drew anything.
    std::vector<DrawCommand> commands;
    uint32_t commandsFrame = 0;
    // The frames kept for pictures (the game's render count -> what it drew).
    std::map<uint32_t, KeptFrame> keptFrames;
    // The names a scenario gave its peds (pool slot -> name).
    std::map<int32_t, std::string> pedLabels;
};

Screen& ScreenState();
void ResetScreen();
// Appends to the draw stream; a command of a new frame starts a new stream.
void RecordDraw(DrawCommand command);
// A string holding `text`, made in the buffer of a text the stream dropped
// (a command of an earlier frame), so that recording the same texts frame
// after frame allocates nothing in the simulator: the frame benchmark counts
// the plug-in's allocations.
std::string RecycledText(std::string_view text);
// Forgets the draw stream (tests call it before the frame they look at).
void ClearDrawStream();
std::vector<DrawCommand> DrawStream(DrawKind kind);
// Keeps the draw stream of a frame (the game's render count) for a picture;
// several frames may be kept.
void KeepFrame(uint32_t frame);
// Names a ped slot for pictures (an empty name forgets it).
void LabelPed(int32_t slot, const std::string& name);
// The game rendered a frame: in the kept frame, notes where the labelled peds
// stand on the screen.
void NoteRenderedFrame();

// The built-in 5 x 7 bitmap font: advance of one character at a pixel size,
// and drawing a text's coverage (0..255) into a buffer of width x height.
uint32_t GlyphAdvance(int32_t px, char16_t c);
void DrawGlyphText(const std::u16string& text, int32_t px, float x, float y, uint32_t width, uint32_t height,
                   std::vector<uint8_t>& coverage);
// The characters of a UTF-8 text as the bitmap font and the simulated printer
// take them: two-byte letters as they are, CJK and wider as one wide
// character, anything else as one unknown character.
std::u16string BitmapCharacters(const std::string& utf8);
// Characters the bitmap font and the printer draw two cells wide.
bool IsWideCharacter(char16_t c);
// The printer's font: kPrinterAdvance pixels across per character and unit of
// x scale, kPrinterHeight down per unit of y scale.
constexpr float kPrinterAdvance = 30.0f;
constexpr float kPrinterHeight = 20.0f;

}  // namespace sim
