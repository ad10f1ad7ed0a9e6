// Checks on the phone's display list: rectangles and texts found by their
// place, size, colour and translated text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/draw_list.h"

namespace display_checks {

constexpr Rgba kBody{15, 17, 19, 255};
constexpr Rgba kShade{40, 43, 46, 255};
constexpr Rgba kGrey{67, 71, 73, 255};
constexpr Rgba kLcd{174, 190, 139, 255};
constexpr Rgba kInk{30, 45, 29, 255};
constexpr Rgba kBar{58, 78, 44, 255};
constexpr Rgba kBrand{190, 193, 185, 255};
constexpr Rgba kDashColour{205, 209, 200, 255};
constexpr Rgba kOkText{210, 213, 203, 255};
constexpr Rgba kKeyText{221, 222, 209, 255};
constexpr Rgba kLed{108, 204, 119, 255};

inline bool SameColour(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

struct RectCase {
    const char* name;
    float x, y, w, h;
    Rgba colour;
};
struct TextCase {
    const char* text;
    float x, y, width, size;
    int32_t align;
    Rgba colour;
};

inline size_t CountRects(const DrawList& list, const RectCase& c) {
    size_t n = 0;
    for (const DrawRect& r : list.rects) {
        n += r.x == c.x && r.y == c.y && r.w == c.w && r.h == c.h && SameColour(r.colour, c.colour) ? 1 : 0;
    }
    return n;
}

inline const DrawText* FindText(const DrawList& list, const std::string& text) {
    for (const DrawText& t : list.texts) {
        if (t.text == text) return &t;
    }
    return nullptr;
}

// The text drawn at (x, y) with that text, or null.
inline const DrawText* FindTextAt(const DrawList& list, const std::string& text, float x, float y) {
    for (const DrawText& t : list.texts) {
        if (t.text == text && t.x == x && t.y == y) return &t;
    }
    return nullptr;
}

inline void ExpectTextItem(const DrawText* t, const TextCase& c) {
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->x, c.x);
    EXPECT_EQ(t->y, c.y);
    EXPECT_EQ(t->wrapWidth, c.width);
    EXPECT_EQ(t->size, c.size);
    EXPECT_EQ(t->align, c.align);
    EXPECT_TRUE(SameColour(t->colour, c.colour));
    EXPECT_EQ(t->shadow, 0);
}

// The first text with the case's text is drawn as the case says.
inline void ExpectText(const DrawList& list, const TextCase& c) {
    SCOPED_TRACE(c.text);
    ExpectTextItem(FindText(list, c.text), c);
}

// A text with the case's text is drawn at the case's place, as the case says
// (for a text that shows twice on a page).
inline void ExpectTextAt(const DrawList& list, const TextCase& c) {
    SCOPED_TRACE(c.text);
    ExpectTextItem(FindTextAt(list, c.text, c.x, c.y), c);
}

// The texts at one x and size, in drawing order.
inline std::vector<const DrawText*> TextsAt(const DrawList& list, float x, float size) {
    std::vector<const DrawText*> found;
    for (const DrawText& t : list.texts) {
        if (t.x == x && t.size == size) found.push_back(&t);
    }
    return found;
}

}  // namespace display_checks
