#include "street/honor.h"

#include "street_scene.h"
#include "runtime/status_banner.h"
#include "street/reaction_trend.h"
#include "plugin/render_frame.h"

namespace {

class HonorTest : public StreetScene {};

TEST_F(HonorTest, StepsMovePointsWithinBoundsAndSoundOnlyOnAChange) {
    struct Case {
        int32_t start;
        int32_t step;
        int32_t expected;
        int sound;  // +1 up, -1 down, 0 none
    };
    const Case cases[] = {
        {0, +1, 4, +1},    {10, +2, 18, +1},    {0, -1, -2, -1},     {0, -4, -8, -1}, {98, +1, 100, +1},
        {100, +1, 100, 0}, {-99, -2, -100, -1}, {-100, -1, -100, 0}, {50, 0, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " step " + std::to_string(c.step));
        world.honor = c.start;
        worldDirty = 0;
        voicePlayer.honorQueue.clear();
        AdjustHonor(c.step);
        EXPECT_EQ(world.honor, c.expected);
        EXPECT_EQ(worldDirty, c.sound != 0 ? 1 : 0);
        if (c.sound == 0) {
            EXPECT_TRUE(voicePlayer.honorQueue.empty());
        } else {
            ASSERT_EQ(voicePlayer.honorQueue.size(), 1u);
            EXPECT_EQ(voicePlayer.honorQueue.front(), c.sound);
        }
    }
}

TEST_F(HonorTest, EveryThirdDifferentPersonOfOneSignWithinTenMinutesIsAStep) {
    const uint32_t t = 5000;
    EXPECT_EQ(NoteReactionForTrend(1, true, t), 0);
    EXPECT_EQ(NoteReactionForTrend(1, true, t + 10),
              0);  // the same person counts once
    EXPECT_EQ(NoteReactionForTrend(2, false, t + 20),
              0);  // the other sign keeps its own count
    EXPECT_EQ(NoteReactionForTrend(2, true, t + 30), 0);
    EXPECT_EQ(NoteReactionForTrend(3, true, t + 40), +1);
    EXPECT_EQ(NoteReactionForTrend(4, true, t + 50), 0);  // a new count begins
    EXPECT_EQ(NoteReactionForTrend(0, true, t + 60), 0);
    EXPECT_EQ(NoteReactionForTrend(3, false, t + 70), 0);
    EXPECT_EQ(NoteReactionForTrend(4, false, t + 80), -1);
    // Ten minutes after its reaction a person counts again.
    EXPECT_EQ(NoteReactionForTrend(1, true, t + 600000 - 1), 0);
    EXPECT_EQ(reactionTrend.positiveCount, 1u);
    EXPECT_EQ(NoteReactionForTrend(1, true, t + 600000), 0);
    EXPECT_EQ(reactionTrend.positiveCount, 2u);
}

TEST_F(HonorTest, ThreeWarmFirstGreetingsRaiseHonorByOneStep) {
    int32_t slots[3];
    for (int i = 0; i < 3; ++i) slots[i] = PlaceRegistered(-2.0f + 2.0f * static_cast<float>(i), 3.0f);
    for (int i = 0; i < 3; ++i) {
        // Liked enough that the first greeting is warm whatever the hash:
        // affinity 60 gives mood 60 / 3 - 18 + 10 = 12 at the least.
        Person(slots[i]).affinity = 60;
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        for (int32_t other : slots) PedIn(other).position.y = other == slots[i] ? 3.0f : 7.5f;
        Act(GREET);
        EXPECT_EQ(Person(slots[i]).lastReaction, 1u);
        EXPECT_EQ(world.honor, i < 2 ? 0 : 4);
    }
}

TEST_F(HonorTest, AGoodDeedMakesTheNextGreetALaterGreeting) {
    int32_t slot = PlaceRegistered(0, 3.0f);
    PersonRecord& p = Person(slot);
    p.helped = 1;
    p.outings = 2;
    p.newsKind = 2;
    p.knowledge = 1;
    StreetEncounter& encounter = StreetEncounterFor(p.id);
    RestartStreetEncounter(encounter, p.id);
    encounter.talkClosed = encounter.mustGo = encounter.busySaid = 1;
    encounter.mustGoCount = 1;
    RecordGoodDeed(p, PedRef{});
    EXPECT_EQ(encounter.talkCount, 1u);
    EXPECT_EQ(encounter.talkClosed + encounter.mustGo + encounter.busySaid, 0);
    EXPECT_EQ(encounter.mustGoCount, 0u);
    EXPECT_TRUE(SamePed(encounter.ped, RefOf(slot)));  // found through the binding
    EXPECT_EQ(p.flags & 0x90u,
              0x90u);  // the help and outing memories count as said
    EXPECT_EQ(p.newsKind, 0u);

    Act(GREET);
    // Neither news nor a memory line nor a first hello: a later greeting
    // gives small talk or a fact.
    EXPECT_EQ(encounter.talkCount, 2u);
    EXPECT_EQ(p.lastReaction, 1u);
    EXPECT_EQ(p.encounters, 0u);
    EXPECT_EQ(LastLogText(), WalkSocial(p.id, 1, GREET, 1, 0));
    // Helped and known by name, it became a contact: one honor step and the
    // journal's banner.
    EXPECT_EQ(world.honor, 4);
    EXPECT_EQ(statusMessage, "Gunlugune bir tanidik eklendi. F6 ile oku.");
}

TEST_F(HonorTest, HelpOfAKindIsCreditedOncePerPerson) {
    PersonRecord& p = AddPersonRecord(world, 1);
    EXPECT_TRUE(CreditHelp(p, 2));  // bus fare
    EXPECT_EQ(p.affinity, 18);
    EXPECT_EQ(p.knowledge & 1u, 1u);
    EXPECT_EQ(p.helpBits, 4u);
    EXPECT_EQ(p.encounters, 1u);
    EXPECT_EQ(p.familiarity, 3u);
    EXPECT_EQ(p.lastInteraction, 9u);
    EXPECT_FALSE(CreditHelp(p, 2));
    EXPECT_EQ(p.affinity, 18);
    EXPECT_TRUE(CreditHelp(p, 1));  // directions
    EXPECT_EQ(p.affinity, 34);
    EXPECT_EQ(p.helpBits, 6u);
    EXPECT_EQ(p.lastInteraction, 8u);
}

}  // namespace

