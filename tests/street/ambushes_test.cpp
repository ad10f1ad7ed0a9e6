#include "street/ambushes.h"

#include <string>
#include <vector>

#include "street_scene.h"
#include "runtime/language_catalog.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "street/robbery.h"

namespace {

class AmbushTest : public StreetScene {
protected:
    int32_t PlaceStranger(float x, float y) {
        int32_t slot = Place(x, y);
        sim::RunFrames(20);
        EXPECT_NE(IdOf(slot), 0u);
        ambientState.nextAmbientTick = host::OsTickCount() + 600000;
        return slot;
    }
    // A fresh game with no side events of its own, a stranger `y` metres ahead
    // of CJ, CJ's money and honor 0; the stranger's slot.
    int32_t FreshStreet(float y, int32_t money) {
        Restart();
        freeRoamSettings.sideEvents = 0;
        sim::OsState().tick = 2990000;
        int32_t slot = PlaceStranger(0, y);
        G().money = money;
        world.honor = 0;
        return slot;
    }
    static bool StartAt(uint64_t now, uint32_t kind) {
        sim::OsState().tick = now;
        return StartAmbush(Pool(), Player(), kind);
    }
    static void UpdateAt(uint64_t now) {
        sim::OsState().tick = now;
        UpdateAmbushOutcome(Pool(), Player());
    }
    // One frame of the running game, at tick `now`.
    static void FrameAt(uint64_t now) {
        sim::OsState().tick = now - 16;
        sim::RunFrames(1);
    }
};

// HashMix32(3000000) mod 51 + 10 = 27; HashMix32(3000001) mod 51 + 10 = 57.
TEST_F(AmbushTest, ThePickpocketTakesByTheTickAndTheMoney) {
    struct Case {
        uint64_t now;
        int32_t money;
        bool started;
        int32_t amount;
    };
    const Case cases[] = {
        {3000000, 1000, true, 27}, {3000001, 1000, true, 57}, {3000001, 12, true, 12},
        {3000000, 10, true, 10},   {3000000, 9, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.now) + " with " + std::to_string(c.money));
        Restart();
        int32_t slot = PlaceStranger(0, 5.0f);
        G().money = c.money;
        EXPECT_EQ(StartAt(c.now, 1), c.started);
        EXPECT_EQ(G().money, c.money - c.amount);
        EXPECT_EQ(ambushState.amount, c.amount);
        if (c.started) {
            EXPECT_EQ(statusMessage, TextWithArgument("AMB_PICKPOCKET", std::to_string(c.amount)));
            EXPECT_EQ(LastLogText(), "AMBUSH pickpocket stole=" + std::to_string(c.amount));
            EXPECT_EQ(sim::TaskAt(PedIn(slot).primaryTasks[3])->kind, sim::TaskKind::Flee);
            EXPECT_EQ(G().blips.size(), 1u);
        }
    }
}

TEST_F(AmbushTest, APickpocketStillRunningAt35000MsIsLostAt35001) {
    int32_t slot = PlaceStranger(0, 5.0f);
    G().money = 1000;
    ASSERT_TRUE(StartAt(3000000, 1));
    PedIn(slot).position.y = 100.0f;
    UpdateAt(3035000);
    EXPECT_EQ(ambushState.kind, 1u);
    UpdateAt(3035001);
    EXPECT_EQ(ambushState.kind, 0u);
    EXPECT_EQ(statusMessage, "AMB_PICKPOCKET_LOST");
    EXPECT_EQ(G().money, 973);
    EXPECT_TRUE(G().blips.empty());
}

TEST_F(AmbushTest, ACaughtPickpocketGivesTheMoneyBackAndHonorOnce) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        int32_t slot = round == 0 ? PlaceStranger(0, 5.0f) : 1;
        if (round == 1) {
            PedIn(slot).position.y = 5.0f;
            sim::GameState().tasks.clear();
            PedIn(slot).primaryTasks = {};
        }
        G().money = 1000;
        world.honor = 0;
        ASSERT_TRUE(StartAt(3000000 + round * 100000, 1));
        const int32_t taken = ambushState.amount;
        PedIn(slot).position.y = 2.0f;
        UpdateAt(3001000 + round * 100000);
        EXPECT_EQ(ambushState.kind, 0u);
        EXPECT_EQ(G().money, 1000);
        EXPECT_EQ(statusMessage, TextWithArgument("AMB_PICKPOCKET_CAUGHT", std::to_string(taken)));
        EXPECT_EQ(world.honor, round == 0 ? 4 : 0);
    }
}

