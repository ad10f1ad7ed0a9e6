// Feuding persons attacking CJ through the running tick.
#include <string>

#include "street_persons_scene.h"
#include "runtime/voice_clips.h"
#include "world/connections.h"
#include "world/person_sets.h"
#include "world/world.h"
#include "society/community_memory.h"

namespace {

using FeudsTest = StreetPersonsTest;

TEST_F(FeudsTest, AFeudingPersonAttacksWithinFiftyMetres) {
    struct Case {
        const char* name;
        float distance;
        bool attacks;
    };
    const Case cases[] = {{"49 m", 49.0f, true}, {"50 m", 50.0f, true}, {"51 m", 51.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t id = BoundPerson(0.0f, c.distance);
        world.persons[id - 1].feud = 1;
        sim::RunFrames(2);
        EXPECT_EQ(LogHas(AttackLine(id)), c.attacks);
        const sim::Task* task = MainTask(id);
        if (c.attacks) {
            ASSERT_NE(task, nullptr);
            EXPECT_EQ(task->kind, sim::TaskKind::Attack);
            EXPECT_EQ(task->target, sim::PedAddress(0));
            EXPECT_EQ(task->argument, 15000);
            EXPECT_EQ(subtitle.text, "FEUD_LINE");
        } else {
            EXPECT_EQ(task, nullptr);
        }
        world.persons[id - 1].feud = 0;
        sim::RemovePed(slots_[id]);
        subtitle = Subtitle{};
    }
}

// A frame reads only the pool slots listed as bound to a feuding person, and
// the list follows the street: a listed person who walks into reach attacks
// in that very frame, a feuding person bound between two registration passes
// (a restore) in the next frame, and a bound person who comes to be at feud
// without a word to anyone within the 250 ms of a registration pass.
TEST_F(FeudsTest, AnAttackStartsAsSoonAsTheStreetAllowsIt) {
    enum Change { WALKS_INTO_REACH, BOUND_BETWEEN_PASSES, SET_AT_FEUD };
    struct Case {
        const char* name;
        Change change;
        int frames;  // frames after the change by which the attack has started
    };
    const Case cases[] = {{"walks from 60 m to 49 m", WALKS_INTO_REACH, 1},
                          {"bound between two passes", BOUND_BETWEEN_PASSES, 1},
                          {"set at feud while bound", SET_AT_FEUD, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t id = BoundPerson(0.0f, c.change == WALKS_INTO_REACH ? 60.0f : 20.0f);
        PersonRecord& p = world.persons[id - 1];
        p.feud = c.change == SET_AT_FEUD ? 0 : 1;
        const PedRef ref{slots_[id], PedOf(id).generation, 30};
        if (c.change == BOUND_BETWEEN_PASSES) UnbindIdentityFromPed(slots_[id]);
        sim::RunFrames(20);
        ASSERT_FALSE(LogHas(AttackLine(id)));
        if (c.change == WALKS_INTO_REACH) PedOf(id).position = host::HostVec3{0.0f, 49.0f, 0.0f};
        if (c.change == BOUND_BETWEEN_PASSES) {
            // The registration pass gave the ped a new identity of its own:
            // a restore hands it the feuding person's.
            UnbindIdentityFromPed(slots_[id]);
            ASSERT_TRUE(BindPedToIdentity(ref, id));
        }
        if (c.change == SET_AT_FEUD) p.feud = 1;
        sim::RunFrames(c.frames);
        EXPECT_TRUE(LogHas(AttackLine(id)));
        world.persons[id - 1].feud = 0;
        sim::RemovePed(slots_[id]);
    }
}

// In a World too large to read every record each frame, a person set at
// feud by the killing of a relative (the community's memory) attacks like
// any other.
TEST_F(FeudsTest, ARelativeOfAKilledPersonAttacksInALargeWorld) {
    const uint32_t id = BoundPerson(0.0f, 20.0f);
    world.persons[id - 1].journal = 0;  // a stranger to CJ until then
    while (world.persons.size() < 2000) AddPersonRecord(world, 0);
    RefreshPersonSets(world);  // as the World's recurring passes read it
    sim::RunFrames(2);
    EXPECT_FALSE(LogHas(AttackLine(id)));
    const uint32_t sister = 1500;
    ASSERT_TRUE(AddConnection(world, id, sister, CONN_SIBLING));
    const uint32_t incident = world.nextIncidentId++;
    ASSERT_TRUE(ApplyCommunityMemory(world, id, sister, INCIDENT_KILLED, incident, 0, 0));
    ASSERT_EQ(world.persons[id - 1].feud, 1u);
    sim::RunFrames(2);
    EXPECT_TRUE(LogHas(AttackLine(id)));
}

TEST_F(FeudsTest, APersonIsTriedAgainOnlyAfterTwelveSeconds) {
    const uint32_t id = BoundPerson(0.0f, 20.0f);
    world.persons[id - 1].feud = 1;
    // Busy with a task of the game's own when first in range: no attack, and
    // no new try for 12 s even after the task ends.
    sim::GiveGameTask(slots_[id], 3, 200);
    sim::RunFrames(2);
    EXPECT_FALSE(LogHas(AttackLine(id)));
    ClearMainTask(id);
    sim::RunFrames(700);  // 11.2 s
    EXPECT_FALSE(LogHas(AttackLine(id)));
    sim::RunFrames(60);  // past 12 s
    EXPECT_EQ(LogCount(AttackLine(id)), 1u);
    // After an attack the same person is not sent again for 12 s.
    ClearMainTask(id);
    sim::RunFrames(700);
    EXPECT_EQ(LogCount(AttackLine(id)), 1u);
    sim::RunFrames(60);
    EXPECT_EQ(LogCount(AttackLine(id)), 2u);
}

TEST_F(FeudsTest, NoAttackFromAnotherInteriorACarOrTheDead) {
    enum Change { OTHER_INTERIOR, DEAD, IN_A_CAR };
    struct Case {
        const char* name;
        Change change;
    };
    const Case cases[] = {{"other interior", OTHER_INTERIOR}, {"dead", DEAD}, {"in a car", IN_A_CAR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t id = BoundPerson(0.0f, 10.0f);
        world.persons[id - 1].feud = 1;
        if (c.change == OTHER_INTERIOR) PedOf(id).area = 3;
        if (c.change == DEAD) PedOf(id).health = 0.0f;
        if (c.change == IN_A_CAR) sim::PutPedInVehicle(slots_[id], sim::SpawnVehicle(400, 0.0f, 10.0f, 0.0f, 3), -1);
        sim::RunFrames(2);
        EXPECT_FALSE(LogHas(AttackLine(id)));
        EXPECT_EQ(MainTask(id), nullptr);
        world.persons[id - 1].feud = 0;
    }
}

TEST_F(FeudsTest, APedThatCannotTakeTheTaskGetsNoneBuilt) {
    const uint32_t id = BoundPerson(0.0f, 10.0f);
    world.persons[id - 1].feud = 1;
    PedOf(id).hasIntelligence = false;  // no task manager
    const size_t tasksBefore = sim::GameState().tasks.size();
    sim::RunFrames(2);
    EXPECT_FALSE(LogHas(AttackLine(id)));
    EXPECT_EQ(sim::GameState().tasks.size(), tasksBefore);
    EXPECT_EQ(sim::UnplacedTaskCount(), 0u);
}

}  // namespace
