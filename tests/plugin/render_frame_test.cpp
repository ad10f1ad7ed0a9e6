/*
 * Renders overlay frames in the simulated game and reads back what was drawn: the status banner,
 * the phone, the subtitle, the focus marker and the vitals panel. Most tests set the plug-in's
 * global state, call Render, which clears the draw stream first, and then compare rectangles, text
 * quads and the counters of the simulated screen. Time stands still unless a test moves the tick,
 * so fades and deadlines can be checked to the millisecond. The last tests run the whole plug-in,
 * inspect the pixels of a finished frame, and check the line wrapping that the banner depends on.
 */
#include "plugin/render_frame.h"

#include "sim_fixture.h"
#include "runtime/controls.h"
#include "runtime/language_catalog.h"
#include "runtime/overlay_text.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "phone/phone_state.h"
#include "street/focus.h"
#include "plugin/hooks.h"
#include "plugin/startup.h"
#include "sim/sim_draw.h"
#include "sim/sim_picture.h"

namespace {

// Fixes English texts and a 1920 x 1080 screen, where the layout scale is 1.5. The expected
// coordinates in the tests are design units times that scale.
class RenderFrameTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        languageIndex = 3;
        SetScreen(1920, 1080);
    }
    static void SetScreen(int32_t w, int32_t h) {
        sim::GameState().screenWidth = w;
        sim::GameState().screenHeight = h;
    }
    static uint32_t Now() { return static_cast<uint32_t>(sim::OsState().tick); }
    // Calls RenderFrame directly, without the hook around it, so an exception would reach the
    // test. Counters such as textStateSaves are not reset here and add up over several renders.
    static void Render() {
        sim::ClearDrawStream();
        RenderFrame();
    }
    static std::vector<sim::DrawCommand> Rects() { return sim::DrawStream(sim::DrawKind::GameRect); }
    static std::vector<sim::DrawCommand> Quads() { return sim::DrawStream(sim::DrawKind::Quad); }
    static sim::Screen& Screen() { return sim::ScreenState(); }
};

void ExpectRect(const sim::DrawCommand& c, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(c.x, x);
    EXPECT_FLOAT_EQ(c.y, y);
    EXPECT_FLOAT_EQ(c.w, w);
    EXPECT_FLOAT_EQ(c.h, h);
}

TEST_F(RenderFrameTest, BannerDurationFollowsTheTextLength) {
    // The duration is 2600 ms plus 40 ms per byte, up to 7500 ms: 20 bytes give 3400 and 100 give
    // 6600, while 200 would give 10600 and are cut to the limit.
    const std::pair<size_t, uint32_t> cases[] = {{10, 3000}, {20, 3400}, {100, 6600}, {200, 7500}};
    for (const auto& [bytes, ms] : cases) {
        SCOPED_TRACE(bytes);
        ShowStatusMessage(std::string(bytes, 'x'));
        EXPECT_EQ(statusStart, Now());
        EXPECT_EQ(statusEnd - statusStart, ms);
    }
    // The prefix is removed only together with the blank after its colon; without the blank the
    // text is kept whole.
    ShowStatusMessage("Mirevale: Kisi yukleniyor...");
    EXPECT_EQ(statusMessage, "Kisi yukleniyor...");
    ShowStatusMessage("Mirevale:x");
    EXPECT_EQ(statusMessage, "Mirevale:x");
}

