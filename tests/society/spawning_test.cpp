// Known persons spawned back near the player through the running tick.
#include "society/spawning.h"

#include "bound_person_scene.h"
#include "bound_world_fixture.h"
#include "runtime/status_banner.h"
#include "world/registry.h"
#include "world/world.h"
#include "phone/phone_state.h"
#include "plugin/startup.h"

namespace {

// Brings persons whose ped is gone back into the simulated street and follows each stage: a
// request is accepted or ignored, its model loads over some frames, and the tick then spawns and
// binds the ped or drops the request. Only one request can be pending, and its model is released
// whether the spawn works, fails or times out. Tests count frames of 16 ms to land on either side
// of a limit. Cases that need a clean state start a new process in a folder of their own, where
// the first person added is identity 1 again.
constexpr int16_t kModel = 20;

class SpawningTest : public BoundWorldTest {
protected:
    void SetUp() override {
        BoundWorldTest::SetUp();
        // With the player at the origin, coordinates read directly as distances: Target() is 50 m
        // away.
        sim::GameState().peds[0].position = host::HostVec3{0.0f, 0.0f, 0.0f};
    }
    // A known person whose ped left the world, last seen 50 m east.
    static uint32_t AbsentPerson(float health = 80.0f) {
        // No ped is created or bound here, so model, heading and health of the later ped can come
        // only from this record.
        PersonRecord& p = AddPersonRecord(world, 0);
        p.present = 1;
        p.model = kModel;
        p.pedType = 4;
        p.position = {50.0f, 0.0f, 0.0f};
        p.heading = 1.5f;
        p.health = health;
        return p.id;
    }
    static host::HostVec3 Target() { return host::HostVec3{50.0f, 0.0f, 0.0f}; }
    // An appointment of the person, due in an hour at a place far away: a
    // meeting that wants the person but does nothing near the player yet.
    static void MeetLater(uint32_t id) {
        Appointment a;
        a.personId = id;
        a.state = APPT_SCHEDULED;
        a.msUntilStart = 3600000;
        a.graceMs = 600000;
        a.x = 2000.0f;
        a.y = 2000.0f;
        world.appointments.push_back(a);
    }
    // The slot of the ped bound to the identity, -1 none.
    static int32_t BoundSlot(uint32_t id) { return BoundSlotOf(id); }
};

TEST_F(SpawningTest, APendingRequestWaitsForTheModelThenSpawnsTheBoundPerson) {
    sim::GameState().modelLoadMs = 3000;
    uint32_t id = AbsentPerson(80.0f);
    RequestPersonSpawn(id, Target(), false, SPAWN_NATURAL);
    ASSERT_TRUE(SpawnRequestPending());
    // The model is asked for within the request itself, before any frame has run.
    EXPECT_EQ(sim::GameState().modelRequests, std::vector<int32_t>{kModel});
    sim::RunFrames(187);  // 2992 ms: the model is still loading
    EXPECT_TRUE(SpawnRequestPending());
    EXPECT_EQ(BoundSlot(id), -1);
    sim::RunFrames(1);  // 3008 ms
    EXPECT_FALSE(SpawnRequestPending());
    int32_t slot = BoundSlot(id);
    ASSERT_GE(slot, 0);
    const sim::Ped& ped = sim::GameState().peds[static_cast<size_t>(slot)];
    EXPECT_EQ(ped.model, kModel);
    EXPECT_FLOAT_EQ(ped.health, 80.0f);
    EXPECT_FLOAT_EQ(ped.heading, 1.5f);
    EXPECT_FLOAT_EQ(ped.position.x, 50.0f);
    EXPECT_FLOAT_EQ(ped.position.z, 1.0f);  // one metre above the ground
    EXPECT_TRUE(LogHas("RESTORED identity=1 model=20 natural"));
    EXPECT_EQ(restoredSet.count(id), 1u);
    EXPECT_EQ(sim::GameState().modelReleases, std::vector<int32_t>{kModel});  // no longer needed
    EXPECT_EQ(pluginDisabled, 0);
}

TEST_F(SpawningTest, TheModelMayTakeTenSecondsAndNoLonger) {
    struct Case {
        uint32_t loadMs;
        bool spawned;
    };
    for (Case c : {Case{10000, true}, Case{10001, false}}) {
        SCOPED_TRACE(c.loadMs);
        // A fresh process per case keeps the first case's RESTORED line and model release from
        // being counted in the second.
        sim::StartProcess(root_ / std::to_string(c.loadMs));
        sim::StartStockPlugin();
        sim::RunFrames(1);
        sim::GameState().modelLoadMs = c.loadMs;
        uint32_t id = AbsentPerson();
        RequestPersonSpawn(id, Target(), false, SPAWN_NATURAL);
        sim::RunFrames(625);  // exactly 10000 ms
        // One more frame makes 10016 ms. By then a model that takes 10001 ms has loaded too, but
        // the ten seconds are over and the request is dropped instead of served.
        sim::RunFrames(1);
        EXPECT_FALSE(SpawnRequestPending());
        EXPECT_EQ(BoundSlot(id) >= 0, c.spawned);
        EXPECT_EQ(LogHas("RESTORED identity=1 model=20 natural"), c.spawned);
        EXPECT_EQ(sim::GameState().modelReleases, std::vector<int32_t>{kModel});
    }
}

TEST_F(SpawningTest, RequestsThatAreIgnored) {
    uint32_t first = AbsentPerson();
    uint32_t second = AbsentPerson();
    uint32_t dead = AbsentPerson();
    uint32_t inside = AbsentPerson();
    uint32_t unseen = AbsentPerson();
    world.persons[dead - 1].alive = 0;
    world.persons[inside - 1].area = 2;
    world.persons[unseen - 1].present = 0;
    // Five records exist, so 0 and 99 name nobody. The reason used is a forced one, which shows
    // that force does not get a dead, indoor or never present person past these checks.
    for (uint32_t id : {dead, inside, unseen, 0u, 99u}) {
        SCOPED_TRACE(id);
        RequestPersonSpawn(id, Target(), false, SPAWN_FOR_MEETING);
        EXPECT_FALSE(SpawnRequestPending());
    }
    sim::GameState().modelLoadMs = 5000;
    RequestPersonSpawn(first, Target(), false, SPAWN_NATURAL);
    RequestPersonSpawn(second, Target(), false, SPAWN_FOR_MEETING);  // forced, but one is pending
    // 320 frames are 5120 ms, past the 5000 ms load. The second request was not queued: its person
    // is still absent after the first has been served.
    sim::RunFrames(320);
    EXPECT_TRUE(LogHas("RESTORED identity=1 model=20 natural"));
    EXPECT_EQ(BoundSlot(second), -1);
}

TEST_F(SpawningTest, AForcedRequestPassesTheCooldownAndTheRestoreLimit) {
    uint32_t id = AbsentPerson();
    // The entry holds a tick 300000 ms ahead of now, and a natural request made before that tick
    // is turned down.
    spawnCooldowns[id] = host::OsTickCount() + 300000;  // restored five minutes ago
    RequestPersonSpawn(id, Target(), false, SPAWN_NATURAL);
    EXPECT_FALSE(SpawnRequestPending());
    // Eight entries fill the restore limit, as the table in HasSpawnRoomAtItsEdges shows. Their
    // ids match no record, so person 1 is not among them.
    for (uint32_t other = 1000; other < 1008; ++other) restoredSet.insert(other);
    MeetLater(id);
    RequestPersonSpawn(id, Target(), false, SPAWN_FOR_MEETING);
    ASSERT_TRUE(SpawnRequestPending());
    sim::RunFrames(1);
    // The last word of the log line follows the manual flag, false here, and not the spawn reason:
    // a request made for a meeting is logged as natural too.
    EXPECT_TRUE(LogHas("RESTORED identity=1 model=20 natural"));
    EXPECT_EQ(restoredSet.count(id), 0u);  // held for its feature instead
    EXPECT_GE(BoundSlot(id), 0);
}

TEST_F(SpawningTest, HasSpawnRoomAtItsEdges) {
    struct Case {
        int ambient;  // peds besides the player
        size_t restored;
        bool forced;
        bool room;
    };
    // 140 slots, the player in one: 139 free less the ambient peds.
    const Case cases[] = {
        {123, 0, false, true}, {124, 0, false, false}, {124, 0, true, false},
        {0, 7, false, true},   {0, 8, false, false},   {0, 8, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        sim::StartProcess(root_ / std::to_string(n++));
        for (int i = 0; i < c.ambient; ++i) sim::SpawnAmbientPed(7, 4, 500.0f + i, 500.0f, 0.0f);
        // The ids are all different, so the size of the set equals the count the row asks for.
        for (size_t i = 0; i < c.restored; ++i) restoredSet.insert(static_cast<uint32_t>(100 + i));
        EXPECT_EQ(HasSpawnRoom(host::HostPedPool(), c.forced), c.room);
    }
}

TEST_F(SpawningTest, StoredHealthIsBroughtIntoTheGamesRange) {
    for (float health : {0.5f, 20000.0f}) {
        SCOPED_TRACE(health);
        // The cast gives the folder names 0 and 20000, which stay distinct.
        sim::StartProcess(root_ / std::to_string(static_cast<int>(health)));
        sim::StartStockPlugin();
        sim::RunFrames(1);
        uint32_t id = AbsentPerson(health);
        RequestPersonSpawn(id, Target(), false, SPAWN_NATURAL);
        sim::RunFrames(1);
        int32_t slot = BoundSlot(id);
        ASSERT_GE(slot, 0);
        // 0.5 is raised to 1 and 20000 is cut to 10000.
        EXPECT_FLOAT_EQ(sim::GameState().peds[static_cast<size_t>(slot)].health, health < 1.0f ? 1.0f : 10000.0f);
    }
}

TEST_F(SpawningTest, EnteringAnInteriorDropsTheRequest) {
    sim::GameState().modelLoadMs = 2000;
    uint32_t id = AbsentPerson();
    RequestPersonSpawn(id, Target(), false, SPAWN_NATURAL);
    sim::RunFrames(10);
    sim::GameState().peds[0].area = 3;
    sim::RunFrames(1);
    EXPECT_FALSE(SpawnRequestPending());
    sim::GameState().peds[0].area = 0;
    // 200 frames are 3200 ms, well past the 2000 ms load, so a request that had merely been paused
    // indoors would have spawned the person by now.
    sim::RunFrames(200);
    EXPECT_EQ(BoundSlot(id), -1);
    EXPECT_FALSE(LogHas("RESTORED identity=1 model=20 natural"));
}

TEST_F(SpawningTest, AFailedSpawnDropsTheRequestAndPlayGoesOn) {
    struct Case {
        const char* name;
        bool invalidResult;  // else the game makes no ped
    };
    int n = 0;
    for (Case c : {Case{"not a ped of the pool", true}, Case{"no ped", false}}) {
        SCOPED_TRACE(c.name);
        sim::StartProcess(root_ / std::to_string(n++));
        sim::StartStockPlugin();
        sim::RunFrames(1);
        uint32_t id = AbsentPerson();
        if (c.invalidResult) {
            // An address five bytes past the start of the ped objects matches no slot of the pool.
            // This result is logged, while a game that makes no ped at all leaves no such line.
            sim::GameState().spawnResultOverride = sim::kPedObjectsBase + 5;  // between two objects
        } else {
            sim::GameState().spawnFails = true;
        }
        RequestPersonSpawn(id, Target(), false, SPAWN_NATURAL);
        sim::RunFrames(1);
        EXPECT_EQ(LogHas("Spawn returned invalid pool actor"), c.invalidResult);
        EXPECT_FALSE(SpawnRequestPending());
        EXPECT_EQ(BoundSlot(id), -1);
        // A failed spawn must not use up one of the eight places under the restore limit.
        EXPECT_EQ(restoredSet.count(id), 0u);
        EXPECT_EQ(sim::GameState().modelReleases, std::vector<int32_t>{kModel});
        sim::RunFrames(5);
        EXPECT_EQ(pluginDisabled, 0);  // the tick goes on
        EXPECT_FALSE(LogHas("RESTORED identity=1 model=20 natural"));
    }
}

TEST_F(SpawningTest, AManualRequestBringsTheReunionAndOpensThePhone) {
    sim::GameState().modelLoadMs = 1000;
    uint32_t id = AbsentPerson();
    RequestPersonSpawn(id, Target(), true, SPAWN_NATURAL);
    EXPECT_EQ(statusMessage, "Kisi yukleniyor...");
    // 63 frames are 1008 ms, the first frame count past the 1000 ms load.
    sim::RunFrames(63);
    EXPECT_TRUE(LogHas("RESTORED identity=1 model=20 manual"));
    EXPECT_EQ(reunionIdentity, id);
    EXPECT_EQ(phoneOpen, 1);
    EXPECT_EQ(statusMessage, "Bulusma hazir.");
}

// An absent person brought to a point near CJ.
using EnsureNearPointTest = BoundPersonTest;

TEST_F(EnsureNearPointTest, AnAbsentPersonIsBroughtToAPointThePlayerIsNear) {
    struct Case {
        const char* name;
        float pointX;
        bool requested;
    };
    const Case cases[] = {{"59 units", 59.0f, true}, {"60 units", 60.0f, true}, {"61 units", 61.0f, false}};
    sim::AddStreet(60.0f, 0.0f, 0.0f, 80.0f);  // sidewalks for the arrival
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PersonRecord& p = AddPersonRecord(world, 0);
        p.present = 1;
        p.model = 30;
        p.pedType = 4;
        // The distance from the player to the point decides, and 60 itself still counts as near.
        // The record has no position set here.
        EnsurePersonNearPoint(host::HostPedPool(), Player(), p.id, host::HostVec3{c.pointX, 0.0f, 0.0f},
                              SPAWN_FOR_RIDE);
        EXPECT_EQ(SpawnRequestPending(), c.requested);
        // A request left pending would block the next row's and would make the 61 unit row look
        // accepted.
        ClearSpawnRequest();
    }
    // A live person is not spawned a second time.
    const uint32_t live = BoundPerson(10.0f, 0.0f, 0.0f);
    // The point is only 20 units out, within the 60 unit reach, so it is the bound ped and not the
    // distance that prevents a request.
    EnsurePersonNearPoint(host::HostPedPool(), Player(), live, host::HostVec3{20.0f, 0.0f, 0.0f}, SPAWN_FOR_RIDE);
    EXPECT_FALSE(SpawnRequestPending());
}

}  // namespace
