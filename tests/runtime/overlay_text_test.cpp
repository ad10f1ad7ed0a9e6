/*
 * Checks the path a text takes to the screen. DrawCachedText rasterises a string once per language
 * and pixel size into a texture held in textTextureCache and draws quads with it; DrawTextAt
 * translates a key first and turns to the game's own printer when the texture path fails. The
 * tests steer a simulated device through ScreenState, which also records rasterised texts and
 * released textures, and read the result from the draw stream. That stream grows until it is
 * cleared, so a test that inspects a later draw clears it first.
 */
#include "runtime/overlay_text.h"

#include "sim_fixture.h"
#include "runtime/language_catalog.h"
#include "runtime/settings.h"
#include "sim/sim_draw.h"

namespace {

constexpr Rgba kWhite{255, 255, 255, 255};

class OverlayTextTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        // Index 3 picks the English column of a catalog row, and the cache keys expected below
        // begin with it.
        languageIndex = 3;
    }
    // Calls the texture path directly, so a failure shows as false and nothing is printed in its
    // place. The corner is fixed at (100, 50), which the expected positions below build on.
    static bool Draw(std::string_view text, float px = 18.0f, float wrap = 400.0f, int32_t align = ALIGN_LEFT,
                     bool shadow = false, bool outline = false, Rgba colour = kWhite) {
        return DrawCachedText(sim::kSimDevice, 100.0f, 50.0f, wrap, px, text, colour, align, shadow, outline);
    }
    // Quads come from the texture path and prints from the game's printer, so the kind of command
    // tells which path drew a text.
    static std::vector<sim::DrawCommand> Quads() { return sim::DrawStream(sim::DrawKind::Quad); }
    static std::vector<sim::DrawCommand> Prints() { return sim::DrawStream(sim::DrawKind::GamePrint); }
    static sim::Screen& Screen() { return sim::ScreenState(); }
};

TEST_F(OverlayTextTest, CacheKeyIsLanguagePixelSizeAndText) {
    EXPECT_EQ(TextCacheKey(3, 18, u"Hello"), u"3:18:Hello");
    // The text comes last in the key, so a colon inside it cannot be confused with the two
    // separators before it.
    EXPECT_EQ(TextCacheKey(0, 96, u"a:b"), u"0:96:a:b");
    ASSERT_TRUE(Draw("Hello"));
    ASSERT_EQ(textTextureCache.entries.size(), 1u);
    EXPECT_EQ(textTextureCache.entries.begin()->first, u"3:18:Hello");
    EXPECT_EQ(textTextureCache.device, sim::kSimDevice);
}

TEST_F(OverlayTextTest, PixelSizesAreRoundedAndClampedTo8Through96) {
    // Sizes are rounded to the nearest whole pixel, halves upwards, and kept within the limits:
    // 18.5 becomes 19, while 7.4 rounds to 7 and is raised to 8.
    const std::pair<float, int32_t> cases[] = {{7.4f, 8},   {-3.0f, 8},  {18.4f, 18},
                                               {18.5f, 19}, {95.6f, 96}, {120.0f, 96}};
    for (const auto& [size, px] : cases) {
        SCOPED_TRACE(size);
        EXPECT_EQ(TextPixelSize(size), px);
        Screen().rasterisedSizes.clear();
        ASSERT_TRUE(Draw("Size", size));
        ASSERT_EQ(Screen().rasterisedSizes.size(), 1u);
        EXPECT_EQ(Screen().rasterisedSizes[0], px);
        // Both 7.4 and -3 end at 8 pixels, as 95.6 and 120 do at 96. Without this release the
        // second of each pair would find its texture cached and nothing would be rasterised.
        ReleaseTextureCache();
    }
}

