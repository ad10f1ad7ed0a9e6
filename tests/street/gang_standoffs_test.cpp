#include "street/gang_standoffs.h"

#include <algorithm>
#include <set>
#include <string>

#include "street_scene.h"
#include "runtime/language_catalog.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "street/gang_attacks.h"
#include "plugin/runtime_reset.h"

namespace {

// Rival gang members in front of CJ. Vagos (type 9) hate the player: their
// relation row names type 0, and each member's own masks carry bits 0x101
// among others (first mask 0x301, second 0x001).
class GangTest : public StreetScene {
protected:
    static constexpr int32_t kVagos = 9;
    static constexpr uint32_t kMaskA = 0x301;
    static constexpr uint32_t kMaskB = 0x001;

    void SetUp() override {
        StreetScene::SetUp();
        G().pedTypeRelations[kVagos].atPlus12 = 0x1;
        // No scan of the running tick opens a standoff behind a test's back.
        gangStandoffTimers.standoffScanTick = host::OsTickCount() + 100000000;
    }
    void TearDown() override {
        // Whatever a test leaves running, the session reset gives every
        // changed field back.
        ResetSessionState();
        EXPECT_EQ(sim::PedFieldsLeftChanged(), std::vector<std::string>{});
        StreetScene::TearDown();
    }

