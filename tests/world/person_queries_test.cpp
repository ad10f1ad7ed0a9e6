// Whether a person is really with the player: near, and beside him for a
// talk in person.
#include "world/person_queries.h"

#include "bound_person_scene.h"
#include "world/world.h"

namespace {

using PresenceQueriesTest = BoundPersonTest;

TEST_F(PresenceQueriesTest, NearThePlayerMeansThirtyUnitsInHisAreaAndAlive) {
    struct Case {
        const char* name;
        float y;
        uint8_t area;
        float health;
        bool near;
    };
    // The limit itself counts as near. The last two rows stand at 10 units, so only the area or
    // the health can refuse them.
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
        // The answer depends on the live ped, so a person who was near a moment ago no longer is
        // once the ped is removed.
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
    // Five units still count, but a height difference of 2.5 does not. At 4 units ahead and 2.5 up
    // the straight distance is about 4.7, so height has a limit of its own.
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
        sim::GameState().peds[0].weapons[0] = c.playerWeapon;
        PedRef out;
        EXPECT_EQ(IsIdentityBesidePlayer(Player(), id, out), c.beside);
        // The reference is checked only on success; nothing here relies on its value after a
        // refusal.
        if (c.beside) {
            EXPECT_EQ(out.poolIndex, slot_);
        }
        sim::RemovePed(slot_);
    }
}

}  // namespace
