// Display lists of the overlay: layout code appends rectangles and texts in a
// design space, the render frame places, scales and draws them (all
// rectangles first, in order, then all texts, in order).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};

enum TextAlign : int32_t { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_CENTRE = 2 };

struct DrawRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    Rgba colour;
};

// A text in a box `wrapWidth` wide: aligned inside the box and squeezed
// horizontally when wider, never broken into lines. `text` is UTF-8, a text
// key or plain text, translated when drawn; `size` is in design units.
struct DrawText {
    float x = 0.0f;
    float y = 0.0f;
    float wrapWidth = 0.0f;
    float size = 0.0f;
    std::string text;
    Rgba colour;
    int32_t align = ALIGN_LEFT;
    uint8_t shadow = 0;
};

struct DrawList {
    std::vector<DrawRect> rects;
    std::vector<DrawText> texts;
};

// Set when the phone's display list must be rebuilt at the next frame: the
// phone's state, the language or the pad's key labels changed.
inline uint8_t phoneRedraw = 0;