TEST_F(RenderFrameTest, ScaleAndPhonePlacement) {
    struct Case {
        int32_t w, h;
        float uiScale;
        float b, k, x, y;
    };
    // b is the smaller of width / 1280 and height / 720, so 800 x 600 gives 0.625. k is b times
    // the user's scale, but no more than lets 680 units fit the height, and a user scale of 0.5
    // still gives 0.75. The phone is 365 x 650 units, flush with the right edge and centred
    // vertically.
    const Case cases[] = {
        {1920, 1080, 1.0f, 1.5f, 1.5f, 1372.5f, 52.5f},
        {800, 600, 1.25f, 0.625f, 0.78125f, 800 - 365 * 0.78125f, (600 - 650 * 0.78125f) / 2},
        {1280, 720, 2.0f, 1.0f, 720.0f / 680.0f, 1280 - 365 * (720.0f / 680.0f), (720 - 650 * (720.0f / 680.0f)) / 2},
        {1280, 720, 0.5f, 1.0f, 0.75f, 1280 - 365 * 0.75f, (720 - 650 * 0.75f) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.uiScale));
        OverlayLayout layout = ComputeOverlayLayout(c.w, c.h, c.uiScale);
        EXPECT_FLOAT_EQ(layout.b, c.b);
        EXPECT_FLOAT_EQ(layout.k, c.k);
        EXPECT_FLOAT_EQ(layout.phoneX, c.x);
        EXPECT_FLOAT_EQ(layout.phoneY, c.y);
    }
}

TEST_F(RenderFrameTest, CachedPhoneListIsDrawnScaledAtThePhonesOrigin) {
    phoneOpen = 1;
    phoneDisplayList.rects.push_back(DrawRect{0, 0, 365, 650, Rgba{10, 20, 30, 255}});
    phoneDisplayList.rects.push_back(DrawRect{10, 20, 30, 40, Rgba{1, 1, 1, 255}});
    phoneDisplayList.texts.push_back(DrawText{20, 100, 200, 16, "Rehber", Rgba{255, 255, 255, 255}, ALIGN_LEFT, 1});
    // A rebuild time in the future keeps the hand-made list in use; otherwise Render would replace
    // it with the real phone.
    nextPhoneRebuildTick = Now() + 200;
    Render();
    std::vector<sim::DrawCommand> rects = Rects();
    ASSERT_EQ(rects.size(), 2u);
    ExpectRect(rects[0], 1372.5f, 52.5f, 547.5f, 975.0f);
    // Phone units are scaled by 1.5 and then moved to the phone's origin: x = 1372.5 + 10 * 1.5
    // and y = 52.5 + 20 * 1.5.
    ExpectRect(rects[1], 1387.5f, 82.5f, 45.0f, 60.0f);
    std::vector<sim::DrawCommand> quads = Quads();
    ASSERT_EQ(quads.size(), 2u);  // shadow and text
    EXPECT_EQ(quads[1].text, "Rehber");
    EXPECT_FLOAT_EQ(quads[1].x, 1402.5f);
    EXPECT_FLOAT_EQ(quads[1].y, 202.5f);
    EXPECT_EQ(Screen().rasterisedSizes.back(), 24);  // 16 x 1.5
}

TEST_F(RenderFrameTest, PhoneListIsRebuiltEvery250MsOrWhenAsked) {
    phoneOpen = 1;
    phoneDisplayList.rects.push_back(DrawRect{0, 0, 365, 650, Rgba{10, 20, 30, 255}});
    nextPhoneRebuildTick = Now() + 250;
    // One millisecond short of the deadline the cached list still counts. The rebuild happens when
    // the clock reaches it, not only after it.
    sim::AdvanceTicks(249);
    Render();
    EXPECT_EQ(Rects().size(), 1u);  // replayed from the cache
    sim::AdvanceTicks(1);
    Render();
    // Rebuilt from the phone state: the handset begins with its antenna.
    ASSERT_FALSE(phoneDisplayList.rects.empty());
    EXPECT_FLOAT_EQ(phoneDisplayList.rects[0].x, 274.0f);
    EXPECT_FLOAT_EQ(phoneDisplayList.rects[0].h, 67.0f);
    EXPECT_EQ(nextPhoneRebuildTick, Now() + 250);

    phoneDisplayList = DrawList{};
    phoneDisplayList.rects.push_back(DrawRect{0, 0, 1, 1, Rgba{}});
    // The clock has not moved since the last rebuild, so only this flag can cause the next one.
    // Rendering clears it, or the list would be rebuilt on every frame.
    phoneRedraw = 1;
    Render();
    ASSERT_FALSE(phoneDisplayList.rects.empty());
    EXPECT_FLOAT_EQ(phoneDisplayList.rects[0].x, 274.0f);
    EXPECT_EQ(phoneRedraw, 0);
}

