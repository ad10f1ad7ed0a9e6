/*
 * Checks the searches for places in the simulated world: a standing point on the ground, a
 * sidewalk point, an arrival point near a target, and a house entrance. Scenes are built from
 * ground patches, obstacles, path nodes, peds and entrances, and the tables set values just inside
 * a limit against values just outside it. The arrival tests rest on path nodes too: the two placed
 * in their setup decide which point can be found. The larger tables start a new process for each
 * case, because a scene changes the shared game state and is not undone.
 */
#include "runtime/placement.h"

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "ped_scene.h"

namespace {

class PlacementTest : public PedSceneTest {
protected:
    // Adds a rectangle of ground at height z to the base ground. Nothing here takes it away again,
    // so tables that use it need a new process for each case.
    static void Patch(float x1, float y1, float x2, float y2, float z) {
        G().groundPatches.push_back(sim::GroundPatch{x1, y1, x2, y2, z});
    }
    // Compares without a tolerance. Distances and heights near the limits are eighths of a metre,
    // such as 2.125 or 9.875, which a float holds exactly.
    static void ExpectPoint(const host::HostVec3& p, float x, float y, float z) {
        EXPECT_EQ(p.x, x) << Where(p);
        EXPECT_EQ(p.y, y) << Where(p);
        EXPECT_EQ(p.z, z) << Where(p);
    }
};

// Flat ground at z = 0 unless a case changes it.
TEST_F(PlacementTest, GroundedSpawnPointBounds) {
    struct Case {
        const char* name;
        float z;
        // Chooses between two ranges for the starting height: with ground at 0, exact accepts 0 to
        // 2 and loose accepts -3 to 4, both ends included.
        bool exact;
        std::function<void()> scene;
        bool found;
        float zAfter;  // the caller's z afterwards
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"exact, 1 m above standing height", 2.0f, true, [] {}, true, 1.0f},
        {"exact, past 1 m above", 2.125f, true, [] {}, false, 2.125f},
        {"exact, on the ground", 0.0f, true, [] {}, true, 1.0f},
        {"exact, just below the ground", -0.125f, true, [] {}, false, -0.125f},
        {"loose, 4 m above the ground", 4.0f, false, [] {}, true, 1.0f},
        {"loose, past 4 m above", 4.125f, false, [] {}, false, 4.125f},
        {"loose, 3 m below the ground", -3.0f, false, [] {}, true, 1.0f},
        {"loose, the ground above the probe", -3.125f, false, [] {}, false, -3.125f},
        {"exact, on a roof", 11.5f, true, [] { Patch(-5, -5, 5, 5, 10.0f); }, true, 11.0f},
        {"no ground", 1.0f, true, [] { G().baseGroundPresent = false; }, false, 1.0f},
        {"ground not a number", 1.0f, true, [nan] { Patch(-5, -5, 5, 5, nan); }, false, 1.0f},
        {"ground infinite", 1.0f, false, [inf] { Patch(-5, -5, 5, 5, -inf); }, false, 1.0f},
        // The height is written before the free-space test.
        {"a ped stands there", 1.5f, true, [] { Spawn(4, 0.5f, 0, 1); }, false, 1.0f},
        {"a ped stands just beyond reach", 1.5f, true, [] { Spawn(4, 0.875f, 0, 1); }, true, 1.0f},
        {"an obstacle", 1.5f, false,
         [] {
             G().obstacles.push_back(sim::Obstacle{{0, 0, 2}, 1.0f});
         },
         false, 1.0f},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::StartProcess(root_ / std::to_string(n++));
        c.scene();
        // A found point is put 1 m above the ground, so a start at 11.5 over the roof at 10
        // becomes 11. When the ground itself is refused, z must come back as it was.
        host::HostVec3 point{0, 0, c.z};
        EXPECT_EQ(FindGroundedSpawnPoint(point, 0, c.exact), c.found);
        EXPECT_EQ(point.z, c.zAfter);
    }
}

