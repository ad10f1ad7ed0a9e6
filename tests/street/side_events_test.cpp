#include "street/side_events.h"

#include <gtest/gtest.h>

#include <string>

#include "street_scene.h"
#include "runtime/host/os.h"
#include "world/ped_holds.h"
#include "street/battery_event.h"
#include "sim/sim.h"

namespace {

class SideEventTest : public StreetScene {
protected:
    // A stranger 10 m ahead and a parked car beside her: the battery event
    // can start whenever its turn comes.
    void PlaceStrandedDriver() {
        PlaceRegistered(0.0f, 10.0f);
        sim::SpawnVehicle(400, 3.0f, 10.0f, 0.0f, 3);
    }
    // CJ already showed her the way, paid her fare and gave her money once
    // (identity 1 may ask as an addict): she asks none of these again, and as
    // someone CJ has helped she is no stranger to ambush him.
    void OnlyTheBatteryEventFits() {
        PlaceStrandedDriver();
        world.persons[0].helpBits = (1u << HELP_DIRECTIONS) | (1u << HELP_BUS_FARE) | (1u << HELP_ADDICT);
    }
    static void FreezeTick(uint32_t tick) { sim::OsState().tick = tick; }
    static bool LogHas(const std::string& text) {
        for (const std::string& line : sim::MainLogTexts()) {
            if (line == text) return true;
        }
        return false;
    }
};

TEST_F(SideEventTest, StartsAndFailuresMoveTheThreshold) {
    // At rotation index 1 the battery event is not tried, and nothing else
    // can start here: the next try comes 8 s later.
    OnlyTheBatteryEventFits();
    sideEventClock = SideEventClock{};
    sideEventClock.freeRoamMs = 50000;
    sideEventClock.startedCount = 1;
    EXPECT_FALSE(TryStartSideEvent(Pool(), Player()));
    EXPECT_EQ(sideEventClock.threshold, 58000u);
    EXPECT_EQ(sideEventClock.failures, 1u);
    EXPECT_EQ(batteryEvent.person, 0u);
    sideEventClock.startedCount = 2;
    EXPECT_FALSE(TryStartSideEvent(Pool(), Player()));
    EXPECT_EQ(sideEventClock.threshold, 58000u);  // 8 s however many failed before
    EXPECT_EQ(sideEventClock.failures, 2u);

    // At index 0, but with the player at the wheel of his car, no on-foot
    // event can start.
    sideEventClock.startedCount = 0;
    int32_t own = sim::SpawnVehicle(400, 0.0f, -5.0f, 0.0f, 3);
    sim::PutPedInVehicle(G().playerIndex, own, -1);
    EXPECT_FALSE(TryStartSideEvent(Pool(), Player()));
    EXPECT_EQ(batteryEvent.person, 0u);
    PedIn(G().playerIndex).vehicle = -1;
    G().vehicles[static_cast<size_t>(own)].driver = -1;
    PedIn(G().playerIndex).position = host::HostVec3{};

    // At index 7 (7 mod 7 = 0) it is; at the frozen tick 2000000 the next
    // event comes 55000 + HashMix32(2000000) mod 55001 = 55000 + 46771 ms on.
    sideEventClock.startedCount = 7;
    FreezeTick(2000000);
    EXPECT_TRUE(TryStartSideEvent(Pool(), Player()));
    EXPECT_EQ(batteryEvent.person, 1u);
    EXPECT_EQ(sideEventClock.threshold, 50000u + 55000u + 46771u);
    EXPECT_EQ(sideEventClock.failures, 0u);
    EXPECT_EQ(sideEventClock.startedCount, 8u);
    // A running help interaction keeps every other out, the clock untouched.
    EXPECT_FALSE(TryStartSideEvent(Pool(), Player()));
    EXPECT_EQ(sideEventClock.startedCount, 8u);
    EXPECT_EQ(sideEventClock.failures, 0u);

    // The schedule after a start by another caller: HashMix32(5) mod 55001 = 22300.
    ScheduleNextSideEvent(5);
    EXPECT_EQ(sideEventClock.threshold, 50000u + 55000u + 22300u);
    EXPECT_EQ(sideEventClock.startedCount, 9u);
}

TEST_F(SideEventTest, TheFirstEventComesAfterFortyFiveSecondsOfFreeRoam) {
    PlaceStrandedDriver();
    Pass(44000);
    EXPECT_FALSE(LogHas("BATTERY offered; identity=1"));
    EXPECT_LT(sideEventClock.freeRoamMs, 45000u);
    Pass(1500);
    EXPECT_TRUE(LogHas("BATTERY offered; identity=1"));
    EXPECT_EQ(sideEventClock.startedCount, 1u);
}

TEST_F(SideEventTest, SceneMembershipAndTheResets) {
    int32_t held = PlaceRegistered(0.0f, 6.0f);
    int32_t other = PlaceRegistered(2.0f, 6.0f);
    PedRef heldRef = RefOf(held);
    PedRef otherRef = RefOf(other);
    host::HostAddress task = host::HostNewAttendTask(15000);
    host::HostSetPedTask(host::HostPedTaskManager(sim::PedAddress(held)), task, 3);
    streetHoldList.push_back(StreetHoldEntry{1, heldRef, task, 0});
    streetHoldList.push_back(StreetHoldEntry{2, otherRef, 0, 0});
    AddPedHold(heldRef, 1);
    AddPedHold(otherRef, 2);
    EXPECT_TRUE(IsInSceneEvent(1));
    EXPECT_TRUE(IsInSceneEvent(2));
    EXPECT_FALSE(IsInSceneEvent(3));
    EXPECT_FALSE(IsInSceneEvent(0));

    // Person 2 has a meeting coming: the reset leaves its hold.
    world.appointments.push_back(Appointment{2, APPT_SCHEDULED, 3600000, 600000});
    ResetSceneEvents();
    EXPECT_TRUE(streetHoldList.empty());
    EXPECT_EQ(PedIn(held).primaryTasks[3], 0u);
    EXPECT_FALSE(IsInSceneEvent(1));
    EXPECT_EQ(pedHolds.count(held), 0u);
    EXPECT_EQ(pedHolds.count(other), 1u);

    // Every event ends: a battery event's car is put back.
    int32_t stranger = PlaceRegistered(-2.0f, 12.0f);
    (void)stranger;
    int32_t car = sim::SpawnVehicle(400, 1.0f, 12.0f, 0.0f, 3);
    ASSERT_TRUE(OfferBatteryEvent(Pool(), Player()));
    ResetAllEvents();
    EXPECT_EQ(batteryEvent.person, 0u);
    EXPECT_FALSE(G().vehicles[static_cast<size_t>(car)].engineBroken);
    EXPECT_FALSE(AnyHelpInteractionActive());
}

}  // namespace
