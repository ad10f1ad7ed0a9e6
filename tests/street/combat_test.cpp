#include "street/combat.h"

#include <array>
#include <string>

#include "street_scene.h"
#include "runtime/settings.h"
#include "street/gang_attacks.h"
#include "street/gang_standoffs.h"
#include "plugin/runtime_reset.h"

namespace {

class CombatTest : public StreetScene {
protected:
    static constexpr int32_t kBallas = 7;
    static constexpr int32_t kVagos = 9;

    void TearDown() override {
        ResetSessionState();
        EXPECT_EQ(sim::PedFieldsLeftChanged(), std::vector<std::string>{});
        StreetScene::TearDown();
    }

    // An armed gang member (the weapon in its current slot 2).
    static int32_t Shooter(float x, float y, int32_t weapon = 22, int32_t type = kBallas) {
        int32_t slot = Place(x, y, type);
        PedIn(slot).weapons[2] = weapon;
        PedIn(slot).currentWeaponSlot = 2;
        return slot;
    }
    using Bytes = std::array<uint8_t, 4>;  // +0x46E, +0x46F, +0x719, +0x71A
    static Bytes BytesOf(int32_t slot) { return PedIn(slot).combatBytes; }
    static void At(uint64_t tick) { sim::OsState().tick = tick; }
};

// ApplyCombatTuning by hand: the hold stance 0x48 only in modes 1 and 2 with
// the target beyond 9 m and within the weapon's band; the crouch 0x02 from
// 4 m unless the game's bit 0x01 is set; both combat bytes raised to 45 in
// mode 1, 35 otherwise, never lowered.
TEST_F(CombatTest, TuningBytesByModeDistanceAndWeapon) {
    struct Case {
        Bytes before;
        int32_t mode;
        float d2;
        int32_t weapon;
        Bytes after;
    };
    const Case cases[] = {
        {{0x00, 0x00, 10, 50}, 1, 25.0f, 22, {0x00, 0x02, 45, 50}},   // 5 m: no stance, crouch, floor 45
        {{0x81, 0x00, 10, 10}, 1, 400.0f, 22, {0xC9, 0x02, 45, 45}},  // 20 m within 30
        {{0x81, 0x00, 10, 10}, 0, 400.0f, 22, {0x81, 0x02, 35, 35}},  // mode 0: no stance
        {{0x00, 0x00, 20, 60}, 2, 400.0f, 25, {0x48, 0x02, 35, 60}},  // band 20: 400 is within
        {{0x00, 0x00, 20, 60}, 2, 401.0f, 25, {0x00, 0x02, 35, 60}},  // just beyond
        {{0x00, 0x01, 50, 50}, 1, 100.0f, 22, {0x48, 0x01, 50, 50}},  // the game's bit blocks the crouch
        {{0x48, 0x02, 0, 0}, 0, 15.0f, 22, {0x48, 0x02, 35, 35}},     // priors kept
        {{0x00, 0x00, 0, 0}, 1, 81.0f, 31, {0x00, 0x02, 45, 45}},     // 9 m is not beyond 9 m
        {{0x00, 0x00, 0, 0}, 1, 82.0f, 31, {0x48, 0x02, 45, 45}},
        {{0x00, 0x00, 0, 0}, 1, 5625.0f, 34, {0x48, 0x02, 45, 45}},  // band 75
        {{0x00, 0x00, 0, 0}, 1, 5626.0f, 34, {0x00, 0x02, 45, 45}},
        {{0x00, 0x00, 0, 0}, 1, 1225.0f, 29, {0x48, 0x02, 45, 45}},  // band 35
        {{0x00, 0x00, 0, 0}, 1, 1226.0f, 32, {0x00, 0x02, 45, 45}},
        {{0x00, 0x00, 0, 0}, 1, 3025.0f, 30, {0x48, 0x02, 45, 45}},  // band 55
        {{0x00, 0x00, 0, 0}, 1, 900.0f, 23, {0x48, 0x02, 45, 45}},   // any other weapon: 30
        {{0x00, 0x00, 0, 0}, 1, 901.0f, 24, {0x00, 0x02, 45, 45}},
        {{0xB7, 0xFC, 200, 1}, 1, 100.0f, 22, {0xFF, 0xFE, 200, 45}},  // other bits untouched
    };
    int32_t slot = Shooter(0, 5.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " at " + std::to_string(c.d2) + " weapon " + std::to_string(c.weapon));
        PedIn(slot).combatBytes = c.before;
        CombatTuning tuning;
        ApplyCombatTuning(tuning, host::HostAddress(sim::PedAddress(slot)), c.mode, c.d2, c.weapon);
        EXPECT_EQ(BytesOf(slot), c.after);
        EXPECT_EQ(tuning.saved, 1);
        RestorePedBehaviourFlags(tuning, sim::PedAddress(slot));
        EXPECT_EQ(BytesOf(slot), c.before);
        EXPECT_EQ(tuning.saved, 0);
    }
}

