/*
 * Checks which absent person PickNaturalRestoreCandidate proposes to bring back near the player.
 * Each test files persons through PersonAt at chosen distances, asks for a candidate at a given
 * time, and compares the returned id, where 0 means nobody. The world, the rotation counter and
 * the spawn cooldowns are globals, so world and counter are set anew before use, and successive
 * calls within a test depend on each other through the counter.
 */
#include "sim_fixture.h"
#include "world/registry.h"
#include "world/world.h"
#include "society/spawning.h"
#include "plugin/tick.h"

namespace {

class NaturalRestoreTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        world = ConstructWorld();
        tickState.restoreRotation = 0;
    }
    // A known person last seen at (x, y, z), filed in the index.
    static uint32_t PersonAt(float x, float y, float z, uint32_t area = 0) {
        PersonRecord& p = AddPersonRecord(world, 0);
        p.present = 1;
        p.model = 7;  // a present record always has its ped's model and type
        p.pedType = 4;
        p.area = area;
        p.position = {x, y, z};
        // Comes after the position is set, so that the person is filed under the place given here.
        UpdatePersonCell(p);
        return p.id;
    }
    const host::HostVec3 player_{0.0f, 0.0f, 0.0f};
};

TEST_F(NaturalRestoreTest, SuccessivePassesStartAtSuccessiveRotationPositions) {
    for (int i = 0; i < 5; ++i) PersonAt(40.0f + i, 0.0f, 0.0f);
    for (uint32_t expected : {1u, 2u, 3u, 4u, 5u, 1u}) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(PickNaturalRestoreCandidate(1000, player_, 0), expected);
    }
    // The counter keeps growing and is not reduced to the number of persons: the sixth pass
    // started at 5, which wraps to the first of five.
    EXPECT_EQ(tickState.restoreRotation, 6u);
}

TEST_F(NaturalRestoreTest, APassWithoutCandidatesDoesNotAdvanceTheRotation) {
    EXPECT_EQ(PickNaturalRestoreCandidate(1000, player_, 0), 0u);
    EXPECT_EQ(tickState.restoreRotation, 0u);
    PersonAt(20.0f, 0.0f, 0.0f);  // filed, but too close: the rotation moves on
    EXPECT_EQ(PickNaturalRestoreCandidate(1000, player_, 0), 0u);
    EXPECT_EQ(tickState.restoreRotation, 1u);
}

TEST_F(NaturalRestoreTest, OnlyFittingPersonsAreAskedBack) {
    struct Case {
        const char* name;
        float x;
        float z;
        uint32_t area;
        bool fits;
    };
    // Both ends of the distance range, 35 and 85 m, are included, while a height difference of
    // exactly 12 m is already too much. The indoor person differs from the fitting ones only in
    // the area.
    const Case cases[] = {
        {"35 m", 35.0f, 0.0f, 0, true},          {"85 m", 85.0f, 0.0f, 0, true},
        {"34.9 m", 34.9f, 0.0f, 0, false},       {"85.1 m", 85.1f, 0.0f, 0, false},
        {"11.9 m above", 50.0f, 11.9f, 0, true}, {"12 m above", 50.0f, 12.0f, 0, false},
        {"indoors", 50.0f, 0.0f, 3, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::StartProcess(root_ / std::to_string(n++));
        // A new world for each case, as a fitting person left from an earlier case could be picked
        // instead.
        world = ConstructWorld();
        tickState.restoreRotation = 0;
        uint32_t id = PersonAt(c.x, 0.0f, c.z, c.area);
        EXPECT_EQ(PickNaturalRestoreCandidate(1000, player_, 0), c.fits ? id : 0u);
    }
}

TEST_F(NaturalRestoreTest, AppointmentsCooldownsBindingsAndTheDeadAreSkipped) {
    uint32_t booked = PersonAt(40.0f, 0.0f, 0.0f);
    uint32_t cooling = PersonAt(41.0f, 0.0f, 0.0f);
    uint32_t dead = PersonAt(42.0f, 0.0f, 0.0f);
    uint32_t free = PersonAt(43.0f, 0.0f, 0.0f);
    world.appointments.push_back(Appointment{booked, APPT_DUE, 0, 1000, 0, 0, 0, 0});
    spawnCooldowns[cooling] = 5000;
    // Ids start at 1, so a person's record is at id - 1.
    world.persons[dead - 1].alive = 0;
    EXPECT_EQ(PickNaturalRestoreCandidate(1000, player_, 0), free);
    // The first pass moved the rotation to 1, so this one starts at the second person, whose
    // cooldown ended at 5000, and does not get as far as the free one.
    EXPECT_EQ(PickNaturalRestoreCandidate(6000, player_, 0), cooling);  // the cooldown ran out
}

}  // namespace
