#include "street/street_overlay.h"

#include <gtest/gtest.h>

#include <string>

#include "street_scene.h"
#include "runtime/controls.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/paths.h"
#include "runtime/settings.h"
#include "street/battery_event.h"
#include "sim/sim_draw.h"

namespace {

bool SameColour(const Rgba& a, const Rgba& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

constexpr Rgba kCream{240, 233, 215, 255};
constexpr Rgba kGrey{160, 153, 138, 210};
constexpr Rgba kGold{214, 184, 112, 255};
constexpr Rgba kDark{10, 10, 9, 232};
constexpr Rgba kRed{196, 52, 42, 255};

void ExpectRect(const DrawRect& r, float x, float y, float w, float h, Rgba colour) {
    EXPECT_NEAR(r.x, x, 0.001f);
    EXPECT_NEAR(r.y, y, 0.001f);
    EXPECT_NEAR(r.w, w, 0.001f);
    EXPECT_NEAR(r.h, h, 0.001f);
    EXPECT_TRUE(SameColour(r.colour, colour));
}

void ExpectText(const DrawText& t, float x, float y, float wrap, float size, const std::string& text, Rgba colour,
                int32_t align, uint8_t shadow) {
    EXPECT_NEAR(t.x, x, 0.001f);
    EXPECT_NEAR(t.y, y, 0.001f);
    EXPECT_NEAR(t.wrapWidth, wrap, 0.001f);
    EXPECT_NEAR(t.size, size, 0.001f);
    EXPECT_EQ(t.text, text);
    EXPECT_TRUE(SameColour(t.colour, colour));
    EXPECT_EQ(t.align, align);
    EXPECT_EQ(t.shadow, shadow);
}

StreetOverlayInputs ReadyInputs() {
    StreetOverlayInputs in;
    in.robAllowed = 1;
    in.defuseAllowed = 1;
    in.ready = 1;
    in.greetAllowed = 1;
    return in;
}

class StreetOverlayTest : public StreetScene {};

// At 1280 x 720 the unit b is 1: the key discs centre at x 1226, the rows
// start at y 484 and step 36, labels end 26 left of the disc at 1200.
TEST_F(StreetOverlayTest, TheFocusPanelAtTheDesignSize) {
    PersonRecord p;
    p.female = 1;
    StreetOverlayInputs in = ReadyInputs();
    in.mood = -100;
    in.relationLabel = "Tanidik";
    DrawList list = BuildFocusOverlay(&p, false, "", "", false, false, 0, 1280, 720, in);
    // 4 rows of two 25-bar discs, then the mood track, its fill and its tick.
    ASSERT_EQ(list.rects.size(), 203u);
    ASSERT_EQ(list.texts.size(), 10u);
    const char* labels[] = {"SELAMLA", "SAKINLESTIR", "KISKIRT", "SOY"};
    const char* keys[] = {"G", "J", "H", "R"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        float y = 484.0f + 36.0f * static_cast<float>(i);
        ExpectText(list.texts[2 * i], 950, y + 3, 250, 17, labels[i], kCream, ALIGN_RIGHT, 1);
        ExpectText(list.texts[2 * i + 1], 1213, y + 4, 26, 15, keys[i], kCream, ALIGN_CENTRE, 0);
        // The outer disc's top bar (dy -12: half width 5) and middle bar, then
        // the inner disc's middle bar (radius 10.8).
        ExpectRect(list.rects[50 * i], 1221, y, 10, 13.0f / 12.0f + 0.3f, kCream);
        ExpectRect(list.rects[50 * i + 12], 1213, y + 12, 26, 13.0f / 12.0f + 0.3f, kCream);
        ExpectRect(list.rects[50 * i + 37], 1215.2f, y + 12, 21.6f, 0.9f + 0.3f, kDark);
    }
    // A stranger without a role: "Yabanci kadin" at 1239 - 300, 484 - 74.
    ExpectText(list.texts[8], 939, 410, 300, 22, "Yabanci kadin", kCream, ALIGN_RIGHT, 1);
    ExpectText(list.texts[9], 939, 438, 300, 13, "Tanidik", kGold, ALIGN_RIGHT, 1);
    // Mood -100 fills the left half red: track 1099..1239, centre 1169.
    ExpectRect(list.rects[200], 1099, 460, 140, 3, Rgba{240, 233, 215, 60});
    ExpectRect(list.rects[201], 1099, 460, 70, 3, kRed);
    ExpectRect(list.rects[202], 1168.5f, 458, 1, 7, kCream);

    // Mood 50 fills 35 to the right; 0 draws only the track and the tick.
    in.mood = 50;
    list = BuildFocusOverlay(&p, false, "", "", false, false, 0, 1280, 720, in);
    ExpectRect(list.rects[201], 1169, 460, 35, 3, kCream);
    in.mood = 0;
    list = BuildFocusOverlay(&p, false, "", "", false, false, 0, 1280, 720, in);
    ASSERT_EQ(list.rects.size(), 202u);
    ExpectRect(list.rects[201], 1168.5f, 458, 1, 7, kCream);

    // At 1920 x 1080 everything grows by 1.5.
    list = BuildFocusOverlay(&p, false, "", "", false, false, 0, 1920, 1080, in);
    ExpectText(list.texts[0], 1425, 730.5f, 375, 25.5f, "SELAMLA", kCream, ALIGN_RIGHT, 1);
}

TEST_F(StreetOverlayTest, RowLabelsAndWhichRowsAreLit) {
    struct Case {
        const char* what;
        void (*change)(StreetOverlayInputs&);
        bool talkRunning;
        const char* labels[4];
        bool lit[4];
    };
    const Case cases[] = {
        {"ready", [](StreetOverlayInputs&) {}, false, {"SELAMLA", "SAKINLESTIR", "KISKIRT", "SOY"}, {1, 1, 1, 1}},
        {"a running talk",
         [](StreetOverlayInputs&) {},
         true,
         {"KONUSMAYA DEVAM ET", "SAKINLESTIR", "KISKIRT", "SOY"},
         {1, 1, 1, 1}},
        {"blocked",
         [](StreetOverlayInputs& in) { in.greetAllowed = 0; },
         false,
         {"KONUSMAK ISTEMIYOR", "SAKINLESTIR", "KISKIRT", "SOY"},
         {0, 1, 1, 1}},
        {"a help event's person",
         [](StreetOverlayInputs& in) {
             in.greetLabel = "AKUYA YARDIM ET";
             in.defuseAllowed = 0;
         },
         true,
         {"AKUYA YARDIM ET", "SAKINLESTIR", "KISKIRT", "SOY"},
         {1, 0, 1, 1}},
        {"cooling down",
         [](StreetOverlayInputs& in) { in.ready = 0; },
         false,
         {"SELAMLA", "SAKINLESTIR", "KISKIRT", "SOY"},
         {0, 0, 0, 0}},
        {"robbed",
         [](StreetOverlayInputs& in) { in.robbed = 1; },
         false,
         {"SELAMLA", "SAKINLESTIR", "KISKIRT", "PARASINI ZATEN ISTEDIN"},
         {1, 1, 1, 0}},
        {"a night call",
         [](StreetOverlayInputs& in) {
             in.nightCall = 1;
             in.defuseAllowed = 0;
         },
         false,
         {"SELAMLA", "NIGHT_DECLINE", "KISKIRT", "SOY"},
         {1, 1, 1, 1}},
        {"a rescue",
         [](StreetOverlayInputs& in) {
             in.greetLabel = "RESCUE_AID_OR_DRIVE";
             in.defuseLabel = "RESCUE_CALL_AMBULANCE";
             in.defuseAllowed = 0;
             in.robAllowed = 0;
         },
         false,
         {"RESCUE_AID_OR_DRIVE", "RESCUE_CALL_AMBULANCE", "KISKIRT", "SOY"},
         {1, 1, 1, 0}},
    };
    PersonRecord p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreetOverlayInputs in = ReadyInputs();
        c.change(in);
        DrawList list = BuildFocusOverlay(&p, c.talkRunning, "", "", false, false, 0, 1280, 720, in);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(list.texts[2 * i].text, c.labels[i]);
            EXPECT_TRUE(SameColour(list.texts[2 * i].colour, c.lit[i] ? kCream : kGrey));
            EXPECT_TRUE(SameColour(list.rects[50 * i].colour, c.lit[i] ? kCream : kGrey));
        }
    }
}

