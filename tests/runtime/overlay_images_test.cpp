// Overlay pictures: icon placement, backdrop texture sizes, crop and fade,
// and the themed menu's backdrop drawn from the backgrounds folder.
#include "runtime/overlay_images.h"

#include "sim_fixture.h"
#include "runtime/settings.h"
#include "sim/sim_draw.h"

namespace {

TEST(OverlayImagesTest, IconPlacementInTheBuffer) {
    struct Case {
        uint32_t width, height;
        float x, y, w, h;
    };
    const Case cases[] = {
        {100, 50, 0, 32, 128, 64}, {50, 100, 32, 0, 64, 128}, {128, 128, 0, 0, 128, 128},
        {256, 64, 0, 48, 128, 32}, {32, 28, 0, 8, 128, 112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        IconPlacement p = PlaceIcon(c.width, c.height);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
        EXPECT_FLOAT_EQ(p.w, c.w);
        EXPECT_FLOAT_EQ(p.h, c.h);
    }
}

TEST(OverlayImagesTest, BackdropTextureSizes) {
    struct Case {
        uint32_t width, height, textureWidth, textureHeight;
    };
    const Case cases[] = {
        {4096, 1024, 2048, 512},  {1920, 1080, 1920, 1080},
        {1024, 4096, 512, 2048},  {3000, 2000, 2048, 1365},  // 2000 x 2048 / 3000 = 1365.33
        {2048, 2048, 2048, 2048}, {4097, 1, 2048, 1},        // never below 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TextureSize s = BackdropTextureSize(c.width, c.height);
        EXPECT_EQ(s.width, c.textureWidth);
        EXPECT_EQ(s.height, c.textureHeight);
    }
}

TEST(OverlayImagesTest, BackdropCropAndFade) {
    // A 4:3 picture on a 16:9 screen keeps its width and loses an eighth at
    // the top and at the bottom: (1 - (4/3) / (16/9)) / 2 = 0.125.
    TextureRect r = BackdropCrop(1024, 768, 1280, 720);
    EXPECT_FLOAT_EQ(r.u0, 0.0f);
    EXPECT_FLOAT_EQ(r.u1, 1.0f);
    EXPECT_FLOAT_EQ(r.v0, 0.125f);
    EXPECT_FLOAT_EQ(r.v1, 0.875f);
    r = BackdropCrop(1280, 720, 1024, 768);
    EXPECT_FLOAT_EQ(r.u0, 0.125f);
    EXPECT_FLOAT_EQ(r.u1, 0.875f);
    EXPECT_FLOAT_EQ(r.v0, 0.0f);
    EXPECT_FLOAT_EQ(r.v1, 1.0f);
    const std::pair<uint32_t, float> fades[] = {{0, 0.0f}, {350, 0.5f}, {700, 1.0f}, {5000, 1.0f}};
    for (const auto& [elapsed, fade] : fades) EXPECT_FLOAT_EQ(BackdropFade(1000 + elapsed, 1000), fade);
}

class MenuBackdropDrawTest : public SimTest {
protected:
    void Start() {
        sim::InstallResources(sim::StateFolder());
        WriteHostFile(sim::StateFolder() + u"\\settings.ini", "[Interface]\r\nLanguage=en\r\nModernMenu=1\r\n");
        sim::LoadAsiModule();
        sim::CallInitializeAsi();
        sim::GameState().screenWidth = 640;
        sim::GameState().screenHeight = 480;
    }
};

TEST_F(MenuBackdropDrawTest, AnEmptyBackgroundsFolderDrawsThePlainSkyline) {
    Start();
    sim::ClearDrawStream();
    sim::GameDrawMenuFrame();
    std::vector<sim::DrawCommand> rects = sim::DrawStream(sim::DrawKind::GameRect);
    ASSERT_EQ(rects.size(), 24u);  // the dark fill and the 23 rectangles of the plain backdrop
    EXPECT_EQ(rects[0].r, 6);
    EXPECT_FLOAT_EQ(rects[0].w, 640.0f);
    EXPECT_EQ(rects[1].r, 12);
    EXPECT_EQ(rects[1].g, 18);
    EXPECT_EQ(rects[1].b, 22);
    EXPECT_EQ(sim::GameState().gameSprites, 0u);  // the sprite over the backdrop is skipped
}

TEST_F(MenuBackdropDrawTest, APictureFadesInUnderItsGradients) {
    Start();
    // The shipped meeting icon (32 x 32) serves as a picture; the file name
    // marks it as a preferred one, its extension in capitals.
    WriteHostFile(sim::StateFolder() + u"\\backgrounds\\GTASanAndreas1.PNG",
                  ReadHostFile(sim::StateFolder() + u"\\assets\\meeting.png"));
    sim::ClearDrawStream();
    sim::GameDrawMenuFrame();
    std::vector<sim::DrawCommand> quads = sim::DrawStream(sim::DrawKind::Quad);
    ASSERT_GE(quads.size(), 5u);
    EXPECT_EQ(quads[0].a, 0);  // fade 0 in the frame the picture was loaded
    EXPECT_FLOAT_EQ(quads[0].w, 640.0f);
    // A square picture on a 4:3 screen: v from (1 - 0.75) / 2 = 0.125.
    EXPECT_FLOAT_EQ(quads[0].v0, 0.125f);
    EXPECT_FLOAT_EQ(quads[0].v1, 0.875f);
    EXPECT_EQ(menuBackdrop.width, 32u);

    sim::AdvanceTicks(700);
    sim::ClearDrawStream();
    sim::GameDrawMenuFrame();
    quads = sim::DrawStream(sim::DrawKind::Quad);
    ASSERT_GE(quads.size(), 5u);
    EXPECT_EQ(quads[0].a, 255);
    struct Band {
        float x, y, w, h;
        std::array<uint8_t, 4> alpha;  // top-left, top-right, bottom-left, bottom-right
    };
    const Band bands[] = {{0, 0, 128, 480, {215, 150, 215, 150}},
                          {128, 0, 294.4f, 480, {150, 0, 150, 0}},
                          {0, 0, 640, 76.8f, {150, 150, 0, 0}},
                          {0, 403.2f, 640, 76.8f, {0, 0, 160, 160}}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const sim::DrawCommand& q = quads[1 + i];
        EXPECT_EQ(q.texture, 0u);
        EXPECT_NEAR(q.x, bands[i].x, 0.01f);
        EXPECT_NEAR(q.y, bands[i].y, 0.01f);
        EXPECT_NEAR(q.w, bands[i].w, 0.01f);
        EXPECT_NEAR(q.h, bands[i].h, 0.01f);
        EXPECT_EQ(q.cornerAlpha, bands[i].alpha);
    }
}

}  // namespace
