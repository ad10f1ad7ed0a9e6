// Whether a person is really with the player: near, beside him for a talk in
// person, brought to a point, and peace made face to face.
#include "bound_world_fixture.h"
#include "phone/phone_state.h"
#include "runtime/settings.h"
#include "society/consequences.h"
#include "world/person_queries.h"
#include "world/registry.h"
#include "society/spawning.h"
#include "world/world.h"

namespace {

// Puts the player at a known place and gives the tests persons whose records are bound to live
// peds. The tests read distances straight from the coordinates, because the player stands at the
// origin.
class PresenceQueriesTest : public BoundWorldTest {
protected:
    void SetUp() override {
        BoundWorldTest::SetUp();
        // The player at the origin facing +y, on foot, outdoors.
        sim::GameState().peds[0].position = host::HostVec3{0.0f, 0.0f, 0.0f};
        sim::GameState().peds[0].heading = 0.0f;
        sim::RunFrames(1);  // the camera takes its place behind him
    }
    // Spawns a ped and adds a record with the same model, type and position, then binds the two.
    // Returns the record's id and leaves the pool slot in slot_, which the next call overwrites,
    // so a test that wants the ped gone must remove it before binding another.
    uint32_t BoundPerson(float x, float y, float z) {
        slot_ = sim::SpawnAmbientPed(30, 4, x, y, z);
        PersonRecord& p = AddPersonRecord(world, 0);
        p.journal = 1;
        p.knowledge = 1;
        p.present = 1;
        p.model = 30;
        p.pedType = 4;
        p.position = {x, y, z};
        // The current generation goes into the reference, since the slot number alone does not
        // tell a ped from an earlier one in the same slot. EXPECT is used because ASSERT cannot
        // stand in a function that returns a value.
        EXPECT_TRUE(BindPedToIdentity(PedRef{slot_, Ped().generation, 30}, p.id));
        return p.id;
    }
    // Usable only after BoundPerson has set slot_; the initial -1 is no valid index.
    sim::Ped& Ped() { return sim::GameState().peds[static_cast<size_t>(slot_)]; }
    static host::HostAddress Player() { return sim::PedAddress(0); }
    int32_t slot_ = -1;
};

TEST_F(PresenceQueriesTest, NearThePlayerMeansThirtyUnitsInHisAreaAndAlive) {
    struct Case {
        const char* name;
        float y;
        uint8_t area;
        float health;
        bool near;
    };
    // Each refused row breaks one condition: 30.1 units is just past the inclusive limit, while
    // the other two are well within range.
    const Case cases[] = {
        {"30 units", 30.0f, 0, 100.0f, true},
        {"30.1 units", 30.1f, 0, 100.0f, false},
        {"another area", 10.0f, 2, 100.0f, false},
        {"dead", 10.0f, 0, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t id = BoundPerson(0.0f, c.y, 0.0f);
        Ped().area = c.area;
        Ped().health = c.health;
        EXPECT_EQ(IsIdentityNearPlayer(id, host::HostPedPool(), Player()), c.near);
        sim::RemovePed(slot_);
        // A bound record with present set is not enough without its ped.
        EXPECT_FALSE(IsIdentityNearPlayer(id, host::HostPedPool(), Player()));  // its ped is gone
    }
}

TEST_F(PresenceQueriesTest, BesideThePlayerMeansFiveUnitsOnScreenAndUnarmed) {
    struct Case {
        const char* name;
        float y;
        float z;
        int32_t playerWeapon;
        bool beside;
    };
    // The two height rows are both within five units in a straight line, about 4.66 and 4.72, so
    // the second is refused for its height alone.
    const Case cases[] = {
        {"4 units ahead", 4.0f, 0.0f, 0, true},
        {"5 units", 5.0f, 0.0f, 0, true},
        {"5.1 units", 5.1f, 0.0f, 0, false},
        {"2.4 units higher", 4.0f, 2.4f, 0, true},
        {"2.5 units higher", 4.0f, 2.5f, 0, false},
        {"behind the camera", -20.0f, 0.0f, 0, false},
        {"CJ with brass knuckles", 4.0f, 0.0f, 1, true},
        {"CJ with a pistol", 4.0f, 0.0f, 22, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t id = BoundPerson(0.0f, c.y, c.z);
        // Set in every case, so that no weapon carries over from the row before.
        sim::GameState().peds[0].weapons[0] = c.playerWeapon;
        PedRef out;
        EXPECT_EQ(IsIdentityBesidePlayer(Player(), id, out), c.beside);
        if (c.beside) {
            EXPECT_EQ(out.poolIndex, slot_);
        }
        sim::RemovePed(slot_);
    }
}

TEST_F(PresenceQueriesTest, AnAbsentPersonIsBroughtToAPointThePlayerIsNear) {
    struct Case {
        const char* name;
        float pointX;
        bool requested;
    };
    // With the player at the origin, the point's x is its distance from him. Sixty units are still
    // accepted.
    const Case cases[] = {{"59 units", 59.0f, true}, {"60 units", 60.0f, true}, {"61 units", 61.0f, false}};
    sim::AddStreet(60.0f, 0.0f, 0.0f, 80.0f);  // sidewalks for the arrival
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is marked present but has no ped bound to it, which is what makes a spawn
        // necessary.
        PersonRecord& p = AddPersonRecord(world, 0);
        p.present = 1;
        p.model = 30;
        p.pedType = 4;
        EnsurePersonNearPoint(host::HostPedPool(), Player(), p.id, host::HostVec3{c.pointX, 0.0f, 0.0f},
                              SPAWN_FOR_RIDE);
        EXPECT_EQ(SpawnRequestPending(), c.requested);
        // A request left pending would make the 61-unit case look as if it had asked for one.
        ClearSpawnRequest();
    }
    // A live person is not spawned a second time.
    const uint32_t live = BoundPerson(10.0f, 0.0f, 0.0f);
    // The point is only 20 units from the player, well within the limit, so it is the live ped
    // that prevents a request.
    EnsurePersonNearPoint(host::HostPedPool(), Player(), live, host::HostVec3{20.0f, 0.0f, 0.0f}, SPAWN_FOR_RIDE);
    EXPECT_FALSE(SpawnRequestPending());
}

// A contact holding a grudge of 40 since long ago, selected on the phone.
class PeaceInPersonTest : public PresenceQueriesTest {
protected:
    // Binds a person at the given distance ahead and gives the record its grudge. Ids start at 1
    // in record order, hence the index id - 1. The id is also put in phoneState.selectedId,
    // because MakePeaceInPerson takes no id of its own.
    uint32_t GrudgeHolder(float y) {
        const uint32_t id = BoundPerson(0.0f, y, 0.0f);
        PersonRecord& p = world.persons[id - 1];
        p.grudge = 40;
        p.lastStoryEvent = 1;
        p.anger = 20;
        world.clock = 10000;
        phoneState.selectedId = id;
        return id;
    }
};

TEST_F(PeaceInPersonTest, PeaceIsMadeFaceToFaceWithOrWithoutMoney) {
    struct Case {
        const char* name;
        bool pay;
        int32_t money;
        const char* notice;
        uint32_t grudge;
        int32_t moneyAfter;
    };
    // Peace without money lowers the grudge from 40 to 28, and paid peace lowers it to 15. The
    // price is 100: 150 leaves 50, exactly 100 leaves 0, and 99 is refused with both grudge and
    // money unchanged.
    const Case cases[] = {
        {"unpaid", false, 500, "ST_PEACE_PARTIAL", 28, 500},
        {"paid", true, 150, "ST_PEACE_ACCEPTED", 15, 50},
        {"paid at 100", true, 100, "ST_PEACE_ACCEPTED", 15, 0},
        {"99 dollars", true, 99, "REL_NO_CASH", 40, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t id = GrudgeHolder(4.0f);
        sim::GameState().money = c.money;
        MakePeaceInPerson(Player(), c.pay, 1);
        EXPECT_EQ(phoneState.notice, c.notice);
        EXPECT_EQ(world.persons[id - 1].grudge, c.grudge);
        EXPECT_EQ(sim::GameState().money, c.moneyAfter);
        sim::RemovePed(slot_);
    }
}

TEST_F(PeaceInPersonTest, OnlyAPersonBesideAnAvailableCJCanBeOfferedPeace) {
    struct Case {
        const char* name;
        float y;
        bool storiesOn;
        bool actingPlayer;
        const char* notice;
    };
    // Each row breaks one condition and keeps the others. Being too far away and having stories
    // off share a notice, while a different acting player gets another.
    const Case cases[] = {
        {"6 units away", 6.0f, true, true, "ST_PEACE_NEAR"},
        {"stories off", 4.0f, false, true, "ST_PEACE_NEAR"},
        {"another acting player", 4.0f, true, false, "PHONE_UNAVAILABLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t id = GrudgeHolder(c.y);
        // Both switches are set anew in each case, since the row before may have turned one off.
        freeRoamSettings.personalStories = c.storiesOn ? 1 : 0;
        sim::GameState().actingPlayerIsPlayer = c.actingPlayer;
        // Enough to pay, so a refusal cannot come from lack of cash.
        sim::GameState().money = 500;
        MakePeaceInPerson(Player(), true, 1);
        EXPECT_EQ(phoneState.notice, c.notice);
        EXPECT_EQ(world.persons[id - 1].grudge, 40u);
        EXPECT_EQ(sim::GameState().money, 500);
        sim::RemovePed(slot_);
    }
}

}  // namespace
