// Grudges, life states and sightings showing in the street, through the
// running tick.
#include "society/street_life.h"

#include "street_persons_scene.h"
#include "runtime/game_state.h"
#include "runtime/host/os.h"
#include "runtime/settings.h"
#include "runtime/voice_clips.h"
#include "world/person_sets.h"
#include "world/world.h"
#include "society/consequences.h"
#include "street/focus.h"

namespace {

constexpr int32_t kPistol = 22;

using StreetLifeTest = StreetPersonsTest;

// The street's list of contacts, read from a World too large to read whole
// every second: journal persons anywhere in it are on it, a person with only
// a routine is not.
TEST_F(StreetLifeTest, LifeStatesReachJournalPersonsAcrossALargeWorld) {
    while (world.persons.size() < 3000) AddPersonRecord(world, 0);
    const auto sickSince = [](uint32_t id, bool journal) {
        PersonRecord& p = world.persons[id - 1];
        p.journal = journal ? 1 : 0;
        p.routineAssigned = journal ? 0 : 1;
        p.knowledge = 1;
        p.affinity = 20;
        p.lifeState = 1;  // sick until minute 100, long past
        p.lifeUntil = 100;
        p.nextLifeEvent = 50000;
    };
    for (uint32_t id : {5u, 1500u, 2999u}) sickSince(id, true);
    sickSince(2000, false);
    ResetSocialStreetLife();
    sim::RunFrames(130);  // past the contact refresh and a pass
    for (uint32_t id : {5u, 1500u, 2999u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(world.persons[id - 1].lifeState, 0u);
    }
    EXPECT_EQ(world.persons[2000 - 1].lifeState, 1u);
}

// A person with a demanding grudge, ripe for showing it, 6 m in front of CJ.
class StreetReactionTest : public StreetLifeTest {
protected:
    uint32_t GrudgeHolder(uint32_t stance) {
        const uint32_t id = BoundPerson(0.0f, 6.0f);
        PersonRecord& p = world.persons[id - 1];
        p.stance = stance;
        p.grudge = 30;
        p.nextReaction = 1;
        return id;
    }
};

// In a World too large to read every record each second, a person who came
// to hold a grudge (robbed by CJ) still shows it in the street.
TEST_F(StreetReactionTest, AGrudgeFromARobberyShowsInALargeWorld) {
    const uint32_t id = BoundPerson(0.0f, 6.0f);
    world.persons[id - 1].journal = 0;
    while (world.persons.size() < 2000) AddPersonRecord(world, 0);
    RefreshPersonSets(world);  // as the World's recurring passes read it
    sim::RunFrames(70);
    EXPECT_EQ(subtitle.text, "");
    ASSERT_TRUE(ApplyPersonalStoryEvent(world, id, STORY_ROBBED, false));
    const uint32_t stance = world.persons[id - 1].stance;
    ASSERT_NE(stance, 0u);
    world.persons[id - 1].nextReaction = 1;  // ripe now
    sim::RunFrames(70);                      // one street-life pass or more
    const char* expected[] = {"", "ST_STREET_AVOID", "ST_STREET_REMEMBER", "ST_STREET_DEMAND"};
    EXPECT_EQ(subtitle.text, expected[stance]);
    EXPECT_NE(MainTask(id), nullptr);
}

TEST_F(StreetReactionTest, ADemandingPersonStopsCJAndAnArmedCJIsAvoided) {
    const uint32_t id = GrudgeHolder(3);
    sim::RunFrames(70);  // one street-life pass or more
    EXPECT_EQ(subtitle.text, "ST_STREET_DEMAND");
    ASSERT_NE(MainTask(id), nullptr);
    EXPECT_EQ(MainTask(id)->kind, sim::TaskKind::Attend);  // held facing CJ
    EXPECT_EQ(world.persons[id - 1].demands, 1u);
    EXPECT_FALSE(IsTickReached(host::OsTickCount(), interactionCooldownTick));

    const uint32_t other = GrudgeHolder(3);
    sim::GameState().peds[0].weapons[1] = kPistol;
    sim::GameState().peds[0].currentWeaponSlot = 1;
    subtitle = Subtitle{};
    sim::RunFrames(5500);  // 88 s: still within the 90 s after a reaction
    EXPECT_EQ(world.persons[other - 1].demands, 0u);
    EXPECT_EQ(MainTask(other), nullptr);
    sim::RunFrames(200);
    EXPECT_EQ(subtitle.text, "ST_STREET_AVOID");
    const sim::Task* flee = MainTask(other);
    ASSERT_NE(flee, nullptr);
    EXPECT_EQ(flee->kind, sim::TaskKind::Flee);
    EXPECT_EQ(flee->argument, 7000);
    EXPECT_FLOAT_EQ(flee->extras[1], 20.0f);
    EXPECT_EQ(flee->target, sim::PedAddress(0));
    EXPECT_EQ(world.persons[other - 1].demands, 1u);
}

TEST_F(StreetReactionTest, EachStanceAndGateDecidesTheLine) {
    struct Case {
        const char* name;
        uint32_t stance;
        uint32_t grudge;
        uint32_t demands;
        float y;
        const char* line;  // "" none
    };
    const Case cases[] = {
        {"confront", 2, 30, 0, 6.0f, "ST_STREET_REMEMBER"},
        {"avoid", 1, 30, 0, 6.0f, "ST_STREET_AVOID"},
        {"grudge 29", 3, 29, 0, 6.0f, ""},
        {"three demands", 3, 30, 3, 6.0f, ""},
        {"no stance", 0, 30, 0, 6.0f, ""},
        {"8 m", 3, 30, 0, 8.0f, "ST_STREET_DEMAND"},
        {"8.1 m", 3, 30, 0, 8.1f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session: no reaction of an earlier case holds the street back.
        ResetSocialStreetLife();
        interactionCooldownTick = 0;
        subtitle = Subtitle{};
        const uint32_t id = BoundPerson(0.0f, c.y);
        PersonRecord& p = world.persons[id - 1];
        p.stance = c.stance;
        p.grudge = c.grudge;
        p.demands = c.demands;
        p.nextReaction = 1;
        sim::RunFrames(70);
        EXPECT_EQ(subtitle.text, c.line);
        sim::RemovePed(slots_[id]);
    }
}

TEST_F(StreetReactionTest, PersonalStoriesOffStopsStreetLifeButNotFeuds) {
    freeRoamSettings.personalStories = 0;
    const uint32_t id = GrudgeHolder(3);
    const uint32_t feuding = BoundPerson(0.0f, 30.0f);
    world.persons[feuding - 1].feud = 1;
    PersonRecord& sick = world.persons[BoundPerson(40.0f, 0.0f) - 1];
    sick.lifeState = 1;
    sick.lifeUntil = 100;  // over long ago
    sim::RunFrames(200);
    EXPECT_EQ(world.persons[id - 1].demands, 0u);
    EXPECT_EQ(sick.lifeState, 1u);
    EXPECT_TRUE(LogHas(AttackLine(feuding)));
}

TEST_F(StreetLifeTest, LifeStatesMoveOnOnlyForPersonsNotHeldElsewhere) {
    struct Case {
        const char* name;
        void (*hold)(uint32_t id);
        uint32_t lifeStateAfter;
    };
    const Case cases[] = {
        {"free", [](uint32_t) {}, 0},
        {"busy until later", [](uint32_t id) { world.persons[id - 1].busyUntil = 20000; }, 1},
        {"accepted request",
         [](uint32_t id) {
             world.activeRequest.requester = id;
             world.activeRequest.state = REQUEST_ACCEPTED;
             world.activeRequest.due = world.clock + 600;  // not expired meanwhile
         },
         1},
        {"asked request only",
         [](uint32_t id) {
             world.activeRequest.requester = id;
             world.activeRequest.state = REQUEST_ASKED;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSocialStreetLife();  // the contact list is read afresh
        const uint32_t id = BoundPerson(60.0f, 60.0f);
        PersonRecord& p = world.persons[id - 1];
        p.affinity = 20;
        p.lifeState = 1;  // sick until minute 100, long past
        p.lifeUntil = 100;
        p.nextLifeEvent = 50000;
        c.hold(id);
        sim::RunFrames(130);  // past the contact refresh and a pass
        EXPECT_EQ(world.persons[id - 1].lifeState, c.lifeStateAfter);
        world.activeRequest = ActiveRequest{};
        world.persons[id - 1].journal = 0;
    }
}

TEST_F(StreetLifeTest, ConnectedPersonsCloseTogetherSeeEachOther) {
    struct Case {
        const char* name;
        uint32_t kind;
        float apart;
        bool blocked;
        size_t sightings;
    };
    const Case cases[] = {
        {"friends 20 m apart", 0, 20.0f, false, 2},
        {"rivals", 2, 20.0f, false, 0},
        {"26 m apart", 0, 26.0f, false, 0},
        {"a wall between", 0, 20.0f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSocialStreetLife();
        world.sightings.clear();
        world.connections.clear();
        sim::GameState().sightBlockers.clear();
        const uint32_t a = BoundPerson(100.0f, 0.0f);
        const uint32_t b = BoundPerson(100.0f + c.apart, 0.0f);
        world.connections.push_back(Connection{a, b, c.kind});
        if (c.blocked) {
            sim::GameState().sightBlockers.push_back(
                sim::SightBlocker{host::HostVec3{109.0f, -5.0f, -5.0f}, host::HostVec3{111.0f, 5.0f, 5.0f}});
        }
        sim::RunFrames(70);
        EXPECT_EQ(world.sightings.size(), c.sightings);
        if (c.sightings == 2) {
            EXPECT_EQ(world.sightings[0].personA, a);
            EXPECT_EQ(world.sightings[0].personB, b);
            EXPECT_FLOAT_EQ(world.sightings[0].x, 120.0f);
            EXPECT_EQ(world.sightings[1].personA, b);
            EXPECT_EQ(world.sightings[1].personB, a);
            EXPECT_FLOAT_EQ(world.sightings[1].x, 100.0f);
        }
        world.persons[a - 1].journal = 0;
        world.persons[b - 1].journal = 0;
    }
}

}  // namespace
