/*
 * Checks queries about positions, sight, seats, routes, the route blip and screen fades against a
 * simulated game whose state is set and read through G(). A test places peds or vehicles, passes
 * their simulated addresses to a query and compares the answer; some then look at what the game
 * recorded, such as the last sight query or the blips. Address 0 means no entity, and the queries
 * given it here answer with a zero position, seat -1 or no route. Tables that spawn inside a loop
 * remove their entities again, so that one row does not affect the next.
 */
#include "runtime/world_queries.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "ped_scene.h"

namespace {

class WorldQueryTest : public PedSceneTest {
protected:
    static uint32_t Now() { return static_cast<uint32_t>(sim::OsState().tick); }
    // The camera at a point, looking along +y (heading 0).
    static void CameraAt(float x, float y, float z) {
        G().cameraPosition = host::HostVec3{x, y, z};
        G().cameraHeading = 0.0f;
    }
};

// The point ahead lies 2.2 units along the facing direction (-sin heading, cos heading): a quarter
// turn takes x from 10 to 7.8. Without a matrix no direction is applied, and the point ahead is
// the position itself.
TEST_F(WorldQueryTest, PositionsComeFromTheMatrixWhenThereIsOne) {
    struct Case {
        const char* name;
        float heading;
        bool matrix;
        host::HostVec3 ahead;
    };
    const float quarter = std::numbers::pi_v<float> / 2.0f;
    const Case cases[] = {
        {"facing +y", 0.0f, true, {10.0f, 22.2f, 3.0f}},
        {"facing -x", quarter, true, {7.8f, 20.0f, 3.0f}},
        {"no matrix", quarter, false, {10.0f, 20.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t car = sim::SpawnVehicle(400, 10, 20, 3, 3);
        G().vehicles[static_cast<size_t>(car)].heading = c.heading;
        G().vehicles[static_cast<size_t>(car)].hasMatrix = c.matrix;
        const host::HostVec3 position = GetEntityPosition(sim::VehicleAddress(car));
        EXPECT_EQ(position.x, 10.0f);
        EXPECT_EQ(position.y, 20.0f);
        EXPECT_EQ(position.z, 3.0f);
        const host::HostVec3 ahead = EntityPointAhead(sim::VehicleAddress(car));
        // The offset goes through sine and cosine, so x and y are compared with a tolerance; z is
        // not touched and must match exactly.
        EXPECT_NEAR(ahead.x, c.ahead.x, 1e-4);
        EXPECT_NEAR(ahead.y, c.ahead.y, 1e-4);
        EXPECT_EQ(ahead.z, c.ahead.z);
        sim::RemoveVehicle(car);
    }
    const host::HostVec3 none = GetEntityPosition(0);
    EXPECT_EQ(none.x + none.y + none.z, 0.0f);
}

// The camera at the origin looking along +y on a 640 x 480 screen: a point
// (d, d, 0) away projects on the right edge, (0, 4, -3) on the bottom edge.
TEST_F(WorldQueryTest, VisibleOnScreenIncludesTheRightAndBottomEdges) {
    struct Case {
        const char* name;
        host::HostVec3 ped;  // the head is 1 m above
        bool visible;
    };
    // The tested point is the head, so a ped at z -1 is level with the camera. At (5.01, 5) it
    // lands at about x 640.6, just beyond 640; a ped at z -4.01 has its head at -3.01 and lands at
    // about y 480.8.
    const Case cases[] = {
        {"straight ahead", {0, 10, -1}, true},
        {"on the right edge", {5, 5, -1}, true},
        {"just past the right edge", {5.01f, 5, -1}, false},
        {"on the left edge", {-5, 5, -1}, true},
        {"on the bottom edge", {0, 4, -4}, true},
        {"just below the bottom edge", {0, 4, -4.01f}, false},
        {"behind the camera", {0, -10, -1}, false},
    };
    CameraAt(0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t ped = Spawn(4, c.ped.x, c.ped.y, c.ped.z);
        EXPECT_EQ(IsPedVisibleOnScreen(sim::PedAddress(ped)), c.visible);
        sim::RemovePed(ped);
    }
}

// Being inside the screen is not enough: a sight line from the camera to the head must also be
// clear. The first call, without a blocker, shows that the box between them is what changes the
// answer.
TEST_F(WorldQueryTest, VisibilityNeedsAClearLineFromTheCamera) {
    CameraAt(0, 0, 0);
    const int32_t ped = Spawn(4, 0, 10, -1);
    ASSERT_TRUE(IsPedVisibleOnScreen(sim::PedAddress(ped)));
    EXPECT_TRUE(G().lastSightQuery.secondFlag);
    EXPECT_EQ(G().lastSightQuery.to.z, 0.0f);
    G().sightBlockers.push_back(sim::SightBlocker{{-1, 4, -1}, {1, 5, 1}});
    EXPECT_FALSE(IsPedVisibleOnScreen(sim::PedAddress(ped)));
}

// Both ends are raised by 1, so the line runs at height 1 over the wall that ends at 0.5. The
// second wall reaches 3 and cuts it. This query passes the second flag as false, where the camera
// check passes true.
TEST_F(WorldQueryTest, LineOfSightToAPointRunsOneMetreUp) {
    const int32_t ped = Spawn(4, 0, 0, 0);
    // A low wall: it hides the feet, not the heads.
    G().sightBlockers.push_back(sim::SightBlocker{{-5, 4, 0}, {5, 5, 0.5f}});
    EXPECT_TRUE(HasLineOfSightToPoint(sim::PedAddress(ped), host::HostVec3{0, 10, 0}));
    EXPECT_EQ(G().lastSightQuery.from.z, 1.0f);
    EXPECT_EQ(G().lastSightQuery.to.z, 1.0f);
    EXPECT_FALSE(G().lastSightQuery.secondFlag);
    G().sightBlockers.push_back(sim::SightBlocker{{-5, 4, 0}, {5, 5, 3}});
    EXPECT_FALSE(HasLineOfSightToPoint(sim::PedAddress(ped), host::HostVec3{0, 10, 0}));
}

// Gives the lowest free seat index, or -1 if there is none. No more than eight seats are looked
// at: with a count of 12 and seats 0 to 7 taken, the answer is -1 and not 8.
TEST_F(WorldQueryTest, FirstFreePassengerSeat) {
    struct Case {
        const char* name;
        uint8_t seats;
        std::vector<int32_t> taken;
        int32_t expected;
    };
    const Case cases[] = {
        {"empty car", 3, {}, 0},
        {"front seat taken", 3, {0}, 1},
        {"gap in the middle", 3, {0, 2}, 1},
        {"full car", 3, {0, 1, 2}, -1},
        {"no passenger seats", 0, {}, -1},
        {"seat count past eight, eight taken", 12, {0, 1, 2, 3, 4, 5, 6, 7}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t car = sim::SpawnVehicle(400, 0, 0, 0, c.seats);
        std::vector<int32_t> riders;
        for (int32_t seat : c.taken) {
            riders.push_back(Spawn());
            sim::PutPedInVehicle(riders.back(), car, seat);
        }
        EXPECT_EQ(FirstFreePassengerSeat(sim::VehicleAddress(car)), c.expected);
        // The riders are removed before the car they sit in.
        for (int32_t rider : riders) sim::RemovePed(rider);
        sim::RemoveVehicle(car);
    }
    EXPECT_EQ(FirstFreePassengerSeat(0), -1);
}

// Seat -1 is the driver's and seat 0 the first passenger's; ped 0 is the player. A result of 0
// means no vehicle.
TEST_F(WorldQueryTest, PlayerVehicleOnlyWhenThePedDrivesAnOrdinaryCar) {
    const int32_t car = sim::SpawnVehicle(400, 0, 0, 0, 3);
    const host::HostAddress player = sim::PedAddress(0);
    EXPECT_EQ(PlayerVehicleIfDriver(player), 0u) << "on foot";
    sim::PutPedInVehicle(0, car, 0);
    EXPECT_EQ(PlayerVehicleIfDriver(player), 0u) << "a passenger";
    sim::PutPedInVehicle(0, car, -1);
    EXPECT_EQ(PlayerVehicleIfDriver(player), sim::VehicleAddress(car));
    EXPECT_EQ(PlayerVehicleIfDriver(sim::PedAddress(Spawn())), 0u) << "another ped";
    // The player is still at the wheel here, so only the changed class can turn the answer to 0.
    G().vehicles[static_cast<size_t>(car)].vehicleClass = 9;
    EXPECT_EQ(PlayerVehicleIfDriver(player), 0u) << "not an ordinary car";
}

// A finite number from the game means that a route exists. NaN needs its own case because ordinary
// comparisons with it are false, so a plain limit check could let it through.
TEST_F(WorldQueryTest, RouteNeedsAFiniteAnswer) {
    const int32_t car = sim::SpawnVehicle(400, 0, 0, 0, 3);
    const host::HostVec3 home{100, 0, 0};
    EXPECT_TRUE(HasRouteTo(sim::VehicleAddress(car), home));
    G().routesFound = false;
    EXPECT_FALSE(HasRouteTo(sim::VehicleAddress(car), home));
    G().noRouteAnswer = std::nanf("");
    EXPECT_FALSE(HasRouteTo(sim::VehicleAddress(car), home));
    // Routes are found again, so the refusal below comes from the missing vehicle alone.
    G().routesFound = true;
    EXPECT_FALSE(HasRouteTo(0, home));
}

// At most one route blip exists. Placing another removes the old one, stores the new handle and
// restarts the 180000 ms (three minute) deadline from the current tick; a handle of -1 means that
// there is none.
TEST_F(WorldQueryTest, OneRouteBlipReplacedAndRestarted) {
    PlaceRouteBlip(host::HostVec3{1, 2, 3});
    const int32_t first = routeBlip.handle;
    ASSERT_NE(first, -1);
    EXPECT_EQ(routeBlip.removeTick, Now() + 180000);
    sim::AdvanceTicks(5000);
    PlaceRouteBlip(host::HostVec3{4, 5, 6});
    ASSERT_EQ(G().blips.size(), 1u);
    const sim::Blip& blip = G().blips.begin()->second;
    EXPECT_EQ(G().blips.begin()->first, routeBlip.handle);
    EXPECT_NE(routeBlip.handle, first);
    EXPECT_EQ(blip.point.x, 4.0f);
    EXPECT_EQ(blip.display, 2);
    EXPECT_EQ(blip.sprite, 37);
    EXPECT_EQ(routeBlip.removeTick, Now() + 180000);

    // The game makes no blip: the old one is gone, the deadline set all the same.
    G().refuseBlips = true;
    // Moves the clock so that the new deadline differs from the old one; otherwise the check below
    // could not tell that it was set again.
    sim::AdvanceTicks(10);
    PlaceRouteBlip(host::HostVec3{7, 8, 9});
    EXPECT_TRUE(G().blips.empty());
    EXPECT_EQ(routeBlip.handle, -1);
    EXPECT_EQ(routeBlip.removeTick, Now() + 180000);

    G().refuseBlips = false;
    PlaceRouteBlip(host::HostVec3{7, 8, 9});
    RemoveRouteBlip();
    EXPECT_TRUE(G().blips.empty());
    EXPECT_EQ(routeBlip.handle, -1);
}

TEST_F(WorldQueryTest, FadeOutAndIn) {
    FadeScreen(true);
    FadeScreen(false);
    ASSERT_EQ(G().fades.size(), 2u);
    EXPECT_EQ(G().fades[0].seconds, 0.7f);
    EXPECT_EQ(G().fades[0].direction, 0);
    EXPECT_EQ(G().fades[1].seconds, 0.7f);
    EXPECT_EQ(G().fades[1].direction, 1);
}

}  // namespace
