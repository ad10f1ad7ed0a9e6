// The vitals panel laid out for three screens and honor of both signs.
#include "phone/vitals_panel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compares the draw list of the vitals panel with positions worked out by hand, for several screen
// sizes and honor values. One test follows the honor bar, which grows from its middle to either
// side, and the other the five statistics, which fill from the left. Both rely on the fixed order
// of rectangles and texts in the list.
void ExpectRect(const DrawRect& r, float x, float y, float w, float h, Rgba c) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.w, w);
    EXPECT_FLOAT_EQ(r.h, h);
    EXPECT_EQ(r.colour.r, c.r);
    EXPECT_EQ(r.colour.g, c.g);
    EXPECT_EQ(r.colour.b, c.b);
    EXPECT_EQ(r.colour.a, c.a);
}

// The size is compared first, because the subtraction is unsigned and would wrap for a text
// shorter than its tail.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

constexpr Rgba kPanel{17, 23, 28, 244};
constexpr Rgba kAccent{163, 213, 172, 255};
constexpr Rgba kNegative{210, 112, 102, 255};
constexpr Rgba kBarBack{47, 59, 67, 255};
constexpr Rgba kText{239, 239, 226, 255};

TEST(VitalsPanel, HonorBarAndScaleByScreen) {
    // The top is the height less 390 s: 720 - 390 = 330, 1080 - 585 = 495 and 1024 - 390 = 634.
    // The taller 1280 screen keeps s at 1, so height alone does not set the scale.
    struct Case {
        int32_t width, height, honor;
        float top, s;
        float fillX, fillW;
        Rgba fill;
        const char* label;
    };
    // row 0 sits at top + 44 s; the centre of its bar at 247 s.
    const Case cases[] = {
        {1280, 720, 40, 330.0f, 1.0f, 247.0f, 25.2f, kAccent, "  +40"},
        {1280, 720, -100, 330.0f, 1.0f, 184.0f, 63.0f, kNegative, "  -100"},
        {1280, 720, 0, 330.0f, 1.0f, 247.0f, 0.0f, kAccent, "  0"},
        {1920, 1080, 40, 495.0f, 1.5f, 370.5f, 37.8f, kAccent, "  +40"},
        {1920, 1080, -50, 495.0f, 1.5f, 323.25f, 47.25f, kNegative, "  -50"},
        {1280, 1024, 0, 634.0f, 1.0f, 247.0f, 0.0f, kAccent, "  0"},
        {1280, 1024, 250, 634.0f, 1.0f, 247.0f, 63.0f, kAccent, "  +250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " honor " + std::to_string(c.honor));
        DrawList list = BuildVitalsPanel(c.honor, {0, 0, 0, 0, 0}, c.width, c.height);
        // Panel and edge stripe, then the honor bar's back, fill and centre mark, then a back and
        // a fill for each statistic: 15 in all.
        ASSERT_EQ(list.rects.size(), 2u + 3u + 5u * 2u);
        ASSERT_EQ(list.texts.size(), 7u);
        float s = c.s;
        float y = c.top + 44.0f * s;
        ExpectRect(list.rects[0], 24.0f * s, c.top, 304.0f * s, 224.0f * s, kPanel);
        ExpectRect(list.rects[1], 24.0f * s, c.top, 3.0f * s, 224.0f * s, kAccent);
        ExpectRect(list.rects[2], 184.0f * s, y + 4.0f * s, 126.0f * s, 7.0f * s, kBarBack);
        // Half the bar is 63 s wide for 100 honor. At -50 and s = 1.5 the fill is 47.25 wide and
        // starts at 370.5 - 47.25 = 323.25. Honor 250 stops at 63, though its label keeps the
        // number.
        ExpectRect(list.rects[3], c.fillX, y + 4.0f * s, c.fillW, 7.0f * s, c.fill);
        ExpectRect(list.rects[4], 247.0f * s, y + 2.0f * s, s, 11.0f * s, kText);
        EXPECT_FLOAT_EQ(list.texts[0].x, 40.0f * s);
        EXPECT_FLOAT_EQ(list.texts[0].y, c.top + 13.0f * s);
        EXPECT_FLOAT_EQ(list.texts[0].size, 16.0f * s);
        EXPECT_EQ(list.texts[0].colour.g, 213);
        EXPECT_FLOAT_EQ(list.texts[1].y, y);
        EXPECT_FLOAT_EQ(list.texts[1].size, 13.0f * s);
        EXPECT_TRUE(EndsWith(list.texts[1].text, c.label)) << list.texts[1].text;
        EXPECT_EQ(list.texts[1].text.find("+0"), std::string::npos);
        EXPECT_EQ(list.texts[1].shadow, 0);
    }
}

TEST(VitalsPanel, StatisticsFillFromTheLeftClamped) {
    // A full bar stands for 1000: 500 gives 63 of 126, while 1500 and -5 are held at the two ends.
    DrawList list = BuildVitalsPanel(0, {1500.0f, -5.0f, 500.0f, 1000.0f, 0.0f}, 1280, 720);
    const float widths[] = {126.0f, 0.0f, 63.0f, 126.0f, 0.0f};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        float y = 330.0f + 44.0f + 28.0f * static_cast<float>(i + 1);
        // The first five rectangles belong to the panel and honor, so statistic i has its back at
        // 5 + 2i and its fill right after.
        ExpectRect(list.rects[5 + 2 * i], 184.0f, y + 4.0f, 126.0f, 7.0f, kBarBack);
        ExpectRect(list.rects[6 + 2 * i], 184.0f, y + 4.0f, widths[i], 7.0f, kAccent);
        EXPECT_FLOAT_EQ(list.texts[2 + i].y, y);
    }
}

}  // namespace