TEST_F(OverlayTextTest, FontFollowsLanguageScriptAndSize) {
    struct Case {
        int32_t language;
        const char* text;
        float px;
        const char16_t* face;
    };
    // Georgia takes over between 27.4 and 27.5, where the rounded size goes from 27 to 28. The
    // East Asian faces come before that size rule: a CJK character or language 5 picks its own
    // face even at 40 pixels. No two rows share language, rounded size and text, so each one is
    // rasterised afresh without a flush.
    const Case cases[] = {
        {3, "Hello", 18, u"Tahoma"},
        {3, "Hello", 27.4f, u"Tahoma"},
        {3, "Hello", 27.5f, u"Georgia"},
        {3, "Hi \xE4\xB8\xAD", 40, u"Microsoft YaHei"},  // one CJK character decides for the whole text
        {5, "Hello", 40, u"Yu Gothic"},
        {1, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", 18, u"Tahoma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        languageIndex = c.language;
        Screen().rasterisedFaces.clear();
        ASSERT_TRUE(Draw(c.text, c.px));
        ASSERT_EQ(Screen().rasterisedFaces.size(), 1u);
        EXPECT_EQ(Screen().rasterisedFaces[0], c.face);
    }
}

TEST_F(OverlayTextTest, TextureIsTheMeasuredTextPlusMarginClampedTo2048By160) {
    struct Case {
        std::string text;
        float px;
        float heightFactor;
        uint32_t width, height;
    };
    // A simulated glyph is three quarters of the pixel size wide, rounded down, and the margin
    // adds 4 texels each way. "Hello" gives 5 x 13 + 4 = 69 by 22. The 300 letters would need 3904
    // texels and stop at 2048; "Tall" would be 96 x 2 + 4 = 196 high and stops at 160.
    const Case cases[] = {
        {"Hello", 18, 1.0f, 5 * 13 + 4, 18 + 4},
        {std::string(300, 'x'), 18, 1.0f, 2048, 22},
        {"Tall", 96, 2.0f, 4 * 72 + 4, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        Screen().textHeightFactor = c.heightFactor;
        // Leaves the text drawn next as the only entry, which is why begin() can be used to find
        // it.
        ReleaseTextureCache();
        ASSERT_TRUE(Draw(c.text, c.px, 4000.0f));
        const CachedTextTexture& entry = textTextureCache.entries.begin()->second;
        EXPECT_EQ(entry.width, c.width);
        EXPECT_EQ(entry.height, c.height);
        const sim::SimTexture& texture = Screen().textures.at(entry.texture);
        EXPECT_EQ(texture.width, c.width);
        EXPECT_EQ(texture.height, c.height);
    }
}

TEST_F(OverlayTextTest, TexelsAreWhiteWithTheTextsCoverageAsAlpha) {
    ASSERT_TRUE(Draw("Hi"));
    const sim::SimTexture& texture = Screen().textures.at(textTextureCache.entries.begin()->second.texture);
    size_t opaque = 0;
    size_t clear = 0;
    for (uint32_t texel : texture.texels) {
        // Colour is not part of the cache key, so the texture must stay white and take its tint
        // from the quad; one texture then serves a text in any colour.
        EXPECT_EQ(texel & 0xFFFFFFu, 0xFFFFFFu);
        opaque += (texel >> 24) == 255;
        clear += (texel >> 24) == 0;
    }
    EXPECT_GT(opaque, 0u);
    EXPECT_GT(clear, 0u);
    // Simulated coverage is either full or none, so the two counts together must account for every
    // texel.
    EXPECT_EQ(opaque + clear, texture.texels.size());
}

TEST_F(OverlayTextTest, ATextIsRasterisedOncePerLanguageAndSize) {
    ASSERT_TRUE(Draw("Hello"));
    ASSERT_TRUE(Draw("Hello"));
    ASSERT_TRUE(Draw("Hello", 24.0f));
    languageIndex = 0;
    ASSERT_TRUE(Draw("Hello"));
    // The second draw is a cache hit; the new size and the new language each need a texture of
    // their own. All four draws still put out a quad.
    EXPECT_EQ(Screen().rasterisedTexts.size(), 3u);
    EXPECT_EQ(textTextureCache.entries.size(), 3u);
    EXPECT_EQ(Quads().size(), 4u);
}

TEST_F(OverlayTextTest, FullCacheIsFlushedWholeBeforeTheNextText) {
    for (int i = 0; i < 384; ++i) ASSERT_TRUE(Draw("Line " + std::to_string(i)));
    // The cache holds 384 texts without releasing one. The limit is checked at the start of a
    // draw, before the lookup, so even a cached text can trigger the flush, and a texture handle
    // kept from an earlier draw may be gone after it.
    EXPECT_EQ(textTextureCache.entries.size(), 384u);
    EXPECT_EQ(Screen().texturesReleased, 0u);
    ASSERT_TRUE(Draw("Line 0"));  // already cached, but the flush comes first
    EXPECT_EQ(Screen().texturesReleased, 384u);
    EXPECT_EQ(textTextureCache.entries.size(), 1u);
    EXPECT_EQ(Screen().rasterisedTexts.size(), 385u);
}

TEST_F(OverlayTextTest, NewDeviceFlushesTheCache) {
    ASSERT_TRUE(Draw("Hello"));
    ASSERT_TRUE(Draw("World"));
    const uintptr_t other = sim::kSimDevice + 0x100;
    ASSERT_TRUE(DrawCachedText(other, 0, 0, 100, 18, "Hello", kWhite, ALIGN_LEFT, false, false));
    // A texture belongs to the device that made it, so both are released and "Hello" is made again
    // for the new device.
    EXPECT_EQ(Screen().texturesReleased, 2u);
    EXPECT_EQ(textTextureCache.device, other);
    EXPECT_EQ(textTextureCache.entries.size(), 1u);
}

TEST_F(OverlayTextTest, ShadowAndOutlinePassesComeBeforeTheText) {
    // The alpha of 128 shows where each pass gets its own: the shadow has a fixed 210, while the
    // outline takes the alpha of the text.
    const Rgba colour{240, 233, 215, 128};
    ASSERT_TRUE(Draw("Shadow", 18, 400, ALIGN_LEFT, true, false, colour));
    std::vector<sim::DrawCommand> quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].x, 101.5f);
    EXPECT_FLOAT_EQ(quads[0].y, 51.5f);
    EXPECT_EQ((std::array<uint8_t, 4>{quads[0].r, quads[0].g, quads[0].b, quads[0].a}),
              (std::array<uint8_t, 4>{0, 0, 0, 210}));
    EXPECT_FLOAT_EQ(quads[1].x, 100.0f);
    EXPECT_EQ((std::array<uint8_t, 4>{quads[1].r, quads[1].g, quads[1].b, quads[1].a}),
              (std::array<uint8_t, 4>{240, 233, 215, 128}));
    EXPECT_EQ(quads[1].text, "Shadow");

    sim::ClearDrawStream();
    ASSERT_TRUE(Draw("Outline", 18, 400, ALIGN_LEFT, true, true, colour));  // the outline wins over the shadow
    quads = Quads();
    ASSERT_EQ(quads.size(), 9u);
    // Four straight and four diagonal copies surround the text. The diagonal ones move 1.2 on each
    // axis, about 1.7 in all, which keeps them close to the 1.6 of the straight ones.
    const float offsets[8][2] = {{-1.6f, 0},     {1.6f, 0},     {0, -1.6f},    {0, 1.6f},
                                 {-1.2f, -1.2f}, {1.2f, -1.2f}, {-1.2f, 1.2f}, {1.2f, 1.2f}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(quads[i].x, 100.0f + offsets[i][0], 1e-4);
        EXPECT_NEAR(quads[i].y, 50.0f + offsets[i][1], 1e-4);
        EXPECT_EQ((std::array<uint8_t, 4>{quads[i].r, quads[i].g, quads[i].b, quads[i].a}),
                  (std::array<uint8_t, 4>{8, 7, 6, 128}));
    }
    EXPECT_EQ(quads[8].r, 240);
    EXPECT_EQ(Screen().stateBlocks, 2u);  // one captured state per text
}