    static int32_t Member(float x, float y, int32_t type = kVagos) {
        int32_t slot = Place(x, y, type);
        PedIn(slot).fightDwords[2] = kMaskA;
        PedIn(slot).fightDwords[3] = kMaskB;
        return slot;
    }
    static void At(uint64_t tick) { sim::OsState().tick = tick; }
    static bool Greet(int32_t slot) { return HandleGangMemberAction(Pool(), Player(), RefOf(slot), false); }
    static bool Provoke(int32_t slot) { return HandleGangMemberAction(Pool(), Player(), RefOf(slot), true); }
    static uint32_t MaskA(int32_t slot) { return PedIn(slot).fightDwords[2]; }
    static uint32_t MaskB(int32_t slot) { return PedIn(slot).fightDwords[3]; }
    static void UnarmCj() {
        PedIn(0).weapons = {};
        PedIn(0).currentWeaponSlot = 0;
    }
    static void ArmCj(int32_t weapon) {
        PedIn(0).weapons[3] = weapon;
        PedIn(0).currentWeaponSlot = 3;
    }
    static std::vector<std::string> GangLines() {
        std::vector<std::string> lines;
        for (const std::string& text : sim::MainLogTexts()) {
            if (text.rfind("GANG", 0) == 0) lines.push_back(text);
        }
        return lines;
    }
};

// honor / 5 + 4 x (10 - members), +10 unarmed, -25 aiming, within 10..85.
TEST_F(GangTest, TheTruceChanceFollowsHonorMembersArmsAndAiming) {
    struct Case {
        int32_t honor;
        size_t members;
        bool unarmed;
        bool aiming;
        int32_t chance;
    };
    const Case cases[] = {
        {100, 1, true, false, 66},   // 20 + 36 + 10
        {-100, 8, false, true, 10},  // -20 + 8 - 25 = -37, raised to 10
        {-3, 1, false, false, 36},   // -3 / 5 truncates to 0
        {-7, 1, false, false, 35},   // -7 / 5 truncates to -1
        {100, 1, true, true, 41},    // 66 - 25
        {100, 0, true, false, 70},   // 20 + 40 + 10
        {0, 8, true, false, 18},     // 8 + 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.honor) + " " + std::to_string(c.members));
        EXPECT_EQ(TruceChance(c.honor, c.members, c.unarmed, c.aiming), c.chance);
    }
    EXPECT_EQ(TruceChance(100, 0, true, false), 70);
    // The cap: honor 100, no members, unarmed would be 70; nothing reaches 86.
    EXPECT_EQ(TruceChance(500, 0, true, false), 85);
}

// Greet on a hostile, visible member 6 m away opens the standoff and rolls in
// the same press. The roll is HashMix32(9 + 17 x now) mod 100: 7 at
// 3000000, 50 at 3000001, 41 at 3000003, 18 at 3000005 and 43 at 3000007
// (worked with a separate lowbias32 calculator). One member: 4 x 9 = 36,
// +10 unarmed, -25 while the right button is down.
TEST_F(GangTest, GreetOpensTheStandoffAndRollsAtOnce) {
    struct Case {
        uint64_t now;
        int32_t weapon;  // in CJ's current slot; 0 fists
        bool aiming;
        int32_t chance;
        bool truce;
    };
    const Case cases[] = {
        {3000000, 0, false, 46, true},   {3000001, 0, false, 46, false}, {3000003, 0, false, 46, true},
        {3000003, 24, false, 36, false}, {3000003, 1, false, 46, true},  {3000005, 0, true, 21, true},
        {3000007, 0, true, 21, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.now) + " weapon " + std::to_string(c.weapon));
        Restart();
        G().pedTypeRelations[kVagos].atPlus12 = 0x1;
        int32_t slot = Member(0, 6.0f);
        ArmCj(c.weapon);
        sim::SetKeyDown(0x02, c.aiming);
        At(c.now);
        EXPECT_TRUE(Greet(slot));
        sim::SetKeyDown(0x02, false);
        std::vector<std::string> expected = {"GANG close standoff gang=9 members=1"};
        if (c.truce) {
            expected.push_back("GANG standoff settled gang=9 chance=" + std::to_string(c.chance));
            EXPECT_EQ(statusMessage, TextWithArgument("GANG_PEACE", "GANG_VAGOS"));
            EXPECT_EQ(world.honor, 4);
            EXPECT_EQ(gangTable[9].active, 1);
            EXPECT_EQ(gangTable[9].untilTick, c.now + 120000);
            EXPECT_EQ(MaskA(slot), 0x200u);
            EXPECT_EQ(MaskB(slot), 0x000u);
            EXPECT_EQ(subtitle.text, TextForKey("GANG_PEACE_LINE"));
        } else {
            // The attack is given before the failure's own line.
            expected.push_back("GANG attack assigned gang=9 slot=" + std::to_string(slot) + " replacedAmbient=-1");
            expected.push_back("GANG standoff failed gang=9");
            EXPECT_EQ(statusMessage, TextWithArgument("GANG_FAIL", "GANG_VAGOS"));
            EXPECT_EQ(world.honor, 0);
            EXPECT_EQ(gangTable[9].active, 0);
            EXPECT_EQ(gangStandoffTimers.gangCooldownTick, c.now + 120000);
            EXPECT_EQ(MaskA(slot), kMaskA);  // the failure gave the hostility back
            EXPECT_EQ(MaskB(slot), kMaskB);
            EXPECT_EQ(subtitle.text, TextForKey("GANG_FAIL_LINE"));
        }
        EXPECT_EQ(subtitle.speaker, "Los Santos Vagos");
        EXPECT_EQ(GangLines(), expected);
        EXPECT_FALSE(GangStandoffActive());
        EXPECT_EQ(interactionCooldownTick, c.now + 3500);
    }
}