// A value the game changed after the tuning stays as the game set it, and a
// later tuning takes it as the new prior value.
TEST_F(CombatTest, TheGamesLaterValuesWin) {
    int32_t slot = Shooter(0, 5.0f);
    const host::HostAddress ped = sim::PedAddress(slot);
    PedIn(slot).combatBytes = {0x00, 0x00, 10, 10};
    CombatTuning tuning;
    ApplyCombatTuning(tuning, ped, 1, 400.0f, 22);
    ASSERT_EQ(BytesOf(slot), (Bytes{0x48, 0x02, 45, 45}));
    PedIn(slot).combatBytes[2] = 70;  // the game raises +0x719
    RestorePedBehaviourFlags(tuning, ped);
    EXPECT_EQ(BytesOf(slot), (Bytes{0x00, 0x00, 70, 10}));

    PedIn(slot).combatBytes = {0x00, 0x00, 10, 10};
    ApplyCombatTuning(tuning, ped, 1, 400.0f, 22);
    PedIn(slot).combatBytes[2] = 20;  // the game lowers it between passes
    ApplyCombatTuning(tuning, ped, 1, 400.0f, 22);
    EXPECT_EQ(tuning.priorCombatA, 20);
    EXPECT_EQ(BytesOf(slot), (Bytes{0x48, 0x02, 45, 45}));
    RestorePedBehaviourFlags(tuning, ped);
    EXPECT_EQ(BytesOf(slot), (Bytes{0x00, 0x00, 20, 10}));
}

// Through the running tick: a Ballas fighting CJ from 5 m is tuned (its
// identity 1 gives mode 0: no stance, crouch, floors 35); when it stops
// fighting it is given back after two passes; CJ going indoors gives it back
// at once.
TEST_F(CombatTest, AFighterIsTunedWhileItFightsAndGivenBackAfter) {
    int32_t slot = Shooter(0, 5.0f);
    PedIn(slot).combatBytes = {0x01, 0x00, 10, 50};
    Register();
    ASSERT_EQ(IdOf(slot), 1u);
    const host::HostAddress fight = sim::GiveGameAttack(slot, 1, 1000, Player());
    Pass(800);
    EXPECT_EQ(BytesOf(slot), (Bytes{0x01, 0x02, 35, 50}));
    ASSERT_EQ(combatOverrides.size(), 1u);
    sim::Ped& ped = PedIn(slot);
    ped.primaryTasks[1] = 0;
    sim::TaskAt(fight)->disposed = true;
    Pass(800);
    EXPECT_EQ(BytesOf(slot), (Bytes{0x01, 0x02, 35, 50}));  // one pass untuned: kept
    Pass(1600);
    EXPECT_EQ(BytesOf(slot), (Bytes{0x01, 0x00, 10, 50}));
    EXPECT_TRUE(combatOverrides.empty());

    sim::GiveGameAttack(slot, 1, 1000, Player());
    Pass(800);
    ASSERT_EQ(BytesOf(slot), (Bytes{0x01, 0x02, 35, 50}));
    PedIn(0).area = 2;
    sim::RunFrames(1);
    EXPECT_EQ(BytesOf(slot), (Bytes{0x01, 0x00, 10, 50}));
    EXPECT_TRUE(combatOverrides.empty());
}