TEST_F(StreetOverlayTest, HeadersKeyGlyphsSubtitleAndHoldPanel) {
    // A police officer: "Polis" while a stranger; once named, the name, and
    // under it the status and the role.
    PersonRecord& p = AddPersonRecord(world, 0);
    StreetOverlayInputs in = ReadyInputs();
    in.roleLabel = "Polis";
    in.relationLabel = "Tanidik";
    DrawList list = BuildFocusOverlay(&p, false, "", "", false, false, 0, 1280, 720, in);
    EXPECT_EQ(list.texts[8].text, "Polis");
    EXPECT_EQ(list.texts[9].text, "Tanidik");
    p.knowledge = 1;
    list = BuildFocusOverlay(&p, false, "", "", false, false, 0, 1280, 720, in);
    EXPECT_EQ(list.texts[9].text, "Tanıdık  /  Polis");  // both through the catalog

    // A gamepad's glyphs.
    gamepadInUse = 1;
    padGlyphStyle = 1;
    list = BuildFocusOverlay(&p, false, "", "", false, false, 0, 1280, 720, in);
    EXPECT_EQ(list.texts[1].text, "\xC3\x97");
    EXPECT_EQ(list.texts[7].text, "\xE2\x96\xB3");
    padGlyphStyle = 0;
    list = BuildFocusOverlay(&p, false, "", "", false, false, 0, 1280, 720, in);
    EXPECT_EQ(list.texts[3].text, "X");
    gamepadInUse = 0;

    // Nothing focused: the subtitle band alone. Ten strips from y 530 and a
    // 980-wide column from x 150; of three lines only two are shown.
    const std::string words(70, 'a');
    const std::string text = words + " " + words + " " + words;
    list = BuildFocusOverlay(nullptr, false, "Ayse", text, true, false, 0, 1280, 720, in);
    ASSERT_EQ(list.rects.size(), 10u);
    ExpectRect(list.rects[0], 0, 530, 1280, 19, Rgba{5, 5, 4, 18});
    ExpectRect(list.rects[9], 0, 701, 1280, 19, Rgba{5, 5, 4, 117});
    ASSERT_EQ(list.texts.size(), 3u);
    ExpectText(list.texts[0], 150, 608, 980, 15, "Ayse", kGold, ALIGN_CENTRE, 1);
    ExpectText(list.texts[1], 150, 634, 980, 21, words, kCream, ALIGN_CENTRE, 1);
    ExpectText(list.texts[2], 150, 660, 980, 21, words, kCream, ALIGN_CENTRE, 1);

    // The hold panel: 398 from the right, 388 from the bottom; half held.
    list = BuildFocusOverlay(nullptr, false, "", "", false, true, 2000, 1280, 720, in);
    ASSERT_EQ(list.rects.size(), 4u);
    ExpectRect(list.rects[0], 882, 332, 370, 58, kDark);
    ExpectRect(list.rects[1], 882, 332, 370, 1, Rgba{240, 233, 215, 90});
    ExpectRect(list.rects[2], 897, 375, 340, 4, Rgba{240, 233, 215, 50});
    ExpectRect(list.rects[3], 897, 375, 170, 4, kRed);
    ExpectText(list.texts[0], 897, 342, 340, 17, "E basili tut  /  Aku baglantisini kontrol et", kCream, ALIGN_LEFT, 0);
    list = BuildFocusOverlay(nullptr, false, "", "", false, true, 5000, 1280, 720, in);
    EXPECT_NEAR(list.rects[3].w, 340.0f, 0.001f);  // it stops growing at 4 s
}

