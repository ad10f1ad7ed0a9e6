/*
 * Checks the integer mixer against fixed outputs, and checks when a pool reference still names the
 * object it was made for. The table tests start a new simulated process for each case, make
 * references to live objects, apply one change to the references or to the shared game state, and
 * then ask for validity and address. A valid reference must give the address of its object, a
 * refused one must give 0. The stray read counter must stay at zero as well, so a right answer
 * reached by a bad read still fails.
 */
#include <functional>

#include "ped_scene.h"
#include "runtime/hash.h"
#include "runtime/world_queries.h"

namespace {

TEST(HashMix32, PublishedValues) {
    struct Case {
        uint32_t in;
        uint32_t out;
    };
    // A mixer made only of shifts, xors and multiplications turns 0 into 0 whatever its constants
    // are, so it is the inputs 1 and 42 that would expose a changed constant.
    for (const Case& c : {Case{0, 0}, Case{1, 0x688990C0u}, Case{42, 0x172733C2u}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(HashMix32(c.in), c.out);
    }
}

class PoolRefTest : public PedSceneTest {};

// A reference is trusted only while its slot is live with the same generation
// and model, in a usable pool; no case reads a flag byte outside the pool.
TEST_F(PoolRefTest, PedRefInvalidCases) {
    struct Case {
        const char* name;
        // Runs after the reference is made and before it is checked; it may alter the reference
        // itself or the pool behind it.
        std::function<void(PedRef&)> change;
        bool valid;
    };
    const Case cases[] = {
        {"unchanged", [](PedRef&) {}, true},
        {"slot freed", [](PedRef& r) { sim::RemovePed(r.poolIndex); }, false},
        {"slot reused, same model",
         [](PedRef& r) {
             // Index and model match again after the respawn, so only the generation can tell the
             // two peds apart. A failed ASSERT here leaves just the lambda, and the case goes on.
             sim::RemovePed(r.poolIndex);
             ASSERT_EQ(sim::SpawnAmbientPed(kModel, 4, 0, 0, 1), r.poolIndex);
         },
         false},
        {"other model", [](PedRef& r) { PedIn(r.poolIndex).model = kModel + 1; }, false},
        {"generation with the free bit", [](PedRef& r) { r.generation |= 0x80; }, false},
        {"index at the pool size", [](PedRef& r) { G().pedPoolSize = r.poolIndex; }, false},
        {"negative index", [](PedRef& r) { r.poolIndex = -1; }, false},
        {"index far past the pool", [](PedRef& r) { r.poolIndex = 100000; }, false},
        {"pool size 0", [](PedRef&) { G().pedPoolSize = 0; }, false},
        {"pool size 10000", [](PedRef&) { G().pedPoolSize = 10000; }, false},
        {"pool size 9999", [](PedRef&) { G().pedPoolSize = 9999; }, true},
        {"no pool", [](PedRef&) { G().pedPoolPresent = false; }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new process per case, because changes to the pool size or its presence are not undone
        // in the loop.
        sim::StartProcess(root_ / std::to_string(n++));
        const int32_t index = Spawn();
        PedRef ref = RefOf(index);
        c.change(ref);
        // Taken after the change, so that a new size or a missing pool is part of what gets
        // checked.
        const host::HostPool pool = host::HostPedPool();
        EXPECT_EQ(IsPedRefValid(pool, ref), c.valid);
        EXPECT_EQ(PedRefAddress(pool, ref), c.valid ? sim::PedAddress(index) : 0u);
        // An index such as -1 or 100000 has to be refused before it is used to reach a slot; a
        // check that came too late could still give the right answer above.
        EXPECT_EQ(G().strayReads, 0u);
    }
}

TEST_F(PoolRefTest, VehicleAndEntranceRefsFollowTheSameRules) {
    struct Case {
        const char* name;
        // One change acts on both kinds, but the results are judged apart: the changed vehicle
        // model must leave the entrance valid.
        std::function<void(VehicleRef&, EntranceRef&)> change;
        bool vehicleValid;
        bool entranceValid;
    };
    const Case cases[] = {
        {"unchanged", [](VehicleRef&, EntranceRef&) {}, true, true},
        {"slots freed",
         [](VehicleRef& v, EntranceRef& e) {
             sim::RemoveVehicle(v.poolIndex);
             G().entrances[static_cast<size_t>(e.poolIndex)].used = false;
         },
         false, false},
        {"new generations",
         [](VehicleRef& v, EntranceRef& e) {
             // The slots move on while the references keep the old generations, as if both slots
             // had been reused.
             ++G().vehicles[static_cast<size_t>(v.poolIndex)].generation;
             ++G().entrances[static_cast<size_t>(e.poolIndex)].generation;
         },
         false, false},
        {"vehicle model changed", [](VehicleRef& v, EntranceRef&) { v.modelId = 401; }, false, true},
        {"pool size 0",
         [](VehicleRef&, EntranceRef&) {
             G().vehiclePoolSize = 0;
             G().entrancePoolSize = 0;
         },
         false, false},
        {"pool size 10000",
         [](VehicleRef&, EntranceRef&) {
             G().vehiclePoolSize = 10000;
             G().entrancePoolSize = 10000;
         },
         false, false},
        {"index out of range",
         [](VehicleRef& v, EntranceRef& e) {
             // The vehicle covers the upper end of the range, where the pool size is the first
             // index past the last slot, and the entrance covers the negative side.
             v.poolIndex = sim::kVehiclePoolSize;
             e.poolIndex = -3;
         },
         false, false},
        {"no pools",
         [](VehicleRef&, EntranceRef&) {
             G().vehiclePoolPresent = false;
             G().entrancePoolPresent = false;
         },
         false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::StartProcess(root_ / std::to_string(n++));
        const int32_t vehicle = sim::SpawnVehicle(400, 10, 0, 0, 3);
        const int32_t entrance = sim::AddEntrance("GEN_INT", host::HostRect{0, 0, 2, 2}, 0, 0, 1);
        // The indexes are cast to size_t below, where -1 would become a huge subscript, so a
        // failed spawn has to end the test here.
        ASSERT_GE(vehicle, 0);
        ASSERT_GE(entrance, 0);
        VehicleRef vref{vehicle, G().vehicles[static_cast<size_t>(vehicle)].generation, 400};
        // An entrance reference carries 0 as its model; the house entrance search is expected to
        // fill in the same value.
        EntranceRef eref{entrance, G().entrances[static_cast<size_t>(entrance)].generation, 0};
        c.change(vref, eref);
        const host::HostPool pool = host::HostVehiclePool();
        EXPECT_EQ(IsPoolRefValid(pool, vref.poolIndex, vref.generation, vref.modelId), c.vehicleValid);
        EXPECT_EQ(VehicleRefAddress(pool, vref), c.vehicleValid ? sim::VehicleAddress(vehicle) : 0u);
        // No pool is passed here, so the missing or resized entrance pool has to be noticed inside
        // the call.
        EXPECT_EQ(EntranceRefAddress(eref), c.entranceValid ? sim::EntranceAddress(entrance) : 0u);
        EXPECT_EQ(G().strayReads, 0u);
    }
}

// Goes the other way, from an object address back to a reference. This must work only for the
// exact start of an object inside the pool whose slot is in use.
TEST_F(PoolRefTest, RefOfLivePedNeedsAPedObjectOfALiveSlot) {
    const int32_t index = Spawn();
    const host::HostPool pool = host::HostPedPool();
    const std::optional<PedRef> ref = RefOfLivePed(pool, sim::PedAddress(index));
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(ref->poolIndex, index);
    EXPECT_EQ(ref->generation, PedIn(index).generation);
    EXPECT_EQ(ref->modelId, kModel);

    // Addresses that must give no reference: 4 bytes into an object, one object before the first,
    // one past the last, and an object of the vehicle pool.
    EXPECT_FALSE(RefOfLivePed(pool, sim::PedAddress(index) + 4).has_value());
    EXPECT_FALSE(RefOfLivePed(pool, sim::kPedObjectsBase - host::kPedObjectSize).has_value());
    EXPECT_FALSE(RefOfLivePed(pool, sim::PedAddress(sim::kPedPoolSize)).has_value());
    EXPECT_FALSE(RefOfLivePed(pool, sim::VehicleAddress(0)).has_value());
    // The address is still exact after this; only the state of the slot has changed.
    sim::RemovePed(index);
    EXPECT_FALSE(RefOfLivePed(pool, sim::PedAddress(index)).has_value());
    EXPECT_EQ(G().strayReads, 0u);
}

}  // namespace
