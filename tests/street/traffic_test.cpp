#include "street/traffic.h"

#include <array>
#include <string>

#include "street_scene.h"
#include "runtime/settings.h"
#include "runtime/voice_clips.h"
#include "phone/phone_state.h"
#include "street/gang_standoffs.h"

namespace {

// CJ drives a car at the origin up +y; pedestrians stand around its path.
// Speeds are game units per frame step (x 50 = m/s), chosen exact in binary.
class TrafficTest : public StreetScene {
protected:
    // Known pedestrians at the points, then CJ in the car.
    void Drive(float unitsPerStep, std::initializer_list<host::HostVec3> at) {
        for (const host::HostVec3& p : at) slots_.push_back(Place(p.x, p.y, kCivilian, p.z));
        Register();
        car_ = sim::SpawnVehicle(400, 0, 0, 0, 3);
        sim::PutPedInVehicle(0, car_, -1);
        G().vehicles[static_cast<size_t>(car_)].moveSpeed = host::HostVec3{0, unitsPerStep, 0};
    }
    static void UpdateAt(uint64_t now) {
        sim::OsState().tick = now;
        UpdateTrafficReactions(Pool(), Player());
    }
    static bool Dodging(int32_t slot) {
        const sim::Task* task = sim::TaskAt(PedIn(slot).primaryTasks[3]);
        return task != nullptr && task->kind == sim::TaskKind::Flee;
    }

