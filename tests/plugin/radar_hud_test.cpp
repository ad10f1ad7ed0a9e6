// Meeting blips on the radar with their icons, and the game's player-stats
// display while the Vitals control is held.
#include "sim_fixture.h"
#include "world/world.h"
#include "phone/meetings.h"
#include "plugin/radar_hooks.h"
#include "plugin/startup.h"
#include "sim/sim_draw.h"
#include "sim/sim_input.h"

namespace {

class RadarHudTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        sim::StartStockPlugin();
        sim::RunFrames(2);
    }
    // A meeting with identity 2, the last person of a World of two, of the
    // romance level; its blip at handle 7. Identity 1 is of another level, so
    // a heart taken from the wrong record shows.
    void Meeting(uint32_t romanceLevel) {
        while (world.persons.size() < 2) AddPersonRecord(world, 1);
        world.persons[0].romanceLevel = romanceLevel == 0 ? 3 : 0;
        world.persons[1].romanceLevel = romanceLevel;
        sim::GameState().blips[7] = sim::Blip{};
        meetingRuntimes.clear();
        meetingRuntimes[2].blip = 7;
    }
    // The quads one blip draw made, and the game's sprites.
    std::vector<sim::DrawCommand> DrawBlip(int32_t index) {
        sim::ClearDrawStream();
        sim::GameState().gameSprites = 0;
        sim::GameDrawRadarBlip(0x588347, index);
        return sim::DrawStream(sim::DrawKind::Quad);
    }
    // Width of the texture a quad drew (each icon file has its own colours,
    // so the texel at the centre of the 128 x 128 buffer tells them apart).
    static uint32_t CentreTexel(const sim::DrawCommand& quad) {
        const sim::SimTexture& t = sim::ScreenState().textures.at(quad.texture);
        return t.texels[64 * t.width + 64];
    }
};

// The blip's sprite rectangle in the simulated game: left 100, bottom 120,
// right 110, top 110, alpha 200; so x 100, y 110, 10 x 10.
TEST_F(RadarHudTest, MeetingIconByRomanceLevel) {
    struct Case {
        uint32_t romanceLevel;
        float x, y, size;
        uint32_t centre;  // centre texel: heart red, question heart white mark... see the icons
    };
    // heart.png is red at its centre (214, 40, 57); heartandqmark.png pink
    // (236, 120, 150) there; meeting.png teal (46, 125, 110).
    const Case cases[] = {
        {3, 98, 108, 14, 0xFFD62839}, {5, 98, 108, 14, 0xFFD62839}, {1, 98, 108, 14, 0xFFEC7896},
        {2, 98, 108, 14, 0xFFEC7896}, {0, 97, 107, 16, 0xFF2E7D6E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.romanceLevel);
        Meeting(c.romanceLevel);
        std::vector<sim::DrawCommand> quads = DrawBlip(7);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_FLOAT_EQ(quads[0].x, c.x);
        EXPECT_FLOAT_EQ(quads[0].y, c.y);
        EXPECT_FLOAT_EQ(quads[0].w, c.size);
        EXPECT_FLOAT_EQ(quads[0].h, c.size);
        EXPECT_EQ(quads[0].a, 200);
        EXPECT_EQ(CentreTexel(quads[0]), c.centre);
        EXPECT_EQ(sim::GameState().gameSprites, 0u);
        EXPECT_EQ(sim::GameState().gameBlipsDrawn.back(), 7);
    }
    EXPECT_EQ(drawingMeetingBlip, 0);  // restored after each blip
}