// The banner's lines are drawn from the banner showing now: another text
// shown in the same millisecond, or another language, is drawn as itself.
TEST_F(RenderFrameTest, ABannerReplacedOrRetranslatedDrawsItsOwnText) {
    // Renders and returns the banner's line. Exactly two quads are expected, the shadow and then
    // the text, so a banner of more or fewer lines shows up as "(none)".
    const auto lineDrawn = [] {
        Render();
        std::vector<sim::DrawCommand> quads = Quads();
        return quads.size() == 2 ? quads[1].text : std::string("(none)");
    };
    sim::StartStockPlugin();  // the shipped language catalog
    languageIndex = 3;
    sim::AdvanceTicks(200);
    ShowStatusMessage("MAIL_NEW_MESSAGE");
    EXPECT_EQ(lineDrawn(), "You have a new message.");
    ShowStatusMessage("PHONE_UNAVAILABLE");
    EXPECT_EQ(lineDrawn(), "This person can't be reached right now.");
    sim::AdvanceTicks(200);
    languageIndex = 2;
    EXPECT_EQ(lineDrawn(), "Esta persona no est\xC3\xA1 disponible ahora.");
}

TEST_F(RenderFrameTest, BannerBoxRulesAccentAndTextAt1920x1080) {
    ShowStatusMessage("Gunluk ve dunya kaydedildi.");
    // Well past the fade-in and far from the fade-out, so the alpha values below are the full
    // ones.
    sim::AdvanceTicks(1000);
    Render();
    std::vector<sim::DrawCommand> rects = Rects();
    ASSERT_EQ(rects.size(), 4u);
    // b = 1.5: margin 42, top 39, width 840, one line: height (25 + 18) x 1.5.
    ExpectRect(rects[0], 42, 39, 840, 64.5f);
    EXPECT_EQ((std::array<uint8_t, 4>{rects[0].r, rects[0].g, rects[0].b, rects[0].a}),
              (std::array<uint8_t, 4>{8, 8, 7, 205}));
    ExpectRect(rects[1], 42, 39, 840, 1.5f);
    EXPECT_EQ(rects[1].a, 110);
    ExpectRect(rects[2], 42, 39 + 64.5f - 1.5f, 840, 1.5f);
    EXPECT_EQ(rects[2].a, 60);
    ExpectRect(rects[3], 42, 39, 4.5f, 64.5f);
    EXPECT_EQ((std::array<uint8_t, 4>{rects[3].r, rects[3].g, rects[3].b, rects[3].a}),
              (std::array<uint8_t, 4>{196, 52, 42, 255}));

    std::vector<sim::DrawCommand> quads = Quads();
    ASSERT_EQ(quads.size(), 2u);  // shadow, then the line
    EXPECT_EQ(quads[1].text, "Gunluk ve dunya kaydedildi.");
    // The text starts 20 units right of the box's edge and 10 below its top: 42 + 30 and 39 + 15.
    EXPECT_FLOAT_EQ(quads[1].x, 72);
    EXPECT_FLOAT_EQ(quads[1].y, 54);
    EXPECT_EQ(Screen().rasterisedSizes.back(), 27);  // 18 x 1.5
}