TEST_F(OverlayTextTest, TextIsAlignedInItsBoxAndSqueezedWhenWider) {
    struct Case {
        int32_t align;
        float wrap;
        float x, w;
    };
    // "Hello" at 18 px is 69 texels wide.
    const Case cases[] = {{ALIGN_LEFT, 200, 100, 69},
                          {ALIGN_RIGHT, 200, 231, 69},
                          {ALIGN_CENTRE, 200, 165.5f, 69},
                          {ALIGN_RIGHT, 50, 100, 50}};
    // Right alignment starts at 100 + 200 - 69 = 231 and centring at 100 + (200 - 69) / 2 = 165.5.
    // A box of 50 is narrower than the text, so the quad shrinks to the box, starts at its left
    // edge whatever the alignment, and keeps its full height of 22.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.align) + " in " + std::to_string(c.wrap));
        sim::ClearDrawStream();
        ASSERT_TRUE(Draw("Hello", 18, c.wrap, c.align));
        ASSERT_EQ(Quads().size(), 1u);
        EXPECT_FLOAT_EQ(Quads()[0].x, c.x);
        EXPECT_FLOAT_EQ(Quads()[0].w, c.w);
        EXPECT_FLOAT_EQ(Quads()[0].h, 22.0f);
    }
}

TEST_F(OverlayTextTest, LostDeviceEmptyTextOrFailedResourcesFail) {
    EXPECT_FALSE(Draw(""));
    EXPECT_FALSE(DrawCachedText(0, 0, 0, 100, 18, "Hello", kWhite, ALIGN_LEFT, false, false));
    Screen().deviceLost = true;
    EXPECT_FALSE(Draw("Hello"));
    Screen().deviceLost = false;

    Screen().failStateBlock = true;
    EXPECT_FALSE(Draw("Hello"));
    Screen().failStateBlock = false;

    // A text whose texture cannot be made stays on the fallback path until
    // the cache is flushed: it is not rasterised again.
    Screen().failTextures = true;
    EXPECT_FALSE(Draw("Broken"));
    Screen().failTextures = false;
    EXPECT_FALSE(Draw("Broken"));
    // The failed text keeps an entry in the cache, so the second attempt fails without rasterising
    // even though textures can be made again.
    EXPECT_EQ(std::count(Screen().rasterisedTexts.begin(), Screen().rasterisedTexts.end(), u"Broken"), 1);
    // The flush also forgets the failure, which gives the text a fresh attempt.
    ReleaseTextureCache();
    EXPECT_TRUE(Draw("Broken"));
    EXPECT_TRUE(Quads().size() >= 1);
}

