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
    // The strings of the texts before the last ClearDrawListForRebuild, last
    // first: the next texts take them in order, so a list rebuilt in place
    // with the same texts reuses every buffer and allocates nothing.
    std::vector<std::string> spareTexts;
};

// Empties the list, keeping its buffers for the texts and rectangles added next.
inline void ClearDrawListForRebuild(DrawList& list) {
    list.rects.clear();
    for (size_t i = list.texts.size(); i-- > 0;) list.spareTexts.push_back(std::move(list.texts[i].text));
    list.texts.clear();
}

// Appends a text with the given placing and an empty string that holds a
// kept buffer when the list has one.
inline DrawText& AddDrawText(DrawList& list, float x, float y, float wrapWidth, float size, Rgba colour, int32_t align,
                             uint8_t shadow) {
    DrawText& t = list.texts.emplace_back(DrawText{x, y, wrapWidth, size, {}, colour, align, shadow});
    if (!list.spareTexts.empty()) {
        t.text = std::move(list.spareTexts.back());
        list.spareTexts.pop_back();
        t.text.clear();
    }
    return t;
}

// Set when the phone's display list must be rebuilt at the next frame: the
// phone's state, the language or the pad's key labels changed.
inline uint8_t phoneRedraw = 0;