TEST_F(RenderFrameTest, BannerFadesInOver160MsAndOutOver380Ms) {
    ShowStatusMessage("Kayit hatasi. Log dosyasina bak.");  // 32 bytes: 3880 ms
    ASSERT_EQ(statusEnd - statusStart, 3880u);
    struct Case {
        uint32_t at;  // ms after the start
        uint8_t background, accent;
    };
    // The opacity is the elapsed time over 160 ms, or the remaining time over 380 ms, and results
    // are cut to whole numbers. At 80 ms it is one half: 205 becomes 102 and 255 becomes 127. With
    // 38 ms left it is a tenth: 20 and 25.
    const Case cases[] = {{80, 102, 127}, {160, 205, 255}, {3880 - 190, 102, 127}, {3880 - 38, 20, 25}};
    uint32_t start = statusStart;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        sim::OsState().tick = start + c.at;
        Render();
        std::vector<sim::DrawCommand> rects = Rects();
        ASSERT_EQ(rects.size(), 4u);
        EXPECT_EQ(rects[0].a, c.background);
        EXPECT_EQ(rects[3].a, c.accent);
    }
    // The end time itself no longer belongs to the banner.
    sim::OsState().tick = start + 3880;
    Render();
    EXPECT_TRUE(sim::DrawStream(sim::DrawKind::GameRect).empty());
}

TEST_F(RenderFrameTest, LongBannerShowsItsFirstThreeLinesInABoxThreeLinesHigh) {
    // Five lines of at most 56 columns.
    std::string text;
    // Two words of 50 letters cannot share a line of 56 columns, so each word takes its own.
    for (int i = 0; i < 5; ++i) text += std::string(50, static_cast<char>('a' + i)) + " ";
    ShowStatusMessage(text);
    ASSERT_EQ(WrapTextLines(text, 56).size(), 5u);
    sim::AdvanceTicks(500);
    Render();
    ExpectRect(Rects()[0], 42, 39, 840, (25 * 3 + 18) * 1.5f);
    std::vector<sim::DrawCommand> quads = Quads();
    // Three lines with a shadow and a text each, which puts the text of line i at index 2 * i + 1.
    ASSERT_EQ(quads.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(quads[2 * i + 1].text, std::string(50, static_cast<char>('a' + i)));
        EXPECT_FLOAT_EQ(quads[2 * i + 1].y, 39 + (25 * i + 10) * 1.5f);
    }
}

TEST_F(RenderFrameTest, NothingIsDrawnOutsideTheAcceptedScreenSizes) {
    ShowStatusMessage("Merhaba");
    // 319 and 199 are one below the smallest accepted width and height, and 16385 is refused on
    // either axis. The size is checked before the game's text state is saved, so a refused frame
    // leaves that state untouched.
    const std::pair<int32_t, int32_t> refused[] = {{319, 600}, {640, 199}, {16385, 1080}, {1920, 16385}, {0, 0}};
    for (const auto& [w, h] : refused) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        SetScreen(w, h);
        Render();
        EXPECT_TRUE(Screen().commands.empty());
        EXPECT_EQ(Screen().textStateSaves, 0u);
    }
    // The smallest accepted screen shows the same banner, so the refused frames did not end it.
    SetScreen(320, 200);
    Render();
    EXPECT_EQ(Rects().size(), 4u);
}

TEST_F(RenderFrameTest, GameTextStateIsSetForTheOverlayAndPutBack) {
    const host::HostTextState original = Screen().textState;
    ShowStatusMessage("Merhaba");
    Render();
    EXPECT_EQ(Screen().textStateSaves, 1u);
    EXPECT_EQ(Screen().overlayTextPrepared, 1u);
    // The wrap limit lies 8 pixels inside the right edge of the 1920-pixel screen.
    EXPECT_FLOAT_EQ(Screen().wrapX, 1912.0f);
    EXPECT_EQ(Screen().textFlushes, 1u);
    EXPECT_EQ(Screen().textState, original);
}

TEST_F(RenderFrameTest, FailureWhileDrawingRestoresTheTextStateAndEndsTheBanner) {
    const host::HostTextState original = Screen().textState;
    ShowStatusMessage("Merhaba");
    Screen().rectangleThrows = true;
    // Goes through the hook, because that is where the exception is stopped before it can reach
    // the game. The saved text state must come back on this path too, and the banner is ended so
    // that the next frame does not try to draw it again.
    RenderHook();
    EXPECT_EQ(Screen().textState, original);
    EXPECT_EQ(Screen().textFlushes, 0u);
    EXPECT_EQ(statusEnd, 0u);
}