TEST_F(OverlayTextTest, FallbackPrinterShowsTheTranslatedText) {
    languageCatalog.texts["UI_GREETING"] = {"Merhaba", "Privet", "Hola", "Hello there", "Ni hao", "Konnichiwa"};
    Screen().deviceLost = true;
    DrawTextAt(10, 20, 400, 18, 1.0f, "UI_GREETING", Rgba{1, 2, 3, 4}, ALIGN_LEFT, false);
    std::vector<sim::DrawCommand> prints = Prints();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].text, "Hello there");
    // The printer's scale is the pixel size over 40 across and over 20 down, so 18 pixels give
    // 0.45 and 0.9.
    EXPECT_FLOAT_EQ(prints[0].scaleX, 18.0f / 40.0f);
    EXPECT_FLOAT_EQ(prints[0].scaleY, 18.0f / 20.0f);
    EXPECT_EQ((std::array<uint8_t, 4>{prints[0].r, prints[0].g, prints[0].b, prints[0].a}),
              (std::array<uint8_t, 4>{1, 2, 3, 4}));

    Screen().deviceLost = false;  // the texture path translates too
    sim::ClearDrawStream();
    DrawTextAt(10, 20, 400, 18, 1.0f, "UI_GREETING", kWhite, ALIGN_LEFT, false);
    ASSERT_EQ(Quads().size(), 1u);
    EXPECT_EQ(Quads()[0].text, "Hello there");
    EXPECT_TRUE(Prints().empty());
}

// A key drawn frame after frame reuses its texture without asking the
// cache; a texture released since, another size or another language is not
// reused.
TEST_F(OverlayTextTest, AKeyDrawnAgainKeepsItsTextureWhileTheCacheAndLanguageStay) {
    languageCatalog.texts["UI_GREETING"] = {"Merhaba", "Privet", "Hola", "Hello there", "Ni hao", "Konnichiwa"};
    // Clears the stream so that only this draw is seen. Anything other than exactly one quad
    // returns a blank command, which then fails the comparisons.
    const auto drawGreeting = [](float scale) {
        sim::ClearDrawStream();
        DrawTextAt(10, 20, 400, 18, scale, "UI_GREETING", kWhite, ALIGN_LEFT, false);
        const std::vector<sim::DrawCommand> quads = sim::DrawStream(sim::DrawKind::Quad);
        return quads.size() == 1 ? quads[0] : sim::DrawCommand{};
    };
    const sim::DrawCommand first = drawGreeting(1.0f);
    ASSERT_NE(first.texture, 0u);
    EXPECT_EQ(first.text, "Hello there");
    EXPECT_EQ(drawGreeting(1.0f).texture, first.texture);
    EXPECT_EQ(Screen().rasterisedTexts, std::vector<std::u16string>{u"Hello there"});

    const sim::DrawCommand larger = drawGreeting(1.5f);  // 27 pixels: a texture of its own
    EXPECT_NE(larger.texture, first.texture);
    EXPECT_EQ(Screen().rasterisedTexts.size(), 2u);
    EXPECT_EQ(drawGreeting(1.0f).texture, first.texture);  // the 18-pixel one is still cached

    ReleaseTextureCache();  // as a full cache or a new device empties it
    const sim::DrawCommand after = drawGreeting(1.0f);
    EXPECT_EQ(Screen().rasterisedTexts.size(), 3u);
    ASSERT_EQ(Screen().textures.count(after.texture), 1u);
    // A handle remembered from before the flush would be marked as released here.
    EXPECT_FALSE(Screen().textures.at(after.texture).released);
    EXPECT_EQ(after.text, "Hello there");

    // The key, size and position stay the same and the cache is not flushed, so only the language
    // can tell the remembered texture that it no longer fits.
    languageIndex = 0;
    const sim::DrawCommand turkish = drawGreeting(1.0f);
    EXPECT_EQ(turkish.text, "Merhaba");
    EXPECT_NE(turkish.texture, after.texture);
    EXPECT_EQ(Screen().rasterisedTexts.size(), 4u);
}