    std::vector<int32_t> slots_;
    int32_t car_ = -1;
};

// The gates: speed from 6 m/s (6 x 6 = 36 exactly at 0.12 units a step),
// within 15 m and 2 m of height, passed within 0.85 s, closer than 2.3 m to
// the path (2.3 x 2.3 is 5.29 in single precision, which does not count).
TEST_F(TrafficTest, DistanceLateralAndSpeedGates) {
    struct Case {
        const char* what;
        float speed;
        host::HostVec3 at;
        bool reacts;
    };
    const Case cases[] = {
        {"10 m ahead at 25 m/s: 0.4 s", 0.5f, {0, 10, 0}, true},
        {"behind", 0.5f, {0, -5, 0}, false},
        {"0.85 s at 12.5 m/s", 0.25f, {0, 10.625f, 0}, true},
        {"0.86 s", 0.25f, {0, 10.75f, 0}, false},
        {"exactly 6 m/s", 0.12f, {0, 3, 0}, true},
        {"below 6 m/s", 0.1199f, {0, 3, 0}, false},
        {"2.25 m beside the path", 0.5f, {2.25f, 10, 0}, true},
        {"2.3 m beside the path", 0.5f, {2.3f, 10, 0}, false},
        {"15 m ahead", 0.5f, {0, 15, 0}, true},
        {"15.5 m ahead", 0.5f, {0, 15.5f, 0}, false},
        {"2 m higher", 0.5f, {0, 10, 2.0f}, true},
        {"2.5 m higher", 0.5f, {0, 10, 2.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        slots_.clear();
        Drive(c.speed, {c.at});
        UpdateAt(3000000);
        EXPECT_EQ(Dodging(slots_[0]), c.reacts);
        EXPECT_EQ(trafficReactions.cooldowns.count(IdOf(slots_[0])), c.reacts ? 1u : 0u);
    }
}

TEST_F(TrafficTest, TheDodgeIsTheGamesFleeFromCjWithALine) {
    Drive(0.5f, {{0, 10, 0}});
    UpdateAt(3000000);
    const sim::Task* task = sim::TaskAt(PedIn(slots_[0]).primaryTasks[3]);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->target, Player());
    EXPECT_EQ(task->argument, 3500);
    EXPECT_EQ(task->extras, (std::array<float, 4>{1, 12.0f, 500, 1.0f}));
    // Identity 1 at 3000 s: HashMix32(3001) & 3 = 1.
    EXPECT_EQ(subtitle.text, "WORLD_TRAFFIC_1");
    EXPECT_EQ(interactionCooldownTick, 3004500u);
    EXPECT_EQ(trafficReactions.nextLineTick, 3020000u);
}

TEST_F(TrafficTest, UnboundPedestriansAndGangMembersNeverReact) {
    car_ = sim::SpawnVehicle(400, 0, 0, 0, 3);
    sim::PutPedInVehicle(0, car_, -1);
    G().vehicles[static_cast<size_t>(car_)].moveSpeed = host::HostVec3{0, 0.5f, 0};
    int32_t stranger = Place(0, 10);  // never registered
    UpdateAt(3000000);
    EXPECT_FALSE(Dodging(stranger));
    int32_t gang = Place(0.5f, 11, 7);
    Register();
    ASSERT_NE(IdOf(gang), 0u);
    sim::RemovePed(stranger);
    UpdateAt(3001000);
    EXPECT_FALSE(Dodging(gang));
}

// Only the first in pool order reacts; the other can react 3 s later at the
// earliest, without a line (20 s between lines); the same person again only
// after 90 s.
TEST_F(TrafficTest, CooldownsBetweenReactionsPersonsAndLines) {
    Drive(0.5f, {{0, 10, 0}, {0, 12, 0}});
    const int32_t a = slots_[0];
    const int32_t b = slots_[1];
    UpdateAt(3000000);
    EXPECT_TRUE(Dodging(a));
    EXPECT_FALSE(Dodging(b));
    EXPECT_EQ(subtitle.text, "WORLD_TRAFFIC_1");
    UpdateAt(3002999);  // passes every 250 ms: the next one at 3003249
    EXPECT_FALSE(Dodging(b));
    UpdateAt(3003249);
    EXPECT_TRUE(Dodging(b));
    EXPECT_EQ(subtitle.text, "WORLD_TRAFFIC_1");                  // no line of b's
    EXPECT_EQ(interactionCooldownTick, 3004500u);                 // from a's line
    for (int32_t slot : {a, b}) PedIn(slot).primaryTasks[3] = 0;  // the dodges are over
    UpdateAt(3089999);
    EXPECT_FALSE(Dodging(a));
    EXPECT_FALSE(Dodging(b));
    UpdateAt(3090249);
    EXPECT_TRUE(Dodging(a));
    // HashMix32(1 + 3090) & 3 = 1.
    EXPECT_EQ(subtitle.text, "WORLD_TRAFFIC_1");
    EXPECT_EQ(subtitle.endTick, 3095749u);
}

TEST_F(TrafficTest, APersonStillJumpsAsideWhileAnotherLineRuns) {
    Drive(0.5f, {{0, 10, 0}});
    interactionCooldownTick = 3000100;
    UpdateAt(3000000);
    EXPECT_TRUE(Dodging(slots_[0]));
    EXPECT_EQ(subtitle.text, "");
    EXPECT_EQ(trafficReactions.nextLineTick, 0u);
}

// With 128 cooldowns none of which is 90 s old, the oldest entry makes room,
// whatever its identity.
TEST_F(TrafficTest, AFullCooldownListDropsItsOldestEntry) {
    for (uint32_t id = 1000; id < 1128; ++id) trafficReactions.cooldowns[id] = id == 1127 ? 2920000 : 2990000;
    Drive(0.5f, {{0, 10, 0}});
    UpdateAt(3000000);
    EXPECT_EQ(trafficReactions.cooldowns.size(), 128u);
    EXPECT_EQ(trafficReactions.cooldowns.count(1127), 0u);
    EXPECT_EQ(trafficReactions.cooldowns.count(1000), 1u);
    EXPECT_EQ(trafficReactions.cooldowns.at(IdOf(slots_[0])), 3000000u);
}

TEST_F(TrafficTest, NothingReactsWhileSomethingElseHasTheStreet) {
    struct Case {
        const char* what;
        void (*set)();
    };
    const Case cases[] = {
        {"setting off", [] { freeRoamSettings.streetAwareness = 0; }},
        {"phone open", [] { phoneOpen = 1; }},
        {"focus", [] { focusActive = 1; }},
        {"indoors", [] { sim::GameState().peds[0].area = 1; }},
        {"standoff",
         [] {
             gangStandoff.members.push_back(PedRef{5, 1, 7});
         }},
        {"game conversation", [] { sim::GameState().conversationActive = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        slots_.clear();
        Drive(0.5f, {{0, 10, 0}});
        c.set();
        UpdateAt(3000000);
        EXPECT_FALSE(Dodging(slots_[0]));
        gangStandoff = GangStandoff{};
        phoneOpen = 0;
        focusActive = 0;
    }
}

// Through the running tick: CJ drives at 25 m/s at a pedestrian 10 m ahead,
// who jumps aside and says a line.
TEST_F(TrafficTest, ThePedestrianJumpsAsideInTheRunningGame) {
    Drive(0.5f, {{0, 10, 0}});
    sim::RunFrames(20);
    EXPECT_TRUE(Dodging(slots_[0]));
    EXPECT_EQ(subtitle.text.rfind("WORLD_TRAFFIC_", 0), 0u);
}

}  // namespace