TEST_F(GangTest, AFailedStandoffSendsItsMembersAtCj) {
    int32_t a = Member(0, 6.0f);
    int32_t b = Member(2.0f, 7.0f);
    UnarmCj();
    At(3000001);  // roll 50: lost at 4 x 8 + 10 = 42
    ASSERT_TRUE(Greet(a));
    EXPECT_EQ(GangLines(), (std::vector<std::string>{
                               "GANG close standoff gang=9 members=2",
                               "GANG attack assigned gang=9 slot=" + std::to_string(a) + " replacedAmbient=-1",
                               "GANG attack assigned gang=9 slot=" + std::to_string(b) + " replacedAmbient=-1",
                               "GANG standoff failed gang=9",
                           }));
    for (int32_t slot : {a, b}) {
        SCOPED_TRACE(slot);
        const sim::Task* task = sim::TaskAt(PedIn(slot).primaryTasks[3]);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(task->kind, sim::TaskKind::Attack);
        EXPECT_EQ(task->target, Player());
        EXPECT_EQ(task->argument, 45000);
        EXPECT_EQ(task->extras, (std::array<float, 4>{0, 0, 100, 0}));
    }
    EXPECT_TRUE(gangAttackSlots.empty());
    // No new standoff for two minutes: Greet shows the refusal line.
    At(3004601);
    EXPECT_TRUE(Greet(a));
    EXPECT_EQ(subtitle.text, TextForKey("GANG_NOT_FRIEND"));
    EXPECT_FALSE(GangStandoffActive());
}

// A member already fighting the game's own fight gets no task; a member busy
// with a task that may not be replaced is deferred (logged once), retried
// every 250 ms and expires 8 s after the failure.
TEST_F(GangTest, NativeCombatAndDeferredSlots) {
    int32_t fighter = Member(0, 6.0f);
    int32_t busy = Member(2.0f, 7.0f);
    int32_t later = Member(-2.0f, 7.0f);
    UnarmCj();
    At(3000000);
    ASSERT_TRUE(StartGangStandoff(Pool(), Player(), RefOf(fighter)));
    ASSERT_EQ(gangStandoff.members.size(), 3u);
    sim::GiveGameAttack(fighter, 1, 1012, Player());
    sim::GiveGameTask(busy, 3, 500);   // a task of its own the plug-in may not replace
    sim::GiveGameTask(later, 1, 203);  // replaceable: no block
    At(3000100);
    FailGangStandoff("GANG_FAIL");
    EXPECT_EQ(GangLines(), (std::vector<std::string>{
                               "GANG close standoff gang=9 members=3",
                               "GANG native combat active slot=" + std::to_string(fighter),
                               "GANG attack deferred slot=" + std::to_string(busy) + " primary=500",
                               "GANG attack assigned gang=9 slot=" + std::to_string(later) + " replacedAmbient=-1",
                               "GANG standoff failed gang=9",
                           }));
    EXPECT_EQ(PedIn(later).primaryTasks[1], 0u);  // its own slot 1 was emptied
    ASSERT_EQ(gangAttackSlots.size(), 1u);
    EXPECT_EQ(gangAttackSlots[0].expiry, 3008100u);
    for (uint64_t t : {3000349u, 3000350u, 3000600u, 3008099u}) {
        At(t);
        UpdateGangAttackSlots(Pool(), Player());
    }
    EXPECT_EQ(gangAttackSlots.size(), 1u);
    At(3008100);
    UpdateGangAttackSlots(Pool(), Player());
    EXPECT_TRUE(gangAttackSlots.empty());
    std::vector<std::string> lines = GangLines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("deferred") != l.npos; }),
        1);
    EXPECT_EQ(lines.back(), "GANG attack expired slot=" + std::to_string(busy));
}