// Meetings made by the running tick: three persons of romance levels 0, 1
// and 3 each have an appointment; the tick puts up their blips, and the
// game's radar draw of each blip shows the icon of that blip's own person
// (the last person of the World included).
TEST_F(RadarHudTest, EachMeetingBlipShowsItsOwnPersonsIcon) {
    const uint32_t levels[] = {0, 1, 3};
    for (uint32_t level : levels) AddPersonRecord(world, 1).romanceLevel = level;
    for (uint32_t id = 1; id <= 3; ++id) {
        Appointment a;
        a.personId = id;
        a.state = APPT_SCHEDULED;
        a.msUntilStart = 600000;
        a.graceMs = 300000;
        a.x = 2400.0f + 20.0f * static_cast<float>(id);
        a.y = -1900.0f;
        a.z = 13.5f;
        world.appointments.push_back(a);
    }
    sim::RunFrames(3);
    struct Case {
        uint32_t identity;
        float size;
        uint32_t centre;  // meeting.png teal, heartandqmark.png pink, heart.png red
    };
    const Case cases[] = {{1, 16, 0xFF2E7D6E}, {2, 14, 0xFFEC7896}, {3, 14, 0xFFD62839}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identity);
        ASSERT_EQ(meetingRuntimes.count(c.identity), 1u);
        const int32_t blip = meetingRuntimes[c.identity].blip;
        ASSERT_NE(blip, -1);
        std::vector<sim::DrawCommand> quads = DrawBlip(blip);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_FLOAT_EQ(quads[0].w, c.size);
        EXPECT_EQ(CentreTexel(quads[0]), c.centre);
        EXPECT_EQ(sim::GameState().gameSprites, 0u);
    }
}

TEST_F(RadarHudTest, OtherBlipsStoryMissionsAndMissingIconsAreTheGames) {
    Meeting(3);
    EXPECT_TRUE(DrawBlip(8).empty());  // not a meeting's blip
    EXPECT_EQ(sim::GameState().gameSprites, 1u);

    sim::GameState().missionFlag = true;
    EXPECT_TRUE(DrawBlip(7).empty());
    EXPECT_EQ(sim::GameState().gameSprites, 1u);
    sim::GameState().missionFlag = false;

    // Without any icon file the game's sprite is drawn, and the files are
    // not opened again on the next blip.
    sim::StartProcess(root_ / "noicons");
    sim::InstallResources(sim::StateFolder());
    for (const char16_t* name : {u"heart.png", u"heartandqmark.png", u"meeting.png"}) {
        std::filesystem::remove(sim::HostPathOnDisk(sim::StateFolder() + u"\\assets\\" + name));
    }
    sim::LoadAsiModule();
    sim::CallInitializeAsi();
    sim::RunFrames(2);
    Meeting(3);
    EXPECT_TRUE(DrawBlip(7).empty());
    EXPECT_EQ(sim::GameState().gameSprites, 1u);
    const uint32_t opened = sim::OsState().imageDecodes;
    EXPECT_EQ(opened, 2u);  // heart.png, then meeting.png
    DrawBlip(7);
    EXPECT_EQ(sim::OsState().imageDecodes, opened);
}

TEST_F(RadarHudTest, StatsDisplayFollowsVitalsOutsideStoryMissions) {
    struct Case {
        const char* name;
        bool vitalsHeld;
        bool story;
        bool disabled;
        uint8_t answer;
        uint32_t ownCalls;
    };
    sim::GameState().hudStatsOwnAnswer = 1;
    const Case cases[] = {
        {"held", true, false, false, 1, 0},
        {"not held", false, false, false, 0, 0},
        {"story mission: the game's own answer", false, true, false, 1, 1},
        {"plug-in disabled: the game's own answer", true, false, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SetKeyDown(0x09, c.vitalsHeld);  // TAB, the Vitals key
        sim::GameState().missionFlag = c.story;
        pluginDisabled = c.disabled ? 1 : 0;
        sim::GameState().hudStatsOwnCalls = 0;
        sim::GameState().hudStatsByte = 9;
        EXPECT_EQ(sim::GameQueryHudStats(), c.answer);
        EXPECT_EQ(sim::GameState().hudStatsByte, c.answer);
        EXPECT_EQ(sim::GameState().hudStatsOwnCalls, c.ownCalls);
    }
}

}  // namespace