// What the presence sync sees CJ do to a person reaches the honor code through
// the running game: killing a person costs four bad steps (8 points), hurting
// an active offender down to 25 health earns one good step (4 points) once,
// and the offender's death then costs nothing; another's car costs CJ nothing.
TEST_F(HonorTest, WhatThePresenceSyncSeesCJDoMovesHonor) {
    const int32_t victim = PlaceRegistered(0.0f, 6.0f);
    const int32_t offender = PlaceRegistered(4.0f, 6.0f);
    const int32_t bystander = PlaceRegistered(-4.0f, 6.0f);
    const int32_t car = sim::SpawnVehicle(400, -4.0f, 9.0f, 0.0f, 3);
    const uint32_t victimId = IdOf(victim);
    const uint32_t offenderId = IdOf(offender);
    const uint32_t bystanderId = IdOf(bystander);
    world.honor = 0;

    PedIn(victim).lastDamager = Player();
    PedIn(victim).health = 0.0f;
    Pass(1000);
    EXPECT_EQ(world.persons.at(victimId - 1).alive, 0);
    EXPECT_EQ(world.honor, -8);

    activeOffenders[offenderId] = host::OsTickCount() + 600000;
    PedIn(offender).lastDamager = Player();
    PedIn(offender).health = 20.0f;
    Pass(1000);
    EXPECT_EQ(world.honor, -4);
    EXPECT_TRUE(LogHas("HONOR stopped active offender identity=" + std::to_string(offenderId)));
    PedIn(offender).health = 10.0f;  // hurt again: paid once only
    Pass(1000);
    EXPECT_EQ(world.honor, -4);
    PedIn(offender).health = 0.0f;  // an active offender's death costs nothing
    Pass(1000);
    EXPECT_EQ(world.honor, -4);
    EXPECT_EQ(LogCount("HONOR stopped active offender identity=" + std::to_string(offenderId)), 1u);

    PedIn(bystander).lastDamager = sim::VehicleAddress(car);
    PedIn(bystander).health = 0.0f;
    Pass(1000);
    EXPECT_EQ(world.persons.at(bystanderId - 1).alive, 0);
    EXPECT_EQ(world.honor, -4);
}