// A thief close to CJ is not caught in the frames of the theft itself, but
// is once the theft is a second old, wherever he went in between: one who
// stays 2 m from CJ, one who got 3 m away and came back. Each frame runs at
// the tick given, the thief where the row puts him.
TEST_F(AmbushTest, APickpocketCloseToCjIsCaughtOnceTheTheftIsASecondOld) {
    struct Step {
        uint64_t tick;
        float y;  // the thief's distance ahead of CJ
        bool caught;
    };
    struct Case {
        const char* what;
        float startY;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"stays 2 m away", 2.0f, {{3000016, 2.0f, false}, {3000999, 2.0f, false}, {3001000, 2.0f, true}}},
        {"gets away, comes back", 2.0f, {{3000500, 3.0f, false}, {3000900, 2.4f, false}, {3001000, 2.4f, true}}},
        {"never away, 2.5 m is not close", 2.0f, {{3001000, 2.5f, false}, {3001500, 2.4f, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t slot = FreshStreet(c.startY, 1000);
        ASSERT_TRUE(StartAt(3000000, 1));  // takes 27
        EXPECT_EQ(G().money, 973);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.tick);
            PedIn(slot).position.y = step.y;
            statusMessage.clear();
            FrameAt(step.tick);
            EXPECT_EQ(ambushState.kind, step.caught ? 0u : 1u);
            EXPECT_EQ(G().money, step.caught ? 1000 : 973);
            EXPECT_EQ(statusMessage, step.caught ? TextWithArgument("AMB_PICKPOCKET_CAUGHT", "27") : "");
            EXPECT_EQ(world.honor, step.caught ? 4 : 0);
        }
    }
}

// Near the cap CJ is paid up to 999,999,999 and the banner still shows: a
// theft from $999,999,999 (27 taken at tick 3000000) comes back in full;
// the mugging's reward (HashMix32(3000000) mod 61 + 20 = 29) stops at the
// cap. (A wallet has a window of its own, below.)
TEST_F(AmbushTest, MoneyNearTheCapIsPaidUpToTheCapAndAnnounced) {
    enum Ending { THIEF_DIES, MUGGER_DIES };
    struct Case {
        const char* what;
        Ending ending;
        uint32_t kind;
        float y;  // the ambusher's distance ahead of CJ
        uint64_t startTick;
        int32_t money;  // CJ's money at the start
        uint64_t settleTick;
        const char* banner;
        const char* argument;
        int32_t honor;
    };
    const Case cases[] = {
        {"pickpocket", THIEF_DIES, 1, 5.0f, 3000000, 999999999, 3000100, "AMB_PICKPOCKET_CAUGHT", "27", 4},
        {"mugging", MUGGER_DIES, 2, 15.0f, 2999000, 999999990, 3000000, "AMB_MUGGING_THANKS", "29", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t slot = FreshStreet(c.y, c.money);
        if (c.ending == MUGGER_DIES) PlaceStranger(3.0f, c.y);  // the mugger's victim
        ASSERT_TRUE(StartAt(c.startTick, c.kind));
        PedIn(slot).health = 0.0f;
        statusMessage.clear();
        FrameAt(c.settleTick);
        EXPECT_EQ(ambushState.kind, 0u);
        EXPECT_EQ(G().money, 999999999);
        EXPECT_EQ(statusMessage, TextWithArgument(c.banner, c.argument));
        EXPECT_EQ(world.honor, c.honor);
    }
}

// A wallet's money is added only while CJ owes nothing and the sum stays
// below 999,999,999: the reward of 26 (returned at tick 3000100) from $0 up
// to $999,999,972, the 60 kept from $0 up to $999,999,938. Outside that CJ's
// money stays as it was; the owner's thanks, the honor and the banner come
// all the same.
TEST_F(AmbushTest, AWalletPaysOnlyWhileCjOwesNothingAndStaysBelowTheCap) {
    struct Case {
        bool returned;
        int32_t money;  // CJ's money at the start
        int32_t after;
    };
    const Case cases[] = {
        {true, -100, -100},
        {true, 0, 26},
        {true, 999999972, 999999998},
        {true, 999999973, 999999973},
        {true, 999999990, 999999990},
        {false, -100, -100},
        {false, 0, 60},
        {false, 999999938, 999999998},
        {false, 999999939, 999999939},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.returned ? "returned" : "kept") + " with " + std::to_string(c.money));
        int32_t slot = FreshStreet(20.0f, c.money);
        ASSERT_TRUE(StartAt(3000000, 4));
        if (c.returned) PedIn(slot).position.y = 2.0f;
        statusMessage.clear();
        FrameAt(c.returned ? 3000100 : 3090001);
        EXPECT_EQ(ambushState.kind, 0u);
        EXPECT_EQ(G().money, c.after);
        EXPECT_EQ(statusMessage, c.returned ? TextWithArgument("AMB_WALLET_RETURNED", "26")
                                            : TextWithArgument("AMB_WALLET_KEPT", "60"));
        EXPECT_EQ(world.honor, c.returned ? 8 : -2);
    }
}

