// The recycling of records in a big World, driven by the running tick: a
// newcomer takes the first record from the cursor on that holds nothing of
// CJ, wherever it lies, whichever way it came to hold nothing.
#include <gtest/gtest.h>

#include "bound_world_fixture.h"
#include "runtime/ped_refs.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/world.h"
#include "sim/sim_saves.h"

namespace {

class RecyclingTest : public BoundWorldTest {
protected:
    // `count` records that each remember something of CJ.
    static void RememberingWorld(int count) {
        for (int i = 0; i < count; ++i) AddPersonRecord(world, 0).encounters = 1;
    }
    // A ped that arrives and the registration pass that comes for it (a pass
    // every 250 ms).
    static int32_t Arrive(int16_t model) {
        const int32_t ped = sim::SpawnAmbientPed(model, 4, 10.0f + static_cast<float>(model), 10.0f, 0.0f);
        sim::RunFrames(17);
        return ped;
    }
    static uint32_t IdOf(int32_t index) {
        std::optional<PedRef> ref = RefOfLivePed(host::HostPedPool(), sim::PedAddress(index));
        return ref ? PersonIdForPed(*ref) : 0;
    }
};

// Wherever the cursor stands, the newcomer gets the one recyclable record,
// however far behind the cursor it lies.
TEST_F(RecyclingTest, TheOnlyRecyclableRecordIsFoundFarBehindTheCursor) {
    struct Case {
        const char* name;
        int records;
        uint32_t cursor;
        uint32_t blank;
    };
    const Case cases[] = {
        {"full World, just behind the cursor", 32768, 30000, 29999},
        {"full World, at the start", 32768, 32767, 3},
        {"at the threshold, at the end", 12000, 0, 12000},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (n++ > 0) {
            // A new process of the game, its new-game World bound.
            sim::StartProcess(root_ / std::to_string(n));
            sim::StartStockPlugin();
            sim::RunFrames(1);
        }
        RememberingWorld(c.records);
        world.persons[c.blank - 1].encounters = 0;
        world.recycleCursor = c.cursor;
        const int32_t ped = Arrive(7);
        EXPECT_EQ(IdOf(ped), c.blank);
        EXPECT_EQ(world.recycleCursor, c.blank);
        EXPECT_EQ(world.persons.size(), static_cast<size_t>(c.records));
        EXPECT_EQ(world.persons[c.blank - 1].model, 7);
    }
}

// A record that came to hold nothing while its ped walked about (as a medic
// healing a ped wipes the only thing it held) is recycled as soon as that
// ped has gone.
TEST_F(RecyclingTest, ARecordWipedWhileItsPedWasThereIsRecycledWhenThePedLeaves) {
    RememberingWorld(12000);
    world.persons[39].encounters = 0;
    const int32_t first = Arrive(7);
    ASSERT_EQ(IdOf(first), 40u);
    world.persons[39].lastVehicleHit = 5;  // a car hit it
    const int32_t second = Arrive(8);
    ASSERT_EQ(IdOf(second), 12001u);       // 40 holds something now: a new record
    world.persons[39].lastVehicleHit = 0;  // healed: it holds nothing again
    sim::RemovePed(first);
    sim::RunFrames(17);
    const int32_t third = Arrive(9);
    EXPECT_EQ(IdOf(third), 40u);
    EXPECT_EQ(world.persons.size(), 12001u);
}

// In a full World a newcomer waits for a record. One that comes to hold
// nothing by a path that tells nobody is found by the passes' re-reading of
// the records (a slice a frame, the whole World within about a minute), and the
// newcomer gets it although nothing else changed since the last search.
TEST_F(RecyclingTest, AFullWorldFindsARecordThatCameToHoldNothingUntold) {
    RememberingWorld(32767);
    const int32_t first = Arrive(7);
    ASSERT_EQ(IdOf(first), 32768u);
    const int32_t waiting = Arrive(8);
    sim::RunFrames(32);
    ASSERT_EQ(IdOf(waiting), 0u);
    world.persons[19999].encounters = 0;  // written here: no index is told
    sim::RunFrames(17);
    EXPECT_EQ(IdOf(waiting), 0u);  // the passes have not re-read it yet
    sim::RunFrames(65 * 1000 / 16);
    EXPECT_EQ(IdOf(waiting), 20000u);
    EXPECT_EQ(world.persons[19999].model, 8);
    EXPECT_EQ(world.persons.size(), 32768u);
}

// A World loaded in place of the live one is searched as it is, not as the
// World before it was.
TEST_F(RecyclingTest, AWorldLoadedInPlaceIsSearchedAsItIs) {
    RememberingWorld(12000);
    world.persons[76].encounters = 0;
    worldDirty = 1;
    ASSERT_EQ(sim::SaveToSlot(1), 1);  // saved with 77 holding nothing
    world.persons[76].encounters = 1;
    world.persons[499].encounters = 0;
    const int32_t first = Arrive(7);
    ASSERT_EQ(IdOf(first), 500u);
    sim::RemovePed(first);
    ASSERT_EQ(sim::LoadFromSlot(1), 1);
    sim::RunFrames(2);  // binds the slot's World
    ASSERT_EQ(world.persons.size(), 12000u);
    const int32_t second = Arrive(8);
    EXPECT_EQ(IdOf(second), 77u);
}

}  // namespace
