// mirevale-sim as a modder runs it: scenarios, their expectations and what a
// failure prints, the options, and the picture of a frame.
#include "tools/simulator.h"

#include <png.h>

#include <array>
#include <cstdlib>

#include "sim_fixture.h"
#include "sim/sim_draw.h"
#include "sim/sim_font.h"
#include "sim/sim_picture.h"
#include "tools/scenario.h"

namespace {

struct SimRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The shipped start-up writes these two lines, in this order, before any frame.
constexpr char kHooksLine[] = "PROFILE isolated save/load hooks installed.";
constexpr char kLastStartLine[] = "HOOK OK: GTA SA 1.0 US persistent population adapter installed.";

class SimulatorTest : public SimTest {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        std::filesystem::path file = root_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    static SimRun Simulate(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        SimRun run;
        run.status = RunSimulator(args, out, err);
        run.out = out.str();
        run.err = err.str();
        return run;
    }
    // A scenario in its own root, kept under the test's folder.
    SimRun Scenario(const std::string& text, std::vector<std::string> extra = {}) {
        std::string name = "run" + std::to_string(runs_++);
        std::filesystem::path file = Write(name + ".scn", text);
        std::vector<std::string> args = {"--root", (root_ / name).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(file.string());
        return Simulate(args);
    }
    std::string StateFile(const std::string& run, const std::string& name) {
        std::ifstream in(root_ / run / "C/Games/GTA San Andreas/Mirevale" / name, std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }
    int runs_ = 0;
};

// A focused stranger greeted once: anna (model 9, type 5) 3 m ahead of CJ.
const std::string kGreeting =
    "player 0 0 0\n"
    "ped anna 9 5 0 3 0\n"
    "frames 20\n"
    "hold Focus\n"
    "frames 2\n"
    "press Greet\n";

TEST_F(SimulatorTest, ExpectationsAfterOneStepMatchInOrder) {
    struct Case {
        const char* name;
        std::string scenario;
        int status;
    };
    const Case cases[] = {
        {"log lines in the order written",
         "expect log " + std::string(kHooksLine) + "\nexpect log " + kLastStartLine + "\n", 0},
        {"log lines against their order",
         "expect log " + std::string(kLastStartLine) + "\nexpect log " + kHooksLine + "\n", 1},
        {"the same line twice matches it once",
         "expect log " + std::string(kLastStartLine) + "\nexpect log " + kLastStartLine + "\n", 1},
        {"nolog looks after the matched line only",
         "expect log " + std::string(kLastStartLine) + "\nexpect nolog " + kHooksLine + "\n", 0},
        // The first two greetings of identity 1 say STREET_HELLO_10 and then
        // the line with her name, "... derler. ...".
        {"spoken lines in order",
         kGreeting + "wait 3000\npress Greet\nexpect said STREET_HELLO_10\nexpect said derler.\n", 0},
        {"spoken lines against their order",
         kGreeting + "wait 3000\npress Greet\nexpect said derler.\nexpect said STREET_HELLO_10\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimRun run = Scenario(c.scenario);
        EXPECT_EQ(run.status, c.status) << run.err;
    }
}

TEST_F(SimulatorTest, ACommentIsNotPartOfTheCommand) {
    struct Case {
        const char* line;
        const char* command;
    };
    const Case cases[] = {
        {"frames 2 # two frames", "frames 2"},
        {"expect log Registered\t# tab before the comment", "expect log Registered"},
        {"expect log total=3   ", "expect log total=3"},
        {"# a whole line", ""},
        {"   # an indented one", ""},
        {"expect log id=#3 # a mark inside a word stays", "expect log id=#3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(StripScenarioComment(c.line), c.command);
    }
    SimRun run = Scenario("expect log " + std::string(kLastStartLine) + "   # the last start-up line\n");
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(SimulatorTest, AFailedExpectationShowsTheTextAndTheLastLinesItSaw) {
    SimRun run =
        Scenario("frames 1\nexpect log " + std::string(kHooksLine) + "\nexpect log NO SUCH LINE # never written\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("line 3: expect log NO SUCH LINE: no such log line"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("searched for: \"NO SUCH LINE\""), std::string::npos) << run.err;
    // The lines after the matched one, the last of them the first frame's.
    EXPECT_NE(run.err.find(kLastStartLine), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("PROFILE active key=new-game records=0"), std::string::npos) << run.err;

    run = Scenario(kGreeting + "expect said NOBODY SAYS THIS\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no such spoken line"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Merhaba! Ne var ne yok? [STREET_HELLO_10]"), std::string::npos) << run.err;

    run = Scenario("expect nolog " + std::string(kHooksLine) + "\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(std::string("log line 5: 1000000 ") + kHooksLine), std::string::npos) << run.err;
}

TEST_F(SimulatorTest, SpokenLinesAndFrameNumbersArePrintedAsTheScenarioRuns) {
    SimRun run = Scenario(kGreeting);
    ASSERT_EQ(run.status, 0) << run.err;
    // The start-up before any frame, the registration in frame 1, the press
    // at frame 22 whose line is said in frame 23, under the name of a person
    // whose name CJ does not know yet ("Yabanci", shown as the catalog's
    // Turkish "Yabancı").
    EXPECT_NE(run.out.find("     0   1000000 " + std::string(kLastStartLine)), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("     1   1000016 Registered 1 ambient people; total=1"), std::string::npos);
    EXPECT_NE(run.out.find("    22 > press Greet"), std::string::npos);
    EXPECT_NE(run.out.find("    23   said: Yabancı: Merhaba! Ne var ne yok? [STREET_HELLO_10]"), std::string::npos);
}

TEST_F(SimulatorTest, TheLanguageCommandSwitchesTheTextsAndTheSetting) {
    SimRun run = Scenario("language en\n" + kGreeting + "expect said Hello! What's new?\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("said: Stranger: Hello! What's new? [STREET_HELLO_10]"), std::string::npos);
    EXPECT_NE(StateFile("run0", "settings.ini").find("Language=en"), std::string::npos);

    run = Scenario("language ja\n" + kGreeting + "expect said こんにちは！最近どう？\n");
    EXPECT_EQ(run.status, 0) << run.err;

    run = Scenario("language klingon\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("line 1: language klingon: expects a language code"), std::string::npos) << run.err;
}

TEST_F(SimulatorTest, ResourcesComeFromTheFolderGiven) {
    std::ifstream shipped(std::filesystem::path(MIREVALE_RESOURCES_DIR) / "languages.tsv", std::ios::binary);
    std::string catalog((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    const std::string row = "STREET_HELLO_10\tMerhaba! Ne var ne yok?\t";
    size_t at = catalog.find(row);
    ASSERT_NE(at, std::string::npos);
    catalog.replace(at, row.size(), "STREET_HELLO_10\tSelam modcu!\t");
    Write("mod/languages.tsv", catalog);
    Write("mod/settings.example.ini", "[Interface]\r\nLanguage=tr\r\n");

    SimRun run = Scenario(kGreeting + "expect said Selam modcu!\n", {"--resources", (root_ / "mod").string()});
    EXPECT_EQ(run.status, 0) << run.err;

    // A translator's broken row: the log the simulator prints names the file,
    // the line and the key right after the fault. PROFILE_NEW_GAME's row is
    // line 6 of the shipped file (after its comment lines and the banner's
    // row); its tabs turned into spaces, as an editor may do.
    std::string broken = catalog;
    size_t sixth = 0;
    for (int line = 1; line < 6; ++line) sixth = broken.find('\n', sixth) + 1;
    ASSERT_EQ(broken.compare(sixth, 17, "PROFILE_NEW_GAME\t"), 0);
    const size_t end = broken.find('\n', sixth);
    std::replace(broken.begin() + static_cast<std::ptrdiff_t>(sixth), broken.begin() + static_cast<std::ptrdiff_t>(end),
                 '\t', ' ');
    Write("broken/languages.tsv", broken);
    run = Scenario("frames 1\n", {"--resources", (root_ / "broken").string()});
    EXPECT_NE(run.out.find(" Invalid language row\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" LANGUAGES C:\\Games\\GTA San Andreas\\Mirevale\\languages.tsv line 6 "
                           "key=PROFILE_NEW_GAME: "),
              std::string::npos)
        << run.out;

    run = Scenario("frames 1\n", {"--resources", (root_ / "no such folder").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("is not a folder"), std::string::npos) << run.err;
}

TEST_F(SimulatorTest, MistakesAreNamedWithWhatWouldBeRight) {
    struct Case {
        const char* name;
        std::string scenario;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"a mistyped command", "frames 1\nprss Greet\n", 2,
         "line 2: prss Greet: unknown command prss (did you mean press?)"},
        {"a mistyped expectation command", "expcet log Registered\n", 2,
         "line 1: expcet log Registered: unknown command expcet (did you mean expect?)"},
        {"an unknown control", "hold Greeet\n", 2,
         "line 1: hold Greeet: expects a control of [Controls], not Greeet: Focus, Greet, Provoke, Defuse, Rob, "
         "Repair, Phone, PhoneUp, PhoneDown, PhoneLeft, PhoneRight, PhoneSelect, PhoneBack, PhoneClose, Vitals, "
         "Contacts, Meetings, Save"},
        // The phone open on its contacts page: the frame drew its title and clock.
        {"a text not shown", "frames 2\nclock 09:05\npress Phone\nexpect shown Nobody\n", 1,
         "line 4: expect shown Nobody: the overlay does not show this text\n  searched for: \"Nobody\"\n  the "
         "texts the latest frame drew:\n    RE ROZA\n    09:05\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimRun run = Scenario(c.scenario);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    SimRun run = Scenario("frames 2\nclock 09:05\npress Phone\nexpect shown Nobody\n");
    EXPECT_NE(run.err.find("\n    \xE2\x80\xB9 Ki\xC5\x9Filer \xE2\x80\xBA\n"), std::string::npos) << run.err;

    struct Option {
        std::vector<std::string> args;
        const char* message;
    };
    const Option options[] = {
        {{"--bogus"}, "mirevale-sim: unknown option --bogus\nusage: "},
        {{"--picture", "x:y.png"}, "mirevale-sim: --picture x:y.png: expects FRAME:FILE with FRAME a frame number"},
        {{"--root"}, "mirevale-sim: --root needs a value\n"},
        {{"a.scn", "b.scn"}, "mirevale-sim: one scenario only: a.scn and b.scn\n"},
    };
    for (const Option& o : options) {
        SCOPED_TRACE(o.args[0]);
        SimRun bad = Simulate(o.args);
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(bad.err.find(o.message), 0u) << bad.err;
    }
}

TEST_F(SimulatorTest, HelpPrintsTheUsageOfEveryFormAndRunsNothing) {
    SimRun run = Simulate({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "usage: mirevale-sim [--root DIR] [--resources DIR] [--picture FRAME:FILE.png]... [--cleo] [SCENARIO]\n"
              "       mirevale-sim archive check FILE | archive convert IN OUT\n"
              "       mirevale-sim --help\n"
              "       mirevale-sim play [--seed N] [--minutes M] [--seconds S] [--world empty|crowd|caps] [--shrink "
              "FILE]\n"
              "                         [--shrink-seconds S] [--round-trip-every N] [--ignore TEXT]... [--verbose]\n"
              "       mirevale-sim play --replay FILE [--verbose]\n");
    // Among other options it still wins: nothing is started, no root made.
    SimRun withOthers = Simulate({"--root", (root_ / "never").string(), "--help"});
    EXPECT_EQ(withOthers.status, 0);
    EXPECT_EQ(withOthers.out, run.out);
    EXPECT_FALSE(std::filesystem::exists(root_ / "never"));
}

TEST_F(SimulatorTest, ATemporaryRootIsRemovedAndAGivenOneKept) {
    std::filesystem::path file = Write("short.scn", "frames 2\n");
    SimRun run = Simulate({file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.out.rfind("state ", 0), 0u);
    std::filesystem::path state = run.out.substr(6, run.out.find('\n') - 6);
    std::filesystem::path temporary = state.parent_path().parent_path().parent_path().parent_path();
    EXPECT_EQ(state.filename(), "Mirevale");
    EXPECT_FALSE(std::filesystem::exists(temporary)) << temporary;

    run = Simulate({"--root", (root_ / "kept").string(), file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(root_ / "kept/C/Games/GTA San Andreas/Mirevale/Mirevale.log"));
}

// --- pictures ------------------------------------------------------------------

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
    std::array<int, 3> At(uint32_t x, uint32_t y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    bool IsMarker(uint32_t x, uint32_t y) const {
        return At(x, y) == std::array<int, 3>{sim::kMarkerRgb[0], sim::kMarkerRgb[1], sim::kMarkerRgb[2]};
    }
    int MarkerPixels(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const {
        int count = 0;
        for (uint32_t y = y0; y < y1; ++y) {
            for (uint32_t x = x0; x < x1; ++x) count += IsMarker(x, y);
        }
        return count;
    }
};

// Reads a PNG with libpng: the file is a real, compressed PNG.
Picture ReadPng(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return picture;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return Picture{};
    picture.width = image.width;
    picture.height = image.height;
    return picture;
}

TEST_F(SimulatorTest, PedsAreMarkedWhereTheyStandOnTheScreen) {
    // The screen is 640 x 480 with a focal length of 320 pixels (half its
    // width). The camera
    // follows 4 m behind CJ and 1 m above him, facing his heading; a point at
    // depth d, r to the right and h above the camera lands at
    // (320 + 320 r / d, 240 - 320 h / d).
    struct Case {
        const char* name;
        std::string setup;
        uint32_t x;
        uint32_t y;
        uint32_t width = 640;
        uint32_t height = 480;
    };
    const Case cases[] = {
        // Camera (0, -4, 1) facing +y; anna at depth 10, 2 m right, 1 m below.
        {"CJ facing north", "player 0 0 0\nped anna 9 5 2 6 0\n", 384, 272},
        // Heading 90 faces -x: camera (4, 0, 1); anna at depth 10, 1 m right, level.
        {"CJ facing west", "player 0 0 0 90\nped anna 9 5 -6 1 1\n", 352, 240},
        // On Grove Street, far from the origin: camera (2495, -1695, 14).
        {"CJ on Grove Street", "player 2495 -1691 13\nped anna 9 5 2495 -1685 14\n", 320, 240},
        // A camera placed by the scenario stays there: (0, -10, 1) facing +y.
        {"a placed camera", "player 0 0 0 180\ncamera 0 -10 1 0\nped anna 9 5 0 0 1\n", 320, 240},
        // At 1280 x 720 the focal length is 640: anna at depth 10, 2 m right
        // and 1 m below lands at (640 + 128, 360 + 64).
        {"a wider screen", "screen 1280 720\nplayer 0 0 0\nped anna 9 5 2 6 0\n", 768, 424, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path file = root_ / ("peds" + std::to_string(runs_) + ".png");
        SimRun run = Scenario(c.setup + "frames 3\n", {"--picture", "2:" + file.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        Picture picture = ReadPng(file);
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        EXPECT_TRUE(picture.IsMarker(c.x, c.y));
        EXPECT_TRUE(picture.IsMarker(c.x - 3, c.y + 3));
        EXPECT_FALSE(picture.IsMarker(c.x - 5, c.y));
        // Her name is written above the marker.
        EXPECT_GT(picture.MarkerPixels(c.x - 30, c.y - 30, c.x + 30, c.y - 8), 10);
    }
}

// The pictures the README shows, read back and checked for what each must
// show where it must show it: a layout fault moves or loses one of these.
// Positions are worked out from the phone's and the panel's own design units.
class PicturePlaceTest : public SimulatorTest {
protected:
    // Pixels in [x0, x1) x [y0, y1) for which `test` holds.
    template <typename Test>
    static int Count(const Picture& picture, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, Test test) {
        int count = 0;
        for (uint32_t y = y0; y < y1; ++y) {
            for (uint32_t x = x0; x < x1; ++x) count += test(picture.At(x, y)) ? 1 : 0;
        }
        return count;
    }
    Picture Take(const std::string& scenario, uint32_t frame) {
        std::filesystem::path file = root_ / (scenario + std::to_string(frame) + ".png");
        SimRun run = Simulate({"--root", (root_ / (scenario + std::to_string(frame))).string(), "--picture",
                               std::to_string(frame) + ":" + file.string(),
                               std::string(MIREVALE_SCENARIOS_DIR) + "/" + scenario + ".scn"});
        EXPECT_EQ(run.status, 0) << run.err;
        return ReadPng(file);
    }
};

constexpr std::array<int, 3> kLcdRgb = {174, 190, 139};
constexpr std::array<int, 3> kAccentRgb = {163, 213, 172};
constexpr std::array<int, 3> kBarBackRgb = {47, 59, 67};

TEST_F(PicturePlaceTest, ThePhoneShowsItsScreenAndItsTitleInPlace) {
    // phone_pages at 640 x 480: the phone's scale is min(480 / 680, 0.5) =
    // 0.5, its canvas right-aligned at x = 640 - 365 / 2 = 457.5 and centred
    // at y = (480 - 650 / 2) / 2 = 77.5. The screen (29, 117, 274 x 262) is
    // x 472 .. 609, y 136 .. 267; the title (38, 157, 256 wide, centred) is
    // centred on x 540.5 from y 156.
    Picture picture = Take("phone_pages", 4);
    ASSERT_EQ(picture.width, 640u);
    struct Point {
        uint32_t x, y;
        bool lcd;
    };
    const Point points[] = {
        {473, 137, true},  {607, 137, true},  {473, 265, true},  {607, 265, true},   // the screen's corners
        {540, 240, true},                                                            // an empty row
        {469, 200, false}, {611, 200, false}, {540, 133, false}, {540, 270, false},  // the bezel around it
        {300, 240, false},                                                           // the game beside the phone
    };
    for (const Point& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(picture.At(p.x, p.y) == kLcdRgb, p.lcd);
    }
    auto ink = [](std::array<int, 3> rgb) { return rgb[0] < 110 && rgb[1] < 120 && rgb[2] < 110; };
    // "‹ Kişiler ›" in dark ink, 9 pixels high from y 156 and centred: ink
    // around the middle of its line, none at its left end; the status bar's
    // marks above it (design y 127 .. 145) end above y 148, the title's own
    // divider (design y 185) lies on row 170 across the screen, and nothing
    // else is drawn between them.
    EXPECT_GT(Count(picture, 505, 156, 576, 167, ink), 40);
    EXPECT_EQ(Count(picture, 476, 156, 500, 167, ink), 0);
    EXPECT_EQ(Count(picture, 476, 148, 605, 156, ink), 0);
    EXPECT_EQ(Count(picture, 476, 167, 605, 170, ink), 0);
    EXPECT_GT(Count(picture, 476, 170, 605, 171, ink), 120);
    EXPECT_EQ(Count(picture, 476, 171, 605, 190, ink), 0);
}

TEST_F(PicturePlaceTest, EveryTextOfTheSettingsPageLiesInsideItsPlace) {
    // phone_settings at 1280 x 720, Turkish, the cursor on the first row: the
    // phone's scale is min(720 / 680, 1) = 1, its canvas at x 1280 - 365 =
    // 915 and y (720 - 650) / 2 = 35. Row i is at y 231 + 25i; the first
    // row's bar covers y 229 .. 253, x 951 .. 1210. A text of size s at y
    // fills the rows y + 1 .. y + s.
    Picture picture = Take("phone_settings", 7);
    ASSERT_EQ(picture.width, 1280u);
    auto light = [](std::array<int, 3> rgb) { return rgb[1] > 130; };
    auto ink = [](std::array<int, 3> rgb) { return rgb[0] < 110 && rgb[1] < 120 && rgb[2] < 110; };
    // "Türkçe" in lcd on the bar, on its label's line (rows 232 .. 243),
    // and nothing of it in the bar's last rows: the bar does not cut it.
    EXPECT_GT(Count(picture, 1150, 231, 1206, 247, light), 20);
    EXPECT_EQ(Count(picture, 1150, 248, 1206, 254, light), 0);
    // "100%" of the third row (y 281) in ink on its label's line, and none of
    // it in the gap down to the fourth row (y 306).
    EXPECT_GT(Count(picture, 1150, 281, 1206, 296, ink), 20);
    EXPECT_EQ(Count(picture, 1150, 297, 1206, 306, ink), 0);
    // The settings.ini hint (y 372, size 10) ends above the soft keys'
    // divider (row 387); below the divider only the soft keys at the sides.
    EXPECT_GT(Count(picture, 960, 372, 1170, 385, ink), 30);
    EXPECT_EQ(Count(picture, 960, 385, 1170, 387, ink), 0);
    EXPECT_EQ(Count(picture, 1000, 388, 1120, 393, ink), 0);
}

TEST_F(PicturePlaceTest, TheVitalsPanelDrawsItsBarsToTheirValues) {
    // phone_contact at 1280 x 720, the vitals held in frame 439: the panel's
    // unit is 1, its top 720 - 390 = 330, 304 x 224 from x 24, an accent
    // stripe 3 wide on its left. Honor +50: its bar (184 .. 310, rows 378 ..
    // 385) filled from the centre 247 by half of 63 to 278.5. Stamina 800:
    // bar rows 406 .. 413 filled 184 .. 284.8. Muscle 250: rows 434 .. 441
    // filled 184 .. 215.5.
    Picture picture = Take("phone_contact", 439);
    ASSERT_EQ(picture.width, 1280u);
    struct Point {
        uint32_t x, y;
        std::array<int, 3> rgb;
        bool is;
    };
    const Point points[] = {
        {25, 332, kAccentRgb, true},   {25, 552, kAccentRgb, true},   {25, 327, kAccentRgb, false},
        {25, 557, kAccentRgb, false},  {250, 381, kAccentRgb, true},  {277, 381, kAccentRgb, true},
        {245, 381, kBarBackRgb, true}, {281, 381, kBarBackRgb, true}, {308, 381, kBarBackRgb, true},
        {186, 409, kAccentRgb, true},  {283, 409, kAccentRgb, true},  {287, 409, kBarBackRgb, true},
        {214, 437, kAccentRgb, true},  {217, 437, kBarBackRgb, true},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(picture.At(p.x, p.y) == p.rgb, p.is);
    }
    // The title "CJ's vitals" in the accent colour at (40, 343), 16 high.
    auto bright = [](std::array<int, 3> rgb) { return rgb[1] > 120; };
    EXPECT_GT(Count(picture, 40, 343, 120, 362, bright), 20);
    EXPECT_EQ(Count(picture, 200, 340, 320, 362, bright), 0);
}

TEST_F(PicturePlaceTest, TheFocusedPersonIsMarkedWithTheOverlayBesideHer) {
    // focus_overlay at 1280 x 720, focal length 640: the camera 4 m behind CJ
    // and 1 m up, anna 3 m ahead of him on the ground: depth 7, 1 m below
    // the camera, at (640, 360 + 640 / 7) = (640, 451).
    Picture picture = Take("focus_overlay", 30);
    ASSERT_EQ(picture.width, 1280u);
    EXPECT_TRUE(picture.IsMarker(640, 451));
    EXPECT_GT(picture.MarkerPixels(610, 421, 670, 443), 10);  // her name above
    // The focus panel stands on the right of the screen, away from her.
    auto light = [](std::array<int, 3> rgb) { return rgb[0] > 200 && rgb[1] > 200 && rgb[2] > 190; };
    EXPECT_GT(Count(picture, 960, 400, 1260, 620, light), 100);
    EXPECT_EQ(Count(picture, 700, 400, 950, 440, light), 0);
}

TEST_F(SimulatorTest, APictureIsWrittenWhenALaterExpectationFails) {
    std::filesystem::path file = root_ / "kept.png";
    SimRun run = Scenario("player 0 0 0\nped anna 9 5 2 6 0\nframes 5\nexpect log NO SUCH LINE\n",
                          {"--picture", "3:" + file.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("picture: frame 3 -> " + file.string()), std::string::npos) << run.out;
    EXPECT_TRUE(ReadPng(file).IsMarker(384, 272));

    // A frame never reached is named; the failed expectation gives the status.
    run = Scenario("frames 1\nexpect log NO SUCH LINE\n", {"--picture", "30:" + (root_ / "never.png").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("frame 30 was not reached"), std::string::npos) << run.err;
}

TEST_F(SimulatorTest, EachPictureOptionAddsAPicture) {
    // anna 2 m right of CJ and 6 m ahead, as in the first case above: her
    // marker at (384, 272). She leaves the game after frame 3, so the second
    // picture, of frame 5, shows no marker there.
    std::filesystem::path first = root_ / "first.png";
    std::filesystem::path second = root_ / "second.ppm";
    SimRun run = Scenario("player 0 0 0\nped anna 9 5 2 6 0\nframes 3\nremove anna\nframes 3\n",
                          {"--picture", "2:" + first.string(), "--picture", "5:" + second.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("picture: frame 2 -> " + first.string()), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("picture: frame 5 -> " + second.string()), std::string::npos) << run.out;
    EXPECT_TRUE(ReadPng(first).IsMarker(384, 272));
    std::ifstream ppm(second, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, depth = 0;
    ppm >> magic >> width >> height >> depth;
    ppm.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(width, 640);
    std::vector<char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    ppm.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    const char* at = &pixels[(272u * 640u + 384u) * 3u];
    EXPECT_FALSE(static_cast<uint8_t>(at[0]) == sim::kMarkerRgb[0] &&
                 static_cast<uint8_t>(at[1]) == sim::kMarkerRgb[1] &&
                 static_cast<uint8_t>(at[2]) == sim::kMarkerRgb[2]);
}

TEST_F(SimulatorTest, APictureCommandWritesTheFrameItPlaysIntoThePictureFolder) {
    // anna 2 m right of CJ and 6 m ahead: her marker at (384, 272) while she
    // stands there; after she leaves, the second picture has none there.
    const std::filesystem::path folder = root_ / "shots";
    setenv("MIREVALE_PICTURES", folder.string().c_str(), 1);
    SimRun run =
        Scenario("player 0 0 0\nped anna 9 5 2 6 0\nframes 2\npicture with-anna\nremove anna\npicture alone\n");
    SimRun unsafe = Scenario("picture ../outside\n");
    unsetenv("MIREVALE_PICTURES");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("     3   picture: " + (folder / "with-anna.png").string()), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("     4   picture: " + (folder / "alone.png").string()), std::string::npos) << run.out;
    EXPECT_TRUE(ReadPng(folder / "with-anna.png").IsMarker(384, 272));
    Picture alone = ReadPng(folder / "alone.png");
    ASSERT_EQ(alone.width, 640u);
    EXPECT_FALSE(alone.IsMarker(384, 272));
    // A name is a file name in the folder, never a path out of it.
    EXPECT_EQ(unsafe.status, 2);
    EXPECT_NE(unsafe.err.find("expects a name of letters, digits"), std::string::npos) << unsafe.err;
    EXPECT_FALSE(std::filesystem::exists(root_ / "outside.png"));
}

TEST_F(SimulatorTest, EveryLanguageIsDrawnWithARealFont) {
    ASSERT_TRUE(sim::RealFontsAvailable()) << "fonts-dejavu-core and fonts-droid-fallback are installed";
    struct Case {
        const char* language;
        std::u16string text;
        sim::FontFace face;
    };
    const Case cases[] = {
        {"tr", u"Çocuğu almaya gideceğim. İyi bak.", sim::FontFace::SansBold},
        {"ru", u"Привет! Что нового?", sim::FontFace::SansBold},
        {"es", u"¡Hola! ¿Qué hay de nuevo?", sim::FontFace::SerifBold},
        {"en", u"Hello! What's new?", sim::FontFace::SerifBold},
        {"zh", u"你好！有什么新鲜事？", sim::FontFace::Cjk},
        {"ja", u"こんにちは！最近どう？", sim::FontFace::Cjk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_TRUE(sim::RealFontsCover(c.text, c.face));
        std::vector<uint8_t> coverage;
        ASSERT_TRUE(sim::DrawRealText(c.text, c.face, 20, 1.0f, 1.0f, 600.0f, 600, 24, coverage));
        // Anti-aliased: edges between no and full coverage.
        EXPECT_TRUE(std::any_of(coverage.begin(), coverage.end(), [](uint8_t v) { return v > 0 && v < 255; }));
    }
}

TEST_F(SimulatorTest, WithoutTheFontFilesPicturesUseTheBitmapFont) {
    std::filesystem::create_directories(root_ / "no fonts");
    setenv("MIREVALE_SIM_FONTS", (root_ / "no fonts").c_str(), 1);
    sim::UnloadRealFonts();
    std::filesystem::path file = root_ / "bitmap.png";
    SimRun run = Scenario("player 0 0 0\nped anna 9 5 2 6 0\nframes 3\n", {"--picture", "2:" + file.string()});
    EXPECT_FALSE(sim::RealFontsAvailable());
    unsetenv("MIREVALE_SIM_FONTS");
    sim::UnloadRealFonts();
    ASSERT_EQ(run.status, 0) << run.err;
    Picture picture = ReadPng(file);
    EXPECT_TRUE(picture.IsMarker(384, 272));
    // The bitmap font's name is drawn in full-coverage blocks above it.
    EXPECT_GT(picture.MarkerPixels(354, 242, 414, 264), 10);
}

}  // namespace