TEST_F(PlacementTest, GroundedSpawnPointIgnoresTheGivenEntity) {
    // Only 0.2 m from the point, so this ped blocks it unless it is the entity to ignore.
    const int32_t ped = Spawn(4, 0.2f, 0, 1);
    host::HostVec3 point{0, 0, 1};
    EXPECT_FALSE(FindGroundedSpawnPoint(point, 0, true));
    // The failed call may already have written the height, so the second call starts from a new
    // point.
    point = host::HostVec3{0, 0, 1};
    EXPECT_TRUE(FindGroundedSpawnPoint(point, sim::PedAddress(ped), true));
}

// Searches from (0, 0, 1) over flat ground at z = 0; a node on the ground
// stands for the point 1 m above it. Area columns meet at x = 0.
TEST_F(PlacementTest, SidewalkPointBounds) {
    struct Node {
        float x, y, z;
        // One link and no kind bits make an ordinary node that the search accepts. Among the
        // excluded kinds, link values 0, 0x21 and 0x81 are refused while 0x1F passes, and kind
        // bits 0x04 and 0x08 are refused while 0x03 passes.
        uint8_t links = 1;
        uint8_t kinds = 0;
    };
    struct Case {
        const char* name;
        std::vector<Node> nodes;
        std::function<void()> scene;
        // An exclusive limit: with 10, a node 10 m away is refused and one at 9.875 m is taken.
        // The lower limit of 3 m is inclusive.
        float radius;
        bool found;
        host::HostVec3 expected;
    };
    const Case cases[] = {
        {"exactly 3 m away", {{3, 0, 0}}, [] {}, 20, true, {3, 0, 1}},
        {"closer than 3 m", {{2.875f, 0, 0}}, [] {}, 20, false, {}},
        {"at the radius", {{10, 0, 0}}, [] {}, 10, false, {}},
        {"inside the radius", {{9.875f, 0, 0}}, [] {}, 10, true, {9.875f, 0, 1}},
        {"4 m up", {{5, 0, 4}}, [] { Patch(4, -1, 6, 1, 4); }, 20, true, {5, 0, 5}},
        {"past 4 m up", {{5, 0, 4.125f}}, [] { Patch(4, -1, 6, 1, 4.125f); }, 20, false, {}},
        {"ground 1.5 m above the node", {{5, 0, 0}}, [] { Patch(4, -1, 6, 1, 1.5f); }, 20, true, {5, 0, 2.5f}},
        {"ground past 1.5 m above", {{5, 0, 0}}, [] { Patch(4, -1, 6, 1, 1.625f); }, 20, false, {}},
        {"no ground", {{5, 0, 0}}, [] { G().baseGroundPresent = false; }, 20, false, {}},
        {"nearest wins across areas", {{6, 0, 0}, {-3.5f, 0, 0}, {4, 0, 0}}, [] {}, 20, true, {-3.5f, 0, 1}},
        {"a tie keeps the first found", {{0, 4, 0}, {4, 0, 0}}, [] {}, 20, true, {0, 4, 1}},
        {"occupied node skipped",
         {{4, 0, 0}, {5, 0, 0}},
         [] {
             // Sits on the point 1 m above the nearest node, so the search has to go on to the
             // next one instead of giving up.
             G().obstacles.push_back(sim::Obstacle{{4, 0, 1}, 0.25f});
         },
         20,
         true,
         {5, 0, 1}},
        {"excluded kinds",
         {{4, 0, 0, 0, 0},
          {4, 1, 0, 0x21, 0},
          {4, 2, 0, 0x81, 0},
          {4, 3, 0, 1, 0x04},
          {4, 4, 0, 1, 0x08},
          {6, 0, 0, 0x1F, 0x03}},
         [] {},
         20,
         true,
         {6, 0, 1}},
        {"no path store", {{4, 0, 0}}, [] { G().pathStorePresent = false; }, 20, false, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::StartProcess(root_ / std::to_string(n++));
        // The order in the table matters for the tie: both nodes lie 4 m away, and the first one
        // listed is expected.
        for (const Node& node : c.nodes) sim::AddPedPathNode(node.x, node.y, node.z, node.links, node.kinds);
        c.scene();
        // A value that no case expects, so a search that reports success without writing the point
        // cannot pass.
        host::HostVec3 out{-99, -99, -99};
        ASSERT_EQ(FindSidewalkPoint(0, 0, 1, 0, out, c.radius), c.found);
        if (c.found) ExpectPoint(out, c.expected.x, c.expected.y, c.expected.z);
    }
}

TEST_F(PlacementTest, SidewalkSkipsRoadNodesAndBrokenAreas) {
    // At 4 m the node fits by distance, so it is refused only for being a road node. The returned
    // area index is used below to damage that area.
    const int32_t area = sim::AddRoadPathNode(4, 0, 0);
    host::HostVec3 out;
    EXPECT_FALSE(FindSidewalkPoint(0, 0, 1, 0, out, 20));
    sim::AddPedPathNode(5, 0, 0);
    ASSERT_TRUE(FindSidewalkPoint(0, 0, 1, 0, out, 20));
    ExpectPoint(out, 5, 0, 1);

    // A reference into the game state, not a copy: the lambdas damage the area through it, and the
    // loop writes the saved copy back.
    sim::PathArea& broken = G().pathAreas[static_cast<size_t>(area)];
    // Each of these must make the search pass over the whole area: no node array, a count of
    // 65536, or ped nodes said to begin at index 2 in an area that was given two nodes.
    const std::function<void()> breaks[] = {
        [&] { broken.arrayMissing = true; },
        [&] { broken.reportedCount = 65536; },
        [&] { broken.firstPedNode = 2; },
    };
    for (const auto& brk : breaks) {
        const sim::PathArea saved = broken;
        brk();
        EXPECT_FALSE(FindSidewalkPoint(0, 0, 1, 0, out, 20));
        broken = saved;
    }
    // The damage has to be noticed before any node of the area is read.
    EXPECT_EQ(G().strayReads, 0u);
}

// The target stands at (0, 50, 1), the player at the origin; the camera looks
// away from the target (towards -y) unless a case turns it.
class ArrivalTest : public PlacementTest {
protected:
    void SetUp() override {
        PlacementTest::SetUp();
        G().peds[0].position = host::HostVec3{0, 0, 1};
        G().cameraPosition = host::HostVec3{0, 0, 2};
        G().cameraHeading = std::numbers::pi_v<float>;
        sim::AddPedPathNode(12, 54, 0);  // found by the first strict offset
        sim::AddPedPathNode(40, 54, 0);  // found only by the first relaxed offset
    }
    // The reference ped is the one in slot 0, which the setup uses for the player.
    static bool Arrive(bool relaxed, host::HostVec3& out) {
        return FindSafeArrivalPoint(0, 50, 1, sim::PedAddress(0), out, relaxed);
    }
    // Heading 0 faces +y, the direction of the target and of both candidate nodes.
    static void LookAlongY(float x, float y, float z) {
        G().cameraPosition = host::HostVec3{x, y, z};
        G().cameraHeading = 0.0f;
    }
};

TEST_F(ArrivalTest, StrictAndRelaxedPickTheirOwnOffsets) {
    host::HostVec3 out;
    // From the target at (0, 50) the nodes lie about 12.6 m and 40.2 m away. The strict form must
    // take the near one, and the relaxed form the far one although the near one is there too.
    ASSERT_TRUE(Arrive(false, out));
    ExpectPoint(out, 12, 54, 1);
    ASSERT_TRUE(Arrive(true, out));
    ExpectPoint(out, 40, 54, 1);
}

TEST_F(ArrivalTest, StrictFailsWhenSeenOrWithoutSightOfTheTarget) {
    struct Case {
        const char* name;
        std::function<void()> scene;
    };
    const Case cases[] = {
        {"every candidate on screen", [] { LookAlongY(0, 0, 2); }},
        {"the target walled in",
         [] {
             // The box reaches 1 m around the target on each side, so a line of sight from any
             // candidate has to cross it.
             G().sightBlockers.push_back(sim::SightBlocker{{-1, 49, 0}, {1, 51, 3}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one process, so blockers and camera are put back by hand before each
        // scene.
        G().sightBlockers.clear();
        G().cameraPosition = host::HostVec3{0, 0, 2};
        G().cameraHeading = std::numbers::pi_v<float>;
        c.scene();
        host::HostVec3 out;
        EXPECT_FALSE(Arrive(false, out));
        ASSERT_TRUE(Arrive(true, out)) << "the relaxed form asks neither";
        ExpectPoint(out, 40, 54, 1);
    }
}

TEST_F(ArrivalTest, DistanceFromTheReferencePed) {
    struct Case {
        const char* name;
        bool relaxed;
        // The distance that counts is from this ped to the candidate, not to the target. For the
        // strict candidate (12, 54), a ped at (12, 62) is exactly 8 m away and is accepted, one at
        // 7.875 m is not. The relaxed candidate (40, 54) needs 30 m in the same way.
        host::HostVec3 player;
        bool found;
    };
    const Case cases[] = {
        {"strict, 8 m away", false, {12, 62, 1}, true},
        {"strict, under 8 m", false, {12, 61.875f, 1}, false},
        {"relaxed, 30 m away", true, {40, 84, 1}, true},
        {"relaxed, under 30 m", true, {40, 83.875f, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G().peds[0].position = c.player;
        host::HostVec3 out;
        EXPECT_EQ(Arrive(c.relaxed, out), c.found);
    }
}

// The candidate (12, 54, 1) seen from 20 m back and 20 m left along +y lies
// exactly on the right screen edge: not on screen for this search.
TEST_F(ArrivalTest, RightScreenEdgeCountsAsOffScreen) {
    host::HostVec3 out;
    LookAlongY(-8, 34, 1);
    ASSERT_TRUE(Arrive(false, out));
    ExpectPoint(out, 12, 54, 1);
    // With the camera moved 0.125 m to the right, the candidate is 20 m ahead and only 19.875 m to
    // the side, which is inside the view.
    LookAlongY(-7.875f, 34, 1);
    EXPECT_FALSE(Arrive(false, out));
}

TEST_F(ArrivalTest, NoCandidateNoArrival) {
    // Both forms need a path node as candidate, so without the store even the relaxed one finds
    // nothing.
    G().pathStorePresent = false;
    host::HostVec3 out;
    EXPECT_FALSE(Arrive(false, out));
    EXPECT_FALSE(Arrive(true, out));
}

// Searches from the origin; entrances are 2 m squares centred on a point.
TEST_F(PlacementTest, HouseEntrances) {
    struct Entry {
        std::string name;
        float x, y, z;
        // Bit 0x1000 marks a house whatever the name is. Without it, as in 0x0FFF, the name has to
        // begin with BURHOUS in upper case.
        uint16_t flags;
        // Areas 1 to 18 are accepted. With a link, the area of the linked entrance decides: own
        // area 0 linked to area 3 passes, own area 3 linked to area 0 does not.
        uint8_t area;
        int linkArea = -1;  // area of a linked entrance, -1 none
    };
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        int expected;  // index in entries, -1 none
    };
    const Case cases[] = {
        {"house flag", {{"GEN_INT", 10, 0, 0, 0x1000, 5}}, 0},
        {"name continuing after BURHOUS", {{"BURHOUS1", 10, 0, 0, 0, 3}}, 0},
        {"eight characters, no terminator", {{"BURHOUSE", 10, 0, 0, 0, 3}}, 0},
        {"name short of BURHOUS", {{"BURHOU", 10, 0, 0, 0, 3}}, -1},
        {"lower-case name", {{"burhous1", 10, 0, 0, 0, 3}}, -1},
        {"neither flag nor name", {{"GEN_INT", 10, 0, 0, 0x0FFF, 3}}, -1},
        {"area 0", {{"BURHOUS1", 10, 0, 0, 0, 0}}, -1},
        {"area 19", {{"BURHOUS1", 10, 0, 0, 0, 19}}, -1},
        {"area 1", {{"BURHOUS1", 10, 0, 0, 0, 1}}, 0},
        {"area 18", {{"BURHOUS1", 10, 0, 0, 0, 18}}, 0},
        {"area from the linked entrance", {{"BURHOUS1", 10, 0, 0, 0, 0, 3}}, 0},
        {"linked entrance outdoors", {{"BURHOUS1", 10, 0, 0, 0, 3, 0}}, -1},
        {"7.875 m of height", {{"BURHOUS1", 10, 0, 7.875f, 0, 3}}, 0},
        {"8 m of height", {{"BURHOUS1", 10, 0, 8, 0, 3}}, -1},
        {"just inside 350 m", {{"BURHOUS1", 349.875f, 0, 0, 0, 3}}, 0},
        {"at 350 m", {{"BURHOUS1", 350, 0, 0, 0, 3}}, -1},
        {"nearest of three",
         {{"BURHOUS1", 30, 0, 0, 0, 3}, {"BURHOUS2", 0, -12, 0, 0, 3}, {"BURHOUS3", 15, 0, 0, 0, 3}},
         1},
        {"a tie keeps the lower slot", {{"BURHOUS1", 0, 12, 0, 0, 3}, {"BURHOUS2", 12, 0, 0, 0, 3}}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::StartProcess(root_ / std::to_string(n++));
        // Slot numbers are recorded and not taken from the table index, because linked entrances
        // use up slots of their own.
        std::vector<int32_t> slots;
        for (const Entry& e : c.entries) {
            slots.push_back(
                sim::AddEntrance(e.name, host::HostRect{e.x - 1, e.y - 1, e.x + 1, e.y + 1}, e.z, e.flags, e.area));
            if (e.linkArea >= 0) {
                // The linked entrance has z = 1000 and neither the house flag nor a house name, so
                // it cannot be the one that is found.
                const int32_t link =
                    sim::AddEntrance("INSIDE", host::HostRect{}, 1000, 0, static_cast<uint8_t>(e.linkArea));
                G().entrances[static_cast<size_t>(slots.back())].link = link;
            }
        }
        EntranceRef ref;
        host::HostVec3 centre;
        ASSERT_EQ(FindNearestHouseEntrance(0, 0, 0, ref, centre), c.expected >= 0);
        // When nothing is found there are no expected values for the reference and the centre.
        if (c.expected < 0) continue;
        const Entry& e = c.entries[static_cast<size_t>(c.expected)];
        EXPECT_EQ(ref.poolIndex, slots[static_cast<size_t>(c.expected)]);
        // The reference has to hold up in the ordinary lookup, so its generation must be that of
        // the live slot.
        EXPECT_EQ(EntranceRefAddress(ref), sim::EntranceAddress(slots[static_cast<size_t>(c.expected)]));
        EXPECT_EQ(ref.modelId, 0);
        ExpectPoint(centre, e.x, e.y, e.z);
    }
}

TEST_F(PlacementTest, HouseEntranceNeedsAUsablePoolAndLiveSlots) {
    const int32_t near = sim::AddEntrance("BURHOUS1", host::HostRect{9, -1, 11, 1}, 0, 0, 3);
    sim::AddEntrance("BURHOUS2", host::HostRect{19, -1, 21, 1}, 0, 0, 3);
    // The entrance centred on x = 10 is nearer but its slot is free now, so the one at x = 20 must
    // be returned.
    G().entrances[static_cast<size_t>(near)].used = false;
    EntranceRef ref;
    host::HostVec3 centre;
    ASSERT_TRUE(FindNearestHouseEntrance(0, 0, 0, ref, centre));
    EXPECT_EQ(centre.x, 20.0f);
    // The same two sizes that the pool reference tests refuse, one at each end of the accepted
    // range.
    for (int32_t size : {0, 10000}) {
        SCOPED_TRACE(size);
        G().entrancePoolSize = size;
        EXPECT_FALSE(FindNearestHouseEntrance(0, 0, 0, ref, centre));
    }
    // Puts the size back, so that the missing pool is the only cause of the next failure.
    G().entrancePoolSize = sim::kEntrancePoolSize;
    G().entrancePoolPresent = false;
    EXPECT_FALSE(FindNearestHouseEntrance(0, 0, 0, ref, centre));
    EXPECT_EQ(G().strayReads, 0u);
}

}  // namespace