TEST_F(RenderFrameTest, NothingToShowDrawsNothing) {
    Render();
    EXPECT_TRUE(Screen().commands.empty());
    EXPECT_EQ(Screen().textStateSaves, 0u);

    sim::GameState().paused = true;  // paused: the phone closes, nothing is drawn
    phoneOpen = 1;
    ShowStatusMessage("Merhaba");
    Render();
    // Pausing closes the phone for good rather than hiding it, which is why only the banner's
    // rectangles are counted at the end of the test.
    EXPECT_EQ(phoneOpen, 0);
    EXPECT_TRUE(Screen().commands.empty());
    sim::GameState().paused = false;

    // Each gate is switched on for one render and off again, so a frame that stays empty is due to
    // that gate alone. The banner is still active throughout, as the last render shows.
    const std::pair<const char*, void (*)(bool)> gates[] = {
        {"story", [](bool on) { sim::GameState().missionFlag = on; }},
        {"disabled", [](bool on) { pluginDisabled = on ? 1 : 0; }},
        {"no player", [](bool on) { sim::GameState().playerIndex = on ? -1 : 0; }},
    };
    for (const auto& [name, set] : gates) {
        SCOPED_TRACE(name);
        set(true);
        Render();
        EXPECT_TRUE(Screen().commands.empty());
        set(false);
    }
    Render();
    EXPECT_EQ(Rects().size(), 4u);
}

TEST_F(RenderFrameTest, SubtitleAloneKeepsTheOverlayDrawing) {
    subtitle = Subtitle{"Ryder", "AMBIENT_HELLO_1", Now() + 1000};
    Render();
    EXPECT_EQ(Screen().textStateSaves, 1u);  // the street overlay draws the subtitle
    // The subtitle's end time is exclusive like the banner's: exactly 1000 ms later nothing is
    // left to draw, and the running count of saves stays at 1.
    sim::AdvanceTicks(1000);
    Render();
    EXPECT_EQ(Screen().textStateSaves, 1u);
}

TEST_F(RenderFrameTest, FocusAloneKeepsTheOverlayDrawing) {
    focusActive = 1;  // the street overlay draws the focus marker
    Render();
    EXPECT_EQ(Screen().textStateSaves, 1u);
    focusActive = 0;
    Render();
    // Still the one save of the first render, so the second stopped before touching the game's
    // text state.
    EXPECT_EQ(Screen().textStateSaves, 1u);
}

TEST_F(RenderFrameTest, VitalsPanelOnlyWithoutThePhone) {
    vitalsAllowed = 1;
    padControlStates[CTRL_VITALS] = 1;
    Render();
    // The panel's stat reads show that it was drawn. They are cleared by hand before the later
    // renders, so that each check sees one render only.
    EXPECT_EQ(Screen().statReads, (std::vector<uint16_t>{22, 23, 21, 225, 25}));

    Screen().statReads.clear();
    phoneOpen = 1;
    phoneDisplayList.rects.push_back(DrawRect{0, 0, 365, 650, Rgba{1, 1, 1, 255}});
    nextPhoneRebuildTick = Now() + 250;
    Render();
    EXPECT_TRUE(Screen().statReads.empty());
    EXPECT_EQ(Rects().size(), 1u);  // the phone

    phoneOpen = 0;
    vitalsAllowed = 0;  // without the HUD hook the key shows nothing
    Screen().statReads.clear();
    Render();
    EXPECT_TRUE(Screen().statReads.empty());
    // Only the first two renders had something to show; with neither phone nor panel the third
    // saved no text state.
    EXPECT_EQ(Screen().textStateSaves, 2u);
}

TEST_F(RenderFrameTest, FreeRoamBannerIsOnScreenInTheRunningGame) {
    sim::StartStockPlugin();
    sim::RunFrames(3);
    std::vector<sim::DrawCommand> quads = Quads();
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(statusMessage, "ALT: odaklan / G-H-J-R: etkilesim / F6: gunluk");
    EXPECT_EQ(quads.back().text, TextForKey(statusMessage));  // shown in the player's language
    // The quad must come from the latest rendered frame, not from an earlier one still in the
    // stream.
    EXPECT_EQ(quads.back().frame, sim::GameState().renders);
}