// Without a busy script an idle armed member is never given a target; with
// one it attacks the hostile ped within reach, with the game's own arguments.
TEST_F(CombatTest, IdleMembersGetTargetsOnlyWhileAScriptIsBusy) {
    int32_t shooter = Shooter(0, 20.0f);
    PedIn(shooter).fightDwords[2] = 1u << kVagos;
    int32_t vagos = Place(0, 30.0f, kVagos);
    Pass(3000);
    EXPECT_EQ(PedIn(shooter).primaryTasks[3], 0u);
    EXPECT_TRUE(combatOverrides.empty());

    G().scriptBusy = true;
    Pass(2000);
    const sim::Task* task = sim::TaskAt(PedIn(shooter).primaryTasks[3]);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->kind, sim::TaskKind::Attack);
    EXPECT_EQ(task->target, sim::PedAddress(vagos));
    EXPECT_EQ(task->argument, 18000);
    EXPECT_EQ(task->extras, (std::array<float, 4>{0, 350, 80, 0}));
    G().scriptBusy = false;
}

// Two shooters searching in one pass: the first takes the nearer target
// (d² 100 against 144); for the second that target weighs 144 + 100 = 244,
// so it takes the other. A target exactly 50 m away is never chosen.
TEST_F(CombatTest, ShootersSpreadOverTargetsAndFiftyMetresIsOutOfReach) {
    int32_t first = Shooter(0, 20.0f);
    int32_t second = Shooter(0, 20.0f);
    int32_t nearer = Place(0, 30.0f, kVagos);
    int32_t other = Place(0, 8.0f, kVagos);
    for (int32_t s : {first, second}) PedIn(s).fightDwords[3] = 1u << kVagos;
    At(5000000);
    UpdateCombatAI(Pool(), Player(), false, true);
    ASSERT_NE(PedIn(first).primaryTasks[3], 0u);
    ASSERT_NE(PedIn(second).primaryTasks[3], 0u);
    EXPECT_EQ(sim::TaskAt(PedIn(first).primaryTasks[3])->target, sim::PedAddress(nearer));
    EXPECT_EQ(sim::TaskAt(PedIn(second).primaryTasks[3])->target, sim::PedAddress(other));
    EXPECT_EQ(G().lastSightQuery.to.z, 1.0f);  // both ends raised 1 m

    struct Case {
        float y;
        bool chosen;
    };
    for (const Case& c : {Case{70.0f, false}, Case{69.5f, true}}) {
        SCOPED_TRACE(c.y);
        Restart();
        int32_t s = Shooter(0, 20.0f);
        PedIn(s).fightDwords[2] = 1u << kVagos;
        Place(0, c.y, kVagos);
        At(5000000);
        UpdateCombatAI(Pool(), Player(), false, true);
        EXPECT_EQ(PedIn(s).primaryTasks[3] != 0, c.chosen);
    }
}

TEST_F(CombatTest, NothingIsTunedWhileTheGameIsBusyOrTheSettingIsOff) {
    int32_t slot = Shooter(0, 5.0f);
    sim::GiveGameAttack(slot, 1, 1000, Player());
    At(5000000);
    UpdateCombatAI(Pool(), Player(), false, false);
    ASSERT_EQ(combatOverrides.size(), 1u);
    UpdateCombatAI(Pool(), Player(), true, false);  // a mission runs
    EXPECT_TRUE(combatOverrides.empty());
    EXPECT_EQ(BytesOf(slot), (Bytes{0, 0, 0, 0}));
    At(5001000);
    UpdateCombatAI(Pool(), Player(), false, false);
    ASSERT_EQ(BytesOf(slot), (Bytes{0x00, 0x02, 35, 35}));  // pool index 1: mode 0, 5 m
    startupSettings.combatAI = 0;
    At(5002000);
    UpdateCombatAI(Pool(), Player(), false, false);
    EXPECT_TRUE(combatOverrides.empty());
    EXPECT_EQ(BytesOf(slot), (Bytes{0, 0, 0, 0}));
    startupSettings.combatAI = 1;
}

}  // namespace