// Through the render frame: the help marker over the battery event's person,
// gone when the person stands within 20 pixels of the screen's edge.
TEST_F(StreetOverlayTest, TheHelpMarkerFollowsTheBatteryEventsPerson) {
    int32_t person = PlaceRegistered(0.0f, 10.0f);
    sim::SpawnVehicle(400, 3.0f, 10.0f, 0.0f, 3);
    ASSERT_TRUE(OfferBatteryEvent(Pool(), Player()));
    auto markerDrawn = [] {
        sim::ClearDrawStream();
        sim::RunFrames(1);
        for (const sim::DrawCommand& c : sim::DrawStream(sim::DrawKind::Quad)) {
            if (c.text == "YARDIM") return true;
        }
        for (const sim::DrawCommand& c : sim::DrawStream(sim::DrawKind::GamePrint)) {
            if (c.text == "YARDIM") return true;
        }
        return false;
    };
    EXPECT_TRUE(markerDrawn());
    // The camera held at the origin, looking north, on a 640 x 480 screen:
    // the ped 10 m ahead projects at x 320 + 320 * dx / 10.
    G().cameraFollowsPlayer = false;
    G().cameraPosition = host::HostVec3{};
    G().cameraHeading = 0.0f;
    PedIn(person).position = host::HostVec3{9.5f, 10.0f, 0.0f};  // x 624: 16 px from the edge
    EXPECT_FALSE(markerDrawn());
}

