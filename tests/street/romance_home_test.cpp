// CJ's partner asks him home when he greets her near a house: the offer,
// its acceptance by a second greeting, the walk home and the six hours
// inside; and every reason she does not ask.
#include <string>

#include "request_scene.h"
#include "phone/romance.h"

namespace {

class RomanceHomeTest : public RequestScene {
protected:
    // A woman 6 m ahead whom CJ has dated four times since their last night
    // together: a partner who trusts him and holds nothing against him. The
    // same with a man's model is a man.
    int32_t PlacePartner(bool woman = true) {
        G().femaleModels.insert(kWomanModel);
        const int32_t slot = PlaceStranger(6.0f, 1, kCivilian, woman ? kWomanModel : kModel);
        PersonRecord& her = Person(slot);
        EXPECT_EQ(her.female, woman ? 1 : 0);
        her.journal = 1;
        her.knowledge = 1;
        her.romanceLevel = 3;
        her.dates = 4;
        her.datesAtLastNight = 0;
        her.affinity = 60;
        her.anger = 0;
        her.grievance = 0;
        return slot;
    }
    static const sim::Task* PrimaryTask(int32_t slot) { return sim::TaskAt(PedIn(slot).primaryTasks[3]); }
};

TEST_F(RomanceHomeTest, APartnerGreetedNearAHouseAsksCjHomeAndTheVisitRuns) {
    G().tasksRun = true;
    const int32_t outside = AddHouse(10.0f, 20.0f);
    const int32_t slot = PlacePartner();
    const uint32_t id = IdOf(slot);
    SetClock(10, 30);
    G().money = 200;

    GreetByKey();
    EXPECT_EQ(Said(), "ROMANCE_HOME_OFFER");
    ASSERT_EQ(lifeOffer.identity, id);
    EXPECT_EQ(lifeOffer.state, 0u);
    EXPECT_EQ(lifeOffer.kind, 6u);
    EXPECT_EQ(lifeOffer.homeVisit, 1);
    EXPECT_EQ(lifeOffer.night, 0);
    EXPECT_EQ(LifeOfferVisitVariant(), 2u);
    EXPECT_EQ(lifeOffer.marker, -1);
    EXPECT_EQ(lifeOffer.entrance.poolIndex, outside);
    EXPECT_EQ(lifeOffer.entrance.generation, G().entrances[static_cast<size_t>(outside)].generation);
    // The door's rectangle runs from (9, 19) to (11, 21) on the ground.
    EXPECT_EQ(lifeOffer.destination.x, 10.0f);
    EXPECT_EQ(lifeOffer.destination.y, 20.0f);
    EXPECT_EQ(lifeOffer.destination.z, 0.0f);
    EXPECT_EQ(lifeOffer.fare, 0u);
    EXPECT_EQ(lifeOffer.rideStage, 0u);
    // She stays by CJ under a 150-second attend task, the offer's task.
    const sim::Task* attend = PrimaryTask(slot);
    ASSERT_NE(attend, nullptr);
    EXPECT_EQ(attend->kind, sim::TaskKind::Attend);
    EXPECT_EQ(attend->argument, 150000);
    EXPECT_EQ(lifeOffer.companion.task, PedIn(slot).primaryTasks[3]);

    // The second greeting accepts: both doors open, the house on the radar,
    // and she walks CJ home.
    GreetByKey();
    ASSERT_EQ(lifeOffer.state, 1u);
    EXPECT_EQ(Said(), "LIFE_WALK_HOME");
    EXPECT_EQ(statusMessage, "LIFE_HOME_MARKER");
    EXPECT_EQ(G().entrances[static_cast<size_t>(outside)].flags, 0x5000);
    ASSERT_EQ(G().blips.count(lifeOffer.marker), 1u);
    EXPECT_EQ(G().blips[lifeOffer.marker].sprite, 31);
    EXPECT_EQ(G().blips[lifeOffer.marker].display, 1);
    Pass(20000);
    EXPECT_LT(std::abs(PedIn(slot).position.x - 10.0f) + std::abs(PedIn(slot).position.y - 20.0f), 3.5f);

    // Inside, six hours pass for free; the night counts once for this many
    // dates.
    PedIn(G().playerIndex).area = 3;
    PedIn(G().playerIndex).position = host::HostVec3{10.0f, 20.0f, 0.0f};
    sim::RunFrames(1);
    EXPECT_EQ(lifeOffer.state, 2u);
    Pass(1000);
    EXPECT_EQ(lifeOffer.state, 3u);
    EXPECT_EQ(G().money, 200);
    ASSERT_EQ(sim::ScreenState().clockSets.size(), 1u);
    EXPECT_EQ(sim::ScreenState().clockSets[0], (std::pair<uint8_t, uint8_t>{16, 30}));
    EXPECT_EQ(statusMessage, "LIFE_SIX_HOURS");
    EXPECT_EQ(Said(), "LIFE_VISIT_KNOWN");
    EXPECT_EQ(world.persons[id - 1].nightsTogether, 1u);
    EXPECT_EQ(world.persons[id - 1].datesAtLastNight, 4u);
    PedIn(G().playerIndex).area = 0;
    sim::RunFrames(2);
    EXPECT_EQ(lifeOffer.identity, 0u);
}

// Every reason she does not ask: the offer leaves no task on her, and the
// greeting gets her ordinary answer, held for the talk (a 15-second attend
// task) and not for a visit.
TEST_F(RomanceHomeTest, SheDoesNotAskHimHomeWhenAnyConditionFails) {
    struct Case {
        const char* name;
        void (*change)(PersonRecord&);
        bool houseNear;
        bool offerRuns;
        bool inCar;
        bool woman = true;
    };
    const Case cases[] = {
        {"dates 3", [](PersonRecord& p) { p.dates = 3; }, true, false, false},
        {"affinity 59", [](PersonRecord& p) { p.affinity = 59; }, true, false, false},
        {"anger 20", [](PersonRecord& p) { p.anger = 20; }, true, false, false},
        {"grievance 20", [](PersonRecord& p) { p.grievance = 20; }, true, false, false},
        {"blocked", [](PersonRecord& p) { p.blocked = 1; }, true, false, false},
        {"dating, not a partner", [](PersonRecord& p) { p.romanceLevel = 2; }, true, false, false},
        {"no date since the last night", [](PersonRecord& p) { p.datesAtLastNight = 4; }, true, false, false},
        {"a man", [](PersonRecord&) {}, true, false, false, false},
        {"no house within 350 m", [](PersonRecord&) {}, false, false, false},
        {"a beggar's offer runs", [](PersonRecord&) {}, true, true, false},
        {"CJ in a car", [](PersonRecord&) {}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // The house 351 m away is beyond the search, 22 m away within it.
        AddHouse(c.houseNear ? 10.0f : 351.0f, 20.0f);
        const int32_t slot = PlacePartner(c.woman);
        c.change(Person(slot));
        if (c.offerRuns) {
            PlaceStranger(8.0f, 2, kBeggar);
            ASSERT_TRUE(Start(HELP_BEGGAR));
            ASSERT_EQ(lifeOffer.identity, 2u);
        }
        if (c.inCar) DriveCar();
        const PedRef her = RefOf(slot);
        EXPECT_FALSE(OfferRomanceHome(Pool(), Player(), PedRefAddress(Pool(), her), Person(slot)));
        EXPECT_EQ(PedIn(slot).primaryTasks[3], 0u);
        EXPECT_EQ(lifeOffer.identity, c.offerRuns ? 2u : 0u);
        GreetByKey();
        EXPECT_NE(Said(), "ROMANCE_HOME_OFFER");
        EXPECT_EQ(lifeOffer.homeVisit, 0);
        EXPECT_EQ(lifeOffer.identity, c.offerRuns ? 2u : 0u);
        const sim::Task* held = PrimaryTask(slot);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->kind, sim::TaskKind::Attend);
        EXPECT_EQ(held->argument, 15000);
    }
}

}  // namespace