// Members beyond 25 m, in a vehicle, indoors, dead or of another type are
// dropped without a line.
TEST_F(GangTest, AMemberWhoNoLongerQualifiesIsDroppedSilently) {
    struct Case {
        const char* what;
        void (*change)(sim::Ped&);
    };
    const Case cases[] = {
        {"beyond 25 m", [](sim::Ped& p) { p.position.y = 25.1f; }},
        {"indoors", [](sim::Ped& p) { p.area = 3; }},
        {"dead", [](sim::Ped& p) { p.health = 0.0f; }},
        {"another type", [](sim::Ped& p) { p.type = 7; }},
        {"a mission ped", [](sim::Ped& p) { p.creator = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        G().pedTypeRelations[kVagos].atPlus12 = 0x1;
        int32_t slot = Member(0, 6.0f);
        At(3000000);
        ASSERT_TRUE(StartGangStandoff(Pool(), Player(), RefOf(slot)));
        c.change(PedIn(slot));
        FailGangStandoff("GANG_FAIL");
        EXPECT_TRUE(gangAttackSlots.empty());
        EXPECT_EQ(PedIn(slot).primaryTasks[3], 0u);
        EXPECT_EQ(GangLines().back(), "GANG standoff failed gang=9");
        sim::RemovePed(slot);  // a ped of another type keeps what it has now
    }
}

TEST_F(GangTest, TheFlagOverrideSavesTheOldBitsAndKeepsTheGamesLaterChange) {
    int32_t slot = Member(0, 6.0f);
    At(3000000);
    ASSERT_TRUE(ClearPedFlagBitsTracked(Pool(), RefOf(slot), kVagos, 3001000));
    EXPECT_EQ(MaskA(slot), 0x200u);
    EXPECT_EQ(MaskB(slot), 0x000u);
    // Renewed later (the bits are already off): the first saved bits stay.
    ASSERT_TRUE(ClearPedFlagBitsTracked(Pool(), RefOf(slot), kVagos, 3002000));
    ASSERT_EQ(gangFlagRestores.size(), 1u);
    EXPECT_EQ(gangFlagRestores[0].savedBitsA, 0x101u);
    EXPECT_EQ(gangFlagRestores[0].savedBitsB, 0x001u);
    EXPECT_EQ(gangFlagRestores[0].untilTick, 3002000u);
    // The game sets a bit of its own meanwhile.
    PedIn(slot).fightDwords[2] |= 0x4000;
    At(3001999);
    RestoreGangPedFlags(false);
    EXPECT_EQ(MaskA(slot), 0x4200u);
    At(3002000);
    RestoreGangPedFlags(false);
    EXPECT_EQ(MaskA(slot), 0x4301u);
    EXPECT_EQ(MaskB(slot), 0x001u);
    EXPECT_TRUE(gangFlagRestores.empty());
}

TEST_F(GangTest, RestoringPutsBackOnlyBitsThatWereSet) {
    struct Case {
        uint32_t a, b;
        bool typeChanged;
        uint32_t afterA, afterB;
    };
    const Case cases[] = {
        {0x100, 0x000, false, 0x100, 0x000},  // bit 0 was clear before: it stays clear
        {0x001, 0x101, false, 0x001, 0x101},
        {0x301, 0x001, true, 0x200, 0x000},  // another type now: nothing comes back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        gangFlagRestores.clear();
        int32_t slot = Member(0, 6.0f);
        PedIn(slot).fightDwords[2] = c.a;
        PedIn(slot).fightDwords[3] = c.b;
        ASSERT_TRUE(ClearPedFlagBitsTracked(Pool(), RefOf(slot), kVagos, 0));
        if (c.typeChanged) PedIn(slot).type = 7;
        RestoreGangPedFlags(true);
        EXPECT_EQ(MaskA(slot), c.afterA);
        EXPECT_EQ(MaskB(slot), c.afterB);
        EXPECT_TRUE(gangFlagRestores.empty());
        sim::RemovePed(slot);
    }
}

// 64 overrides fit; the 65th ped keeps its hostility.
TEST_F(GangTest, TheSixtyFifthPedKeepsItsHostility) {
    std::vector<int32_t> slots;
    for (int i = 0; i < 65; ++i) slots.push_back(Member(static_cast<float>(i % 10) * 3.0f, 30.0f + (i / 10) * 3.0f));
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(ClearPedFlagBitsTracked(Pool(), RefOf(slots[i]), kVagos, 0));
    EXPECT_FALSE(ClearPedFlagBitsTracked(Pool(), RefOf(slots[64]), kVagos, 0));
    EXPECT_EQ(MaskA(slots[64]), kMaskA);
    EXPECT_EQ(gangFlagRestores.size(), 64u);
    // An entry already held is still renewed.
    EXPECT_TRUE(ClearPedFlagBitsTracked(Pool(), RefOf(slots[3]), kVagos, 5));
    ResetGangTable();
    for (int32_t slot : slots) EXPECT_EQ(MaskA(slot), kMaskA);
}

// With the restore list full but for one entry, the second member, whose
// override could not be recorded, stays out of the standoff (it would stand
// there still hostile); one line says so.
TEST_F(GangTest, AMemberWhoseOverrideCannotBeRecordedStaysOut) {
    std::vector<int32_t> others;
    for (int i = 0; i < 63; ++i) {
        others.push_back(Member(static_cast<float>(i % 10) * 3.0f, 40.0f + (i / 10) * 3.0f, 7));
        ASSERT_TRUE(ClearPedFlagBitsTracked(Pool(), RefOf(others.back()), 7, 0));
    }
    int32_t first = Member(0, 6.0f);
    int32_t second = Member(2.0f, 7.0f);
    At(3000000);
    ASSERT_TRUE(StartGangStandoff(Pool(), Player(), RefOf(first)));
    EXPECT_EQ(gangStandoff.members.size(), 1u);
    EXPECT_EQ(gangStandoff.members[0].poolIndex, first);
    EXPECT_EQ(MaskA(second), kMaskA);
    EXPECT_EQ(GangLines(), (std::vector<std::string>{"GANG flag restore list full; members left out=1",
                                                     "GANG close standoff gang=9 members=1"}));
}

TEST_F(GangTest, ProvokeFailsARunningStandoffAndIsLeftToTheStreetOtherwise) {
    int32_t slot = Member(0, 6.0f);
    At(3000000);
    EXPECT_FALSE(Provoke(slot));  // no standoff: the street's Provoke runs
    ASSERT_TRUE(StartGangStandoff(Pool(), Player(), RefOf(slot)));
    EXPECT_TRUE(Provoke(slot));
    EXPECT_EQ(statusMessage, TextWithArgument("GANG_FAIL", "GANG_VAGOS"));
    EXPECT_EQ(GangLines().back(), "GANG standoff failed gang=9");
}

TEST_F(GangTest, DuringATruceGreetSaysEachTruceLineOnceBeforeRepeating) {
    int32_t slot = Member(0, 6.0f);
    UnarmCj();
    At(3000000);  // roll 7: the truce
    ASSERT_TRUE(Greet(slot));
    ASSERT_EQ(gangTable[9].active, 1);
    std::set<std::string> said;
    for (int i = 1; i <= 3; ++i) {
        At(3000000 + 3500 * i);
        EXPECT_TRUE(Greet(slot));
        said.insert(subtitle.text);
    }
    EXPECT_EQ(said, (std::set<std::string>{TextForKey("GANG_TRUCE_0"), TextForKey("GANG_TRUCE_1"),
                                           TextForKey("GANG_TRUCE_2")}));
    // Another gang can still be challenged.
    G().pedTypeRelations[7].atPlus12 = 0x1;
    int32_t ballas = Member(-2.0f, 6.0f, 7);
    At(3020000);  // roll 7 of HashMix32(7 + 17 x 3020000): a truce too
    EXPECT_TRUE(Greet(ballas));
    EXPECT_EQ(GangLines()[2], "GANG close standoff gang=7 members=1");
}

// The scan of the running tick: a hostile member within 8 m in view opens the
// standoff; ignored for 20 s with the member near, it fails silently.
TEST_F(GangTest, AnIgnoredStandoffFailsAfterTwentySeconds) {
    int32_t slot = Member(0, 6.0f);
    UnarmCj();
    gangStandoffTimers.standoffScanTick = 0;
    sim::RunFrames(2);
    ASSERT_TRUE(GangStandoffActive());
    const uint32_t deadline = gangStandoff.deadline;
    EXPECT_EQ(statusMessage, TextWithArgument("GANG_STANDOFF", "GANG_VAGOS") + " (LALT + G)");
    EXPECT_EQ(subtitle.text, TextForKey("GANG_CHALLENGE"));
    while (host::OsTickCount() - deadline > 0x80000000u) sim::RunFrames(1);
    sim::RunFrames(1);
    EXPECT_FALSE(GangStandoffActive());
    EXPECT_EQ(statusMessage, TextWithArgument("GANG_SILENT", "GANG_VAGOS"));
    EXPECT_EQ(GangLines()[0], "GANG close standoff gang=9 members=1");
    EXPECT_EQ(GangLines()[1], "GANG attack assigned gang=9 slot=" + std::to_string(slot) + " replacedAmbient=-1");
    EXPECT_EQ(GangLines()[2], "GANG standoff failed gang=9");
    EXPECT_NE(PedIn(slot).primaryTasks[3], 0u);  // sent at CJ
}

// Walking beyond 15 m of every member, or getting into a car, dissolves it:
// no banner, no attackers, no cooldown.
TEST_F(GangTest, WalkingAwayOrDrivingOffDissolvesTheStandoff) {
    for (bool byCar : {false, true}) {
        SCOPED_TRACE(byCar ? "car" : "walk");
        Restart();
        G().pedTypeRelations[kVagos].atPlus12 = 0x1;
        gangStandoffTimers.standoffScanTick = 0;
        int32_t slot = Member(0, 6.0f);
        sim::RunFrames(2);
        ASSERT_TRUE(GangStandoffActive());
        statusMessage.clear();
        if (byCar) {
            int32_t car = sim::SpawnVehicle(400, 0, -3.0f, 0, 3);
            sim::PutPedInVehicle(0, car, -1);
        } else {
            PedIn(0).position.y = -9.1f;  // 15.1 m from the member
        }
        sim::RunFrames(2);
        EXPECT_FALSE(GangStandoffActive());
        EXPECT_EQ(statusMessage, "");
        EXPECT_TRUE(gangAttackSlots.empty());
        EXPECT_EQ(gangStandoffTimers.gangCooldownTick, 0u);
        EXPECT_EQ(MaskA(slot), kMaskA);
        EXPECT_EQ(gangTable[9].active, 0);
    }
}

// A truce ends after two minutes with its line, and the members' hostility
// comes back; a session reset during a truce gives it back at once.
TEST_F(GangTest, ATruceEndsAfterTwoMinutesAndAResetEndsItAtOnce) {
    int32_t slot = Member(0, 6.0f);
    UnarmCj();
    At(3000000);
    ASSERT_TRUE(Greet(slot));
    PedIn(slot).position.y = 30.0f;  // out of the scan's reach
    At(3119999);
    UpdateGangStandoff(Pool(), Player());
    EXPECT_EQ(MaskA(slot), 0x200u);
    EXPECT_EQ(gangTable[9].active, 1);
    At(3120000);
    UpdateGangStandoff(Pool(), Player());
    EXPECT_EQ(MaskA(slot), kMaskA);
    EXPECT_EQ(gangTable[9].active, 0);
    EXPECT_EQ(GangLines().back(), "GANG truce ended gang=9");

    PedIn(slot).position.y = 6.0f;
    At(3200000);
    gangStandoffTimers.gangCooldownTick = 0;
    interactionCooldownTick = 0;
    ASSERT_TRUE(Greet(slot));  // HashMix32(9 + 17 x 3200000) mod 100 = 29: a truce at 46
    ASSERT_EQ(gangTable[9].active, 1);
    ResetSessionState();
    EXPECT_EQ(MaskA(slot), kMaskA);
    EXPECT_EQ(MaskB(slot), kMaskB);
    EXPECT_EQ(gangTable[9].active, 0);
}

}  // namespace
