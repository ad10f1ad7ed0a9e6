/*
 * Checks the questions asked about a ped before it is used: whether it is free, idle, eligible on
 * the street, armed or of a hostile type. Most tests spawn a ped in the simulated game, change its
 * fields or the game's state, and pass its address to the predicates. Table cases remove their ped
 * before the next one. Conversation state and the relation table belong to the game, not to a ped,
 * so they outlast a case unless reset.
 */
#include "runtime/ped_predicates.h"

#include <functional>

#include "ped_scene.h"

namespace {

class PedPredicateTest : public PedSceneTest {};

// Needs no scene, as the answer depends on the number alone. -1 is what PrimaryTaskType gives for
// an empty slot, so an empty slot counts as replaceable.
TEST(ReplaceableTaskType, OnlyTheListedTypes) {
    for (int32_t type : {-1, 203, 257, 274, 912, 1201, 1203, 1204, 1207, 1209, 1210, 1212, 1213, 1218}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(IsReplaceableTaskType(type));
    }
    // Includes the gaps between listed numbers, such as 1202 and 1208, so a plain range check
    // would fail.
    for (int32_t type : {0, 202, 1200, 1202, 1205, 1206, 1208, 1211, 1214, 1215, 1216, 1217, 1219}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(IsReplaceableTaskType(type));
    }
}

TEST_F(PedPredicateTest, UnavailableAndIdle) {
    struct Case {
        const char* name;
        int32_t type;
        std::function<void(int32_t ped)> setup;
        bool unavailable;
        bool idle;
    };
    // Unavailable and idle are not opposites: task 1202 in slot 3 leaves a ped available but not
    // idle. The slot matters as well as the type, since 1201 is replaceable yet makes the ped
    // unavailable in slot 0 or 2. The partner counts only while a conversation is active, but a
    // player type is then unavailable even when it is not the partner.
    const Case cases[] = {
        {"plain civilian", 4, [](int32_t) {}, false, true},
        {"host-reserved civilian", 4, [](int32_t p) { PedIn(p).hostReserved = true; }, true, false},
        // The game's own test counts only for ped types above 3.
        {"reserved flag on a player type", 1, [](int32_t p) { PedIn(p).hostReserved = true; }, false, true},
        {"conversation partner", 4,
         [](int32_t p) {
             G().conversationActive = true;
             G().conversationPartner = p;
         },
         true, false},
        {"player type while a conversation runs", 0, [](int32_t) { G().conversationActive = true; }, true, false},
        {"bystander while a conversation runs", 4, [](int32_t) { G().conversationActive = true; }, false, true},
        {"partner of a finished conversation", 4, [](int32_t p) { G().conversationPartner = p; }, false, true},
        {"no task manager", 4, [](int32_t p) { PedIn(p).hasIntelligence = false; }, true, false},
        {"game task in slot 0", 4, [](int32_t p) { sim::GiveGameTask(p, 0, 1201); }, true, false},
        {"game task in slot 2", 4, [](int32_t p) { sim::GiveGameTask(p, 2, 1201); }, true, false},
        {"replaceable task in slot 3", 4, [](int32_t p) { sim::GiveGameTask(p, 3, 1203); }, false, true},
        {"other task in slot 3", 4, [](int32_t p) { sim::GiveGameTask(p, 3, 1202); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t ped = Spawn(c.type);
        c.setup(ped);
        EXPECT_EQ(IsPedUnavailable(sim::PedAddress(ped)), c.unavailable);
        EXPECT_EQ(IsPedIdle(sim::PedAddress(ped)), c.idle);
        sim::RemovePed(ped);
        // These belong to the game and survive RemovePed. Left set, they would make a later player
        // type or a ped with the same handle unavailable.
        G().conversationActive = false;
        G().conversationPartner = -1;
    }
}

TEST_F(PedPredicateTest, PrimaryTaskInSlotThree) {
    const int32_t ped = Spawn();
    EXPECT_FALSE(PedHasPrimaryTask(sim::PedAddress(ped)));
    EXPECT_EQ(PrimaryTaskType(host::HostPedTaskManager(sim::PedAddress(ped)), 3), -1);
    sim::GiveGameTask(ped, 3, 912);
    EXPECT_TRUE(PedHasPrimaryTask(sim::PedAddress(ped)));
    EXPECT_EQ(PrimaryTaskType(host::HostPedTaskManager(sim::PedAddress(ped)), 3), 912);
    const int32_t mindless = Spawn();
    // Without a task manager the ped is reported as having a primary task, so it is treated as
    // busy.
    PedIn(mindless).hasIntelligence = false;
    EXPECT_TRUE(PedHasPrimaryTask(sim::PedAddress(mindless)));
}

TEST_F(PedPredicateTest, StreetEligibilityByPedType) {
    for (int32_t type = 0; type <= 24; ++type) {
        SCOPED_TRACE(type);
        const bool eligible = type == 4 || type == 5 || (type >= 7 && type <= 17) || (type >= 20 && type <= 22);
        const int32_t ped = Spawn(type);
        EXPECT_EQ(IsStreetEligiblePed(sim::PedAddress(ped)), eligible);
        PedIn(ped).hostReserved = true;
        // No eligible type is below 4, so this expects false for every type: the reserved flag
        // rules out each one that was eligible before.
        EXPECT_EQ(IsStreetEligiblePed(sim::PedAddress(ped)), eligible && type < 4);
        sim::RemovePed(ped);
    }
}

TEST_F(PedPredicateTest, WeaponsAndUnarmedCivilians) {
    struct Case {
        const char* name;
        int32_t type;
        std::function<void(sim::Ped&)> arm;
        bool unarmed;
        bool hasWeapon;
        int32_t current;
    };
    // The two answers are not opposites. A gang member with empty hands is no unarmed civilian and
    // has no weapon, while a bat in slot 0 with slot 1 current gives true for both, because
    // PedHasWeapon also looks at slots that are not current. The current type is read from the
    // current slot; slot byte 13 gives 0.
    const Case cases[] = {
        {"empty hands", 4, [](sim::Ped&) {}, true, false, 0},
        {"brass knuckles in hand", 5, [](sim::Ped& p) { p.weapons[0] = 1; }, true, false, 1},
        {"type 21 civilian", 21, [](sim::Ped&) {}, true, false, 0},
        {"gang member", 8, [](sim::Ped&) {}, false, false, 0},
        {"police", 6, [](sim::Ped&) {}, false, false, 0},
        // A gift (type 41) disarms nothing yet still makes a ped not unarmed.
        {"type 41 in slot 5", 4, [](sim::Ped& p) { p.weapons[5] = 41; }, false, false, 0},
        {"pistol in slot 2", 4, [](sim::Ped& p) { p.weapons[2] = 22; }, false, true, 0},
        {"type 39 in slot 12", 4, [](sim::Ped& p) { p.weapons[12] = 39; }, false, true, 0},
        {"type 46 in slot 11", 4, [](sim::Ped& p) { p.weapons[11] = 46; }, false, false, 0},
        {"type 47 in slot 11", 4, [](sim::Ped& p) { p.weapons[11] = 47; }, true, false, 0},
        // Slot 0 counts for IsUnarmedCivilian only while it is the current slot.
        {"bat in slot 0, slot 1 current", 4,
         [](sim::Ped& p) {
             p.weapons[0] = 5;
             p.currentWeaponSlot = 1;
         },
         true, true, 0},
        {"bat in slot 0 and current", 4, [](sim::Ped& p) { p.weapons[0] = 5; }, false, true, 5},
        {"current slot byte 13", 4, [](sim::Ped& p) { p.currentWeaponSlot = 13; }, false, false, 0},
        {"current slot 12 with a gun", 4,
         [](sim::Ped& p) {
             p.weapons[12] = 30;
             p.currentWeaponSlot = 12;
         },
         false, true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t ped = Spawn(c.type);
        c.arm(PedIn(ped));
        EXPECT_EQ(IsUnarmedCivilian(sim::PedAddress(ped)), c.unarmed);
        EXPECT_EQ(PedHasWeapon(sim::PedAddress(ped)), c.hasWeapon);
        EXPECT_EQ(PedCurrentWeaponType(sim::PedAddress(ped)), c.current);
        sim::RemovePed(ped);
    }
    // Matches the empty-handed first case except for the flag, so the flag alone turns the answer
    // to false.
    const int32_t reserved = Spawn(4);
    PedIn(reserved).hostReserved = true;
    EXPECT_FALSE(IsUnarmedCivilian(sim::PedAddress(reserved)));
}

TEST_F(PedPredicateTest, PedTypeHostileWhenItsRowNamesThePlayerOrGrove) {
    // Bit 0 in the first mask is enough for type 7, and bit 8 in the second for type 9. Type 10
    // has bits 1 and 9 instead, each one place off, and is not hostile. Type 31 is still looked
    // up, while 32 and -1 give false.
    G().pedTypeRelations[7] = host::HostPedTypeMasks{0x1, 0};
    G().pedTypeRelations[9] = host::HostPedTypeMasks{0, 0x100};
    G().pedTypeRelations[10] = host::HostPedTypeMasks{0x2, 0x200};
    G().pedTypeRelations[31] = host::HostPedTypeMasks{0x101, 0x101};
    struct Case {
        int32_t pedType;
        bool hostile;
    };
    for (const Case& c : {Case{7, true}, Case{9, true}, Case{10, false}, Case{31, true}, Case{32, false},
                          Case{-1, false}, Case{4, false}}) {
        SCOPED_TRACE(c.pedType);
        EXPECT_EQ(IsPedTypeHostileToPlayer(c.pedType), c.hostile);
    }
    // Type 7 was hostile just above, so the false below comes from the absent table.
    G().relationTablePresent = false;
    EXPECT_FALSE(IsPedTypeHostileToPlayer(7));
}

}  // namespace