TEST_F(RenderFrameTest, PictureOfAFrameShowsTheBannerOverTheGame) {
    sim::StartStockPlugin();
    // The frame has to be marked before the game runs past it, since the picture is written only
    // after all 25 frames.
    sim::KeepFrame(20);  // past the banner's fade-in
    sim::RunFrames(25);
    std::filesystem::path file = root_ / "frame20.ppm";
    ASSERT_TRUE(sim::WriteKeptFramePicture(20, file));
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, depth = 0;
    in >> magic >> w >> h >> depth;
    // Skips the single whitespace byte between the header and the pixel data; otherwise every
    // colour channel would be read one byte off.
    in.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(w, 1920);
    ASSERT_EQ(h, 1080);
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    // Pixels are stored row by row, three bytes each, so pixel (600, 45) begins at byte (45 * 1920
    // + 600) * 3 = 261000.
    auto pixel = [&](int x, int y) {
        return std::array<int, 3>{rgb[(y * w + x) * 3], rgb[(y * w + x) * 3 + 1], rgb[(y * w + x) * 3 + 2]};
    };
    // The banner's dark box at (42, 39) against the game's picture beside it,
    // and its red accent bar at its left edge.
    std::array<int, 3> box = pixel(600, 45);
    // The box ends at x = 42 + 840 = 882, so x = 1000 is outside it. Row 45 lies above the text,
    // which starts at 54, so no letter can brighten the sample.
    std::array<int, 3> game = pixel(1000, 45);
    EXPECT_LT(box[0] + box[1] + box[2], game[0] + game[1] + game[2] - 60);
    // The accent bar is 4.5 pixels wide from x = 42, so x = 43 lies fully within it.
    std::array<int, 3> accent = pixel(43, 60);
    EXPECT_GT(accent[0], accent[1] + 80);
    // Some of the text's pixels are light.
    int light = 0;
    // Counts within the band of the single text line, right of the accent bar. The box is dark, so
    // a red value above 150 comes from a letter.
    for (int y = 54; y < 80; ++y) {
        for (int x = 72; x < 500; ++x) light += pixel(x, y)[0] > 150;
    }
    EXPECT_GT(light, 50);
}

TEST(WrapTextLines, BreaksAtBlanksAndCutsLongWords) {
    struct Case {
        const char* text;
        int32_t columns;
        std::vector<std::string> lines;
    };
    // A line is filled up to the column limit and then cut back to the last blank in it, even if
    // the next character is a blank: "a b c" fills five columns, yet the line becomes "a b".
    // Without a blank the word is cut at the limit. Blanks at a break are dropped, an empty text
    // gives no lines, and a limit of 0 acts like 1.
    const Case cases[] = {
        {"abc def ghi", 5, {"abc", "def", "ghi"}},
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        {"", 5, {}},
        {"abcde fgh", 5, {"abcde", "fgh"}},
        {"ab cd", 0, {"a", "b", "c", "d"}},
        {"a b c d e f", 5, {"a b", "c d", "e f"}},
        // Two-byte letters take one column each.
        {"\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7",
         5,
         {"\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7\xC3\xA7", "\xC3\xA7"}},
        // CJK characters take two: two of them fill five columns.
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99",
         5,
         {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE8\xAA\x9E\xE3\x81\xA7", "\xE3\x81\x99"}},
        // A wide character wider than the whole line still takes its line.
        {"\xE6\x97\xA5\xE6\x9C\xAC", 1, {"\xE6\x97\xA5", "\xE6\x9C\xAC"}},
        // A cut lead byte at the end is taken whole.
        {"ab\xE6\x97", 5, {"ab\xE6\x97"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.columns));
        EXPECT_EQ(WrapTextLines(c.text, c.columns), c.lines);
    }
}

}  // namespace