// HashMix32(3000000) mod 111 + 40 = 60 in the wallet; returned, the owner
// gives HashMix32(3000100 + 7) mod 31 + 20 = 26.
TEST_F(AmbushTest, AWalletIsReturnedForARewardOrKeptAfterNinetySeconds) {
    struct Case {
        const char* what;
        bool reach;
        int32_t money;
        int32_t honor;
        const char* banner;
    };
    const Case cases[] = {
        {"returned", true, 0, 8, "AMB_WALLET_RETURNED"},
        {"kept", false, 1060, -2, "AMB_WALLET_KEPT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        int32_t slot = PlaceStranger(0, 20.0f);
        G().money = 1000;
        world.honor = 0;
        ASSERT_TRUE(StartAt(3000000, 4));
        EXPECT_EQ(ambushState.amount, 60);
        EXPECT_EQ(statusMessage, TextWithArgument("AMB_WALLET", "60"));
        EXPECT_EQ(sim::TaskAt(PedIn(slot).primaryTasks[3])->kind, sim::TaskKind::Attend);
        if (c.reach) {
            PedIn(slot).position.y = 2.0f;
            UpdateAt(3000100);
        } else {
            UpdateAt(3090000);
            EXPECT_EQ(ambushState.kind, 4u);
            UpdateAt(3090001);
        }
        EXPECT_EQ(ambushState.kind, 0u);
        EXPECT_EQ(world.honor, c.honor);
        if (c.reach) {
            EXPECT_EQ(G().money, 1026);  // HashMix32(3000107) mod 31 + 20 = 26
            EXPECT_EQ(statusMessage, TextWithArgument(c.banner, "26"));
            EXPECT_EQ(Person(slot).affinity, 10);
        } else {
            EXPECT_EQ(G().money, c.money);
            EXPECT_EQ(statusMessage, TextWithArgument(c.banner, "60"));
        }
    }
}

// The owner CJ brings the wallet back to thanks him and goes his way: the
// attend task that kept him by CJ ends with the wallet's business, in the
// frame that settles it, where it would run on for the rest of its 90 s.
TEST_F(AmbushTest, AReturnedWalletsOwnerNoLongerStaysByCj) {
    freeRoamSettings.sideEvents = 0;
    int32_t slot = PlaceStranger(0, 20.0f);
    world.honor = 0;
    ASSERT_TRUE(StartAt(3000000, 4));
    const host::HostAddress attend = PedIn(slot).primaryTasks[3];
    ASSERT_NE(sim::TaskAt(attend), nullptr);
    ASSERT_EQ(sim::TaskAt(attend)->kind, sim::TaskKind::Attend);
    Pass(1000);
    EXPECT_EQ(ambushState.kind, 4u);
    EXPECT_EQ(PedIn(slot).primaryTasks[3], attend);  // he waits for CJ while the wallet is out
    PedIn(slot).position.y = 2.0f;
    sim::RunFrames(1);
    EXPECT_EQ(ambushState.kind, 0u);
    EXPECT_EQ(world.honor, 8);  // returned: an honor step of +2
    EXPECT_EQ(PedIn(slot).primaryTasks[3], 0u);
    Pass(5000);
    EXPECT_EQ(PedIn(slot).primaryTasks[3], 0u);
}

// HashMix32(3000000) mod 61 + 20 = 29 for stopping the mugger.
TEST_F(AmbushTest, AStoppedMuggerEarnsTheVictimsThanks) {
    int32_t mugger = PlaceStranger(0, 15.0f);
    int32_t victim = PlaceStranger(3.0f, 15.0f);
    G().money = 100;
    world.honor = 0;
    ASSERT_TRUE(StartAt(2999000, 2));
    EXPECT_EQ(LastLogText(), "AMBUSH mugging started");
    const sim::Task* attack = sim::TaskAt(PedIn(mugger).primaryTasks[3]);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->kind, sim::TaskKind::Attack);
    EXPECT_EQ(attack->target, sim::PedAddress(victim));
    PedIn(mugger).health = 0.0f;
    UpdateAt(3000000);
    EXPECT_EQ(ambushState.kind, 0u);
    EXPECT_EQ(G().money, 129);
    EXPECT_EQ(statusMessage, TextWithArgument("AMB_MUGGING_THANKS", "29"));
    EXPECT_EQ(Person(victim).affinity, 15);
    EXPECT_EQ(Person(victim).knowledge & 1u, 1u);
    EXPECT_EQ(world.honor, 4);
}

TEST_F(AmbushTest, AHotheadAttacksCjAndOnlyStrangersTakePart) {
    int32_t known = PlaceStranger(0, 6.0f);
    Person(known).affinity = 1;  // any history with CJ keeps a person out
    int32_t hothead = PlaceStranger(2.0f, 10.0f);
    ASSERT_TRUE(StartAt(3000000, 3));
    EXPECT_TRUE(SamePed(ambushState.ambusher, RefOf(hothead)));
    EXPECT_EQ(LastLogText(), "AMBUSH hothead started identity=" + std::to_string(IdOf(hothead)));
    EXPECT_EQ(statusMessage, TextForKey("AMB_HOTHEAD"));
    EXPECT_EQ(sim::TaskAt(PedIn(hothead).primaryTasks[3])->target, Player());
    EXPECT_TRUE(IsActiveOffender(IdOf(hothead), 3000000));
    EXPECT_FALSE(StartAt(3000001, 1));  // one ambush at a time
    UpdateAt(3045000);
    EXPECT_EQ(ambushState.kind, 3u);
    UpdateAt(3045001);
    EXPECT_EQ(ambushState.kind, 0u);
}

}  // namespace