// The help marker's word is a text key, translated as it is drawn in every
// frame from what the last lookup of it kept: a language switch shows the
// new language in the very next frame, and so does the catalog read again
// with that row changed.
TEST_F(StreetOverlayTest, TheHelpMarkersWordFollowsTheLanguageAndTheCatalogFromTheNextFrame) {
    PlaceRegistered(0.0f, 10.0f);
    sim::SpawnVehicle(400, 3.0f, 10.0f, 0.0f, 3);
    ASSERT_TRUE(OfferBatteryEvent(Pool(), Player()));
    // Whether the next frame draws the word (its shadow and itself).
    const auto drawn = [](const std::string& word) {
        sim::ClearDrawStream();
        sim::RunFrames(1);
        bool found = false;
        for (sim::DrawKind kind : {sim::DrawKind::Quad, sim::DrawKind::GamePrint}) {
            for (const sim::DrawCommand& c : sim::DrawStream(kind)) found = found || c.text == word;
        }
        return found;
    };
    SetLanguage(3);
    EXPECT_TRUE(drawn("HELP"));
    EXPECT_TRUE(drawn("HELP"));  // again, from what the first frame kept
    CycleLanguage(-1);           // English to Spanish, as the phone's settings page does
    ASSERT_EQ(languageIndex, 2);
    EXPECT_TRUE(drawn("AYUDA"));
    EXPECT_FALSE(drawn("HELP"));

    std::string bytes;
    ASSERT_TRUE(host::OsReadWholeFile(PathJoin(resourcesDirectory, u"languages.tsv"), bytes));
    const std::string row = "YARDIM\tYARDIM\t\xD0\x9F\xD0\x9E\xD0\x9C\xD0\x9E\xD0\xA9\xD0\xAC\tAYUDA\t";
    const size_t at = bytes.find(row);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at + row.size() - 6, 5, "SOCORRO");
    LoadLanguageCatalog(bytes);
    EXPECT_TRUE(drawn("SOCORRO"));
    EXPECT_FALSE(drawn("AYUDA"));
}

// Through the render frame: a focused stranger's header names its role by
// the game's ped type, in the current language.
TEST_F(StreetOverlayTest, AFocusedStrangersHeaderIsItsRole) {
    const struct {
        int32_t type;
        const char* header;
    } cases[] = {{4, "Yabancı erkek"}, {6, "Polis"}, {9, "Çete üyesi"}, {17, "Satıcı"}, {18, "Sağlık görevlisi"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Restart();
        PlaceRegistered(0.0f, 3.0f, c.type);
        HoldFocusKey(true);
        sim::RunFrames(2);
        sim::ClearDrawStream();
        sim::RunFrames(1);
        HoldFocusKey(false);
        bool found = false;
        for (sim::DrawKind kind : {sim::DrawKind::Quad, sim::DrawKind::GamePrint}) {
            for (const sim::DrawCommand& command : sim::DrawStream(kind)) found = found || command.text == c.header;
        }
        EXPECT_TRUE(found);
    }
}

}  // namespace