TEST_F(OverlayTextTest, FallbackPrinterAlignsSqueezesAndShadows) {
    // Without a device the texture path fails, so each text below goes to the printer.
    Screen().device = 0;
    // At size 20 and scale 1.5 the printer's scale is (0.75, 1.5): "abcd" is
    // 4 x 30 x 0.75 = 90 pixels wide in the simulated font.
    struct Case {
        int32_t align;
        float wrap;
        float x;
        float scaleX;
    };
    // With a width of 90, right alignment starts at 10 + 200 - 90 = 120 and centring at 10 + (200
    // - 90) / 2 = 65. A box of 45 halves the horizontal scale, 0.75 x 45 / 90 = 0.375, and leaves
    // the vertical scale at 1.5.
    const Case cases[] = {{ALIGN_LEFT, 200, 10, 0.75f},
                          {ALIGN_RIGHT, 200, 120, 0.75f},
                          {ALIGN_CENTRE, 200, 65, 0.75f},
                          {ALIGN_RIGHT, 45, 10, 0.375f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.align) + " in " + std::to_string(c.wrap));
        sim::ClearDrawStream();
        DrawTextAt(10, 20, c.wrap, 20, 1.5f, "abcd", Rgba{9, 9, 9, 200}, c.align, true);
        std::vector<sim::DrawCommand> prints = Prints();
        ASSERT_EQ(prints.size(), 2u);
        EXPECT_FLOAT_EQ(prints[0].x, c.x + 2.25f);  // the shadow, 1.5 x scale down and right
        EXPECT_FLOAT_EQ(prints[0].y, 20 + 2.25f);
        EXPECT_EQ((std::array<uint8_t, 4>{prints[0].r, prints[0].g, prints[0].b, prints[0].a}),
                  (std::array<uint8_t, 4>{0, 0, 0, 210}));
        EXPECT_FLOAT_EQ(prints[1].x, c.x);
        EXPECT_FLOAT_EQ(prints[1].scaleX, c.scaleX);
        EXPECT_FLOAT_EQ(prints[1].scaleY, 1.5f);
        EXPECT_EQ(prints[1].a, 200);
    }
}

TEST_F(OverlayTextTest, FilledRectangleGoesToTheGamesDrawerAsLeftBottomRightTop) {
    // Position and size become edges: left 10, bottom 20 + 40 = 60, right 10 + 30 = 40 and top 20.
    // The simulated drawer turns them back into a corner and a size, so edges passed in the wrong
    // order would show in the checks below.
    DrawFilledRect(10, 20, 30, 40, Rgba{1, 2, 3, 4});
    std::vector<sim::DrawCommand> rects = sim::DrawStream(sim::DrawKind::GameRect);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects[0].x, 10);
    EXPECT_FLOAT_EQ(rects[0].y, 20);
    EXPECT_FLOAT_EQ(rects[0].w, 30);
    EXPECT_FLOAT_EQ(rects[0].h, 40);
    EXPECT_EQ(rects[0].a, 4);
}

TEST_F(OverlayTextTest, QuadCornersAreShiftedHalfAPixel) {
    std::vector<host::QuadVertex> v;
    AppendScreenQuad(v, 10, 20, 30, 40, 0x80FF0000u);
    ASSERT_EQ(v.size(), 4u);
    // The corners run top-left, top-right, bottom-left, bottom-right, and the texture coordinates
    // follow the same order. The right edge is 10 + 30 - 0.5 = 39.5. Direct3D 9 places pixel
    // centres on whole coordinates, so without the half-pixel shift texels would fall between
    // pixels and the text would blur.
    const float expected[4][4] = {{9.5f, 19.5f, 0, 0}, {39.5f, 19.5f, 1, 0}, {9.5f, 59.5f, 0, 1}, {39.5f, 59.5f, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]);
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]);
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]);
        EXPECT_FLOAT_EQ(v[i].z, 0.0f);
        EXPECT_FLOAT_EQ(v[i].rhw, 1.0f);
        EXPECT_EQ(v[i].colour, 0x80FF0000u);
    }
    // Alpha goes into the highest byte, followed by red, green and blue, although Rgba lists alpha
    // last.
    EXPECT_EQ(PackArgb(Rgba{0x11, 0x22, 0x33, 0x44}), 0x44112233u);
}

}  // namespace
