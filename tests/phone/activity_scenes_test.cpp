// The meal scene, the drive and the partner's conversation, played through
// the running tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activity_scene.h"
#include "runtime/language_catalog.h"
#include "runtime/status_banner.h"
#include "world/connections.h"
#include "world/districts.h"
#include "world/encounters.h"
#include "world/households.h"
#include "world/week_stats.h"
#include "phone/activities.h"
#include "phone/meal_scene.h"
#include "phone/romance.h"
#include "phone/vehicle_seats.h"
#include "street/focus.h"
#include "sim/sim_draw.h"

namespace {

class ActivityScenesTest : public ActivityScene {
protected:
    static Appointment& Meeting() { return world.appointments.at(0); }
    static PersonRecord& Contact() { return world.persons.at(0); }
    static host::HostAddress Tick() { return host::OsTickCount(); }

    // A new activity with the same contact, its appointment due again.
    static void StartAgain(int32_t slot, uint32_t activity) {
        ReleaseActivity(false);
        Meeting().state = APPT_DUE;
        Meeting().graceMs = 480000;
        Meeting().activity = activity;
        ASSERT_TRUE(StartActivity(Meeting(), RefOf(slot), 1));
    }

    // CJ at the wheel of a car beside the meeting point, standing still.
    static int32_t CarWithPlayer() {
        int32_t car = sim::SpawnVehicle(400, 2390.0f, -1896.0f, kPointZ, 3);
        sim::PutPedInVehicle(G().playerIndex, car, -1);
        return car;
    }
    static sim::Vehicle& Car(int32_t car) { return G().vehicles.at(static_cast<size_t>(car)); }
};

TEST_F(ActivityScenesTest, AMealTogetherEndsWithTheBillPaidAnHourLaterAndFed) {
    int32_t slot = Meet(ACTIVITY_MEAL);
    G().money = 100;
    world.districtMood[CurrentDistrictId()] = 0;
    PedIn(G().playerIndex).health = 90.0f;
    sim::ScreenState().hour = 23;
    sim::ScreenState().minute = 30;

    // 8 s together (at most 250 ms a frame), then both eat.
    int frames = 0;
    while (activityState.stage != STAGE_MEAL_SCENE && frames < 600) {
        sim::RunFrames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 500);  // 8000 ms of 16 ms frames
    EXPECT_EQ(subtitle.text, "ACT_MEAL_SCENE");
    for (int32_t eater : {slot, G().playerIndex}) {
        SCOPED_TRACE(eater);
        const sim::Task* eat = sim::TaskAt(PedIn(eater).secondaryTasks[4]);
        ASSERT_NE(eat, nullptr);
        EXPECT_EQ(eat->kind, sim::TaskKind::EatAnimation);
        EXPECT_EQ(eat->argument, 3500);
    }

    // The screen fades to black once 3.5 s have passed, and the meal ends at 4.7 s.
    sim::RunFrames(218);  // 3488 ms
    EXPECT_EQ(activityState.stage, STAGE_MEAL_SCENE);
    sim::RunFrames(1);  // 3504 ms
    EXPECT_EQ(activityState.stage, STAGE_MEAL_FADED);
    ASSERT_FALSE(G().fades.empty());
    EXPECT_EQ(G().fades.back().direction, 0);
    sim::RunFrames(74);  // 4688 ms
    EXPECT_EQ(activityState.partner, 1u);
    sim::RunFrames(1);  // 4704 ms
    EXPECT_EQ(activityState.partner, 0u);

    EXPECT_EQ(G().money, 80);                          // $20 in a district of mood 0
    EXPECT_EQ(PedIn(G().playerIndex).health, 100.0f);  // 90 + 25, at most 100
    EXPECT_EQ(sim::ScreenState().hour, 0);
    EXPECT_EQ(sim::ScreenState().minute, 30);
    EXPECT_EQ(sim::ScreenState().daysAdvanced, 1u);
    EXPECT_EQ(Meeting().state, APPT_MET);
    EXPECT_EQ(Contact().affinity, 51);  // 40 + 5 for the outing + 6 for the meal
    EXPECT_EQ(Contact().outings, 1u);
    EXPECT_EQ(world.weekStats.counters[WEEK_OUTINGS], 1u);
    EXPECT_TRUE(LogHas("ACT completed identity=1 activity=0 scene=meal"));
    EXPECT_TRUE(LogHas("ACT released identity=1 activity=0 failed=0"));
    EXPECT_EQ(statusMessage, TextWithArgument("ACT_MEAL_SCENE_DONE", PersonDisplayName(Contact())));
    EXPECT_EQ(G().fades.back().direction, 1);
    EXPECT_EQ(PedIn(slot).creator, host::kPedCreatorAmbient);
}

TEST_F(ActivityScenesTest, TheBillTheClockAndHealthOfAMeal) {
    struct Case {
        const char* name;
        int32_t mood;
        int32_t money;
        uint8_t hour, minute;
        float health, maxHealth;
        int32_t moneyAfter;
        uint8_t hourAfter;
        uint32_t days;
        float healthAfter;
    };
    const Case cases[] = {
        {"a hero's district", 70, 100, 10, 15, 50.0f, 100.0f, 90, 11, 0, 75.0f},
        {"just below a hero's", 69, 100, 22, 0, 90.0f, 100.0f, 85, 23, 0, 100.0f},
        {"a liked district", 40, 100, 23, 30, 160.0f, 176.0f, 85, 0, 1, 176.0f},
        {"just below liked", 39, 100, 0, 0, 10.0f, 100.0f, 80, 1, 0, 35.0f},
        {"$12 pays $12", 0, 12, 12, 0, 100.0f, 100.0f, 0, 13, 0, 100.0f},
        {"a debt pays nothing", 0, -5, 12, 0, 100.0f, 100.0f, -5, 13, 0, 100.0f},
    };
    int32_t slot = Meet(ACTIVITY_MEAL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAgain(slot, ACTIVITY_MEAL);
        world.districtMood[CurrentDistrictId()] = c.mood;
        G().money = c.money;
        sim::ScreenState().hour = c.hour;
        sim::ScreenState().minute = c.minute;
        sim::ScreenState().daysAdvanced = 0;
        PedIn(G().playerIndex).health = c.health;
        PedIn(G().playerIndex).maxHealth = c.maxHealth;
        activityState.stage = STAGE_MEAL_FADED;
        activityState.sceneTick = Tick() - 4700;
        sim::RunFrames(1);
        EXPECT_EQ(activityState.partner, 0u);
        EXPECT_EQ(Meeting().state, APPT_MET);  // the meal counts whatever was paid
        EXPECT_EQ(G().money, c.moneyAfter);
        EXPECT_EQ(sim::ScreenState().hour, c.hourAfter);
        EXPECT_EQ(sim::ScreenState().minute, c.minute);
        EXPECT_EQ(sim::ScreenState().daysAdvanced, c.days);
        EXPECT_EQ(PedIn(G().playerIndex).health, c.healthAfter);
    }
    EXPECT_EQ(MealBill(12), 20);  // outside the twelve districts: full price
}

TEST_F(ActivityScenesTest, APartnerWhosePedVanishedInTheSceneStillHadHerMeal) {
    int32_t slot = Meet(ACTIVITY_MEAL);
    activityState.stage = STAGE_MEAL_FADED;
    activityState.sceneTick = Tick() - 4700;
    sim::RemovePed(slot);
    sim::RunFrames(1);
    EXPECT_EQ(activityState.partner, 0u);
    EXPECT_EQ(Meeting().state, APPT_MET);
    EXPECT_EQ(Contact().outings, 1u);
}

TEST_F(ActivityScenesTest, ANinthEatingTaskIsRefused) {
    Meet(ACTIVITY_WALK);
    std::vector<int32_t> eaters;
    for (int i = 0; i < 9; ++i) eaters.push_back(Place(2380.0f + static_cast<float>(i), -1880.0f, kCivilian, kPointZ));
    for (int32_t e : eaters) PlayEatAnimation(Pool(), RefOf(e));
    EXPECT_EQ(eatTasks.size(), 8u);
    EXPECT_EQ(PedIn(eaters[8]).secondaryTasks[4], 0u);
    // They run out after 4 s, each animation let go and its slot cleared.
    sim::RunFrames(4000 / 16 + 1);
    EXPECT_TRUE(eatTasks.empty());
    EXPECT_EQ(PedIn(eaters[0]).secondaryTasks[4], 0u);
}

TEST_F(ActivityScenesTest, TheChatByTheHashOneLineAtATime) {
    // Identity 1 with no outings: base HashMix32(1) = 1753845952, which is
    // 16 modulo 24, so the lines run from index 16; after the first line the
    // next comes 6500 + HashMix32(1) % 4000 = 8452 ms later, then 6500 +
    // HashMix32(2) % 4000 = 10405 ms later.
    struct Case {
        const char* name;
        int32_t honor;
        uint32_t commitment;
        std::vector<std::string> lines;
        int32_t mood;
    };
    const Case cases[] = {
        {"plain", 0, COMMIT_NONE, {"ACT_CHAT_16", "ACT_CHAT_17", "ACT_CHAT_18"}, 2},
        {"a good name opens warmly", 40, COMMIT_NONE, {"ACT_HONOR_WARM", "ACT_CHAT_17", "ACT_CHAT_18"}, 3},
        {"a wife opens with her own line", 0, COMMIT_MARRIED, {"REL_CHAT_0", "ACT_CHAT_17", "ACT_CHAT_18"}, 2},
    };
    int32_t slot = Meet(ACTIVITY_WALK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.honor = c.honor;
        Contact().commitment = c.commitment;
        StartAgain(slot, ACTIVITY_WALK);
        // The start line shows 5.5 s; the first chat follows it; the fourth
        // would come 8181 ms after the third.
        EXPECT_EQ(LinesDuring(1600), c.lines);
        EXPECT_EQ(activityState.chatCount, 3u);
        EXPECT_EQ(activityState.mood, c.mood);
    }
    // Once all 24 lines were said the partner stays silent.
    activityState.chatMask = 0xFFFFFF;
    activityState.nextChatTick = 0;
    EXPECT_TRUE(LinesDuring(700).empty());
    Contact().commitment = COMMIT_NONE;  // the wife was only for her lines
}

TEST_F(ActivityScenesTest, TalkRepliesMoveTheMoodOncePerKindAndWaitBetween) {
    int32_t slot = Meet(ACTIVITY_WALK);
    // HashMix32(0 outings + 1) & 3 is 0: this partner's jokes fall flat.
    OnActivityTalk(1);
    EXPECT_EQ(subtitle.text, "ACT_REPLY_BAD_JOKE");
    EXPECT_EQ(activityState.mood, -1);
    EXPECT_EQ(activityState.talkMask, 2u);
    EXPECT_EQ(interactionCooldownTick, Tick() + 4000);
    const sim::Task* gesture = sim::TaskAt(PedIn(slot).secondaryTasks[4]);
    ASSERT_NE(gesture, nullptr);
    EXPECT_EQ(gesture->argument, 12);

    sim::AdvanceTicks(2799);
    OnActivityTalk(0);
    EXPECT_EQ(statusMessage, "ACT_TALK_WAIT");
    EXPECT_EQ(activityState.talkTotal, 1u);
    EXPECT_EQ(activityState.mood, -1);

    struct Step {
        uint32_t kind;
        const char* reply;
        int32_t mood;
    };
    const Step steps[] = {
        {0, "ACT_REPLY_CATCHUP", 1},  // first catch-up: + 2
        {0, "ACT_CATCHUP_1", 1},      // the second moves nothing
        {2, "ACT_REPLY_LISTEN", 3},
        {1, "ACT_REPLY_BAD_JOKE", 3},  // a second failed joke costs nothing more
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.reply);
        sim::AdvanceTicks(2800);
        OnActivityTalk(s.kind);
        EXPECT_EQ(subtitle.text, s.reply);
        EXPECT_EQ(activityState.mood, s.mood);
    }
    // With one outing behind her, HashMix32(2) & 3 is 1: the joke lands.
    Contact().outings = 1;
    StartAgain(slot, ACTIVITY_WALK);
    OnActivityTalk(1);
    EXPECT_EQ(subtitle.text, "ACT_REPLY_JOKE");
    EXPECT_EQ(activityState.mood, 2);
}

TEST_F(ActivityScenesTest, StreetActionsOnThePartnerAreTheActivitysChoices) {
    Meet(ACTIVITY_WALK);
    EXPECT_FALSE(OnActivityChoice(2, 0));  // someone else: the street action runs
    EXPECT_TRUE(OnActivityChoice(1, 0));   // greet: catch up first
    EXPECT_EQ(subtitle.text, "ACT_REPLY_CATCHUP");
    sim::AdvanceTicks(2800);
    EXPECT_TRUE(OnActivityChoice(1, 0));  // then a joke
    EXPECT_EQ(subtitle.text, "ACT_REPLY_BAD_JOKE");
    sim::AdvanceTicks(2800);
    EXPECT_TRUE(OnActivityChoice(1, 2));  // defuse: listen
    EXPECT_EQ(subtitle.text, "ACT_REPLY_LISTEN");
    EXPECT_TRUE(OnActivityChoice(1, 1));  // provoke: the argument ends it
    EXPECT_EQ(subtitle.text, "ACT_ABORT_ARGUMENT");
    EXPECT_EQ(activityState.partner, 0u);
    EXPECT_EQ(Contact().anger, 30u);
    EXPECT_EQ(Contact().grievance, 21u);  // max(0, 15), then + 6 for the failure
    EXPECT_EQ(Meeting().state, APPT_CANCELLED);
}

TEST_F(ActivityScenesTest, ThePartnerSeesDeedsWithin35MetresInSight) {
    struct Case {
        const char* name;
        float distance;
        bool connected;
        bool ends;
        uint32_t space;
    };
    const Case cases[] = {
        {"a stranger provoked at 30 m", 30.0f, false, true, 8},
        {"a friend of hers provoked at 30 m", 30.0f, true, true, 20},
        {"a stranger provoked at 36 m", 36.0f, false, false, 0},
    };
    int32_t slot = Meet(ACTIVITY_WALK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t victim = PlaceRegistered(kContactX, kContactY + c.distance);
        const uint32_t victimId = IdOf(victim);
        Person(victim).position = Vec3f{kContactX, kContactY + c.distance, kPointZ};
        if (c.connected) {
            ASSERT_TRUE(AddConnection(world, 1, victimId, 1));
        }
        Contact().anger = 0;  // what the last witnessed deed left
        Contact().grievance = 0;
        StartAgain(slot, ACTIVITY_WALK);
        Contact().space = 0;
        statusMessage.clear();
        OnActivityWitness(victimId, 1);
        EXPECT_EQ(activityState.partner == 0, c.ends);
        EXPECT_EQ(Contact().space, c.space);
        EXPECT_EQ(statusMessage, c.ends ? "ACT_WITNESS_CANCEL" : "");
        if (c.ends) {
            EXPECT_EQ(subtitle.text, "ACT_WITNESS_PROVOKE");
        }
        sim::RemovePed(victim);
    }
}

TEST_F(ActivityScenesTest, HelpSeenByThePartnerCountsOnceAndSheSpeaksOfItLater) {
    Meet(ACTIVITY_WALK);
    int32_t helped = PlaceRegistered(kContactX + 10.0f, kContactY);
    Person(helped).position = Vec3f{kContactX + 10.0f, kContactY, kPointZ};
    Contact().space = 10;
    OnActivityWitness(IdOf(helped), 0);
    OnActivityWitness(IdOf(helped), 0);
    EXPECT_EQ(activityState.mood, 2);
    // 2 as the partner who saw it, and 5 / 2 = 2 as a journal person who
    // witnessed a help for the community's memory.
    EXPECT_EQ(Contact().affinity, 44);
    EXPECT_EQ(Contact().space, 7u);
    EXPECT_EQ(activityState.partner, 1u);
    std::vector<std::string> lines = LinesDuring(700);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "ACT_WITNESS_HELP");
}

TEST_F(ActivityScenesTest, ADriveBoardsRidesAndEndsStoppedWithThePartnerLeftAboard) {
    G().tasksRun = true;
    int32_t car = CarWithPlayer();
    int32_t slot = Meet(ACTIVITY_DRIVE);
    EXPECT_EQ(statusMessage, "ACT_DRIVE_BOARD_HINT");
    sim::RunFrames(1);
    EXPECT_EQ(activityState.stage, STAGE_BOARDING);
    const sim::Task* board = sim::TaskAt(PedIn(slot).primaryTasks[3]);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->kind, sim::TaskKind::EnterPassenger);
    EXPECT_EQ(board->argument, 8);  // seat 0's door
    sim::RunFrames(2000 / 16 + 2);
    EXPECT_EQ(PedIn(slot).vehicle, car);
    EXPECT_EQ(activityState.stage, STAGE_ABOARD);
    EXPECT_TRUE(LogHas("ACT passenger aboard identity=1"));

    // 12.5 m/s: 500 m in 40 s, and the drive needs 45 s.
    Car(car).moveSpeed = host::HostVec3{0.0f, 0.25f, 0.0f};
    sim::RunFrames(45000 / 16 + 2);
    EXPECT_TRUE(activityState.stopAnnounced);
    EXPECT_EQ(statusMessage, "ACT_DRIVE_STOP");
    EXPECT_EQ(activityState.partner, 1u);  // not while the car moves
    Car(car).moveSpeed = host::HostVec3{};
    sim::RunFrames(1);
    EXPECT_EQ(activityState.partner, 0u);
    EXPECT_TRUE(LogHas("ACT completed identity=1 activity=2"));
    EXPECT_EQ(Meeting().state, APPT_MET);
    // Left seated: on the drop-off list for 120 s, still held.
    ASSERT_EQ(dropOffList.size(), 1u);
    EXPECT_EQ(dropOffList[0].identity, 1u);
    EXPECT_EQ(dropOffList[0].untilTick, Tick() + 120000);
    EXPECT_EQ(PedIn(slot).creator, host::kPedCreatorMission);
}

TEST_F(ActivityScenesTest, ThreeCrashesFourSecondsApartEndTheDrive) {
    G().tasksRun = true;
    int32_t car = CarWithPlayer();
    Meet(ACTIVITY_DRIVE);
    sim::RunFrames(2000 / 16 + 3);
    ASSERT_EQ(activityState.stage, STAGE_ABOARD);
    activityState.nextChatTick = Tick() + 600000;  // no chat over the warnings
    struct Crash {
        uint32_t waitMs;
        float health;
        uint32_t warnings;
        const char* line;
    };
    const Crash crashes[] = {
        {16, 965.0f, 1, "BOUND_DRIVE_WARN"},  // 35 lost
        {1000, 900.0f, 1, nullptr},           // 65 lost, but within 4 s of the first
        {4000, 871.0f, 1, nullptr},           // 29 lost: no crash
        {16, 841.0f, 2, "BOUND_DRIVE_WARN"},  // 30 lost, 5 s after the first
        {4000, 800.0f, 3, "BOUND_DRIVE_END"},
    };
    for (const Crash& c : crashes) {
        SCOPED_TRACE(c.health);
        sim::RunFrames(static_cast<int>(c.waitMs / 16) - 1);
        subtitle.text.clear();
        Car(car).health = c.health;
        sim::RunFrames(1);
        EXPECT_EQ(Contact().driveWarnings, c.warnings);
        EXPECT_EQ(subtitle.text, c.line ? c.line : "");
    }
    EXPECT_EQ(activityState.partner, 0u);
    EXPECT_EQ(Contact().space, 36u);            // 12 a crash
    EXPECT_EQ(Contact().affinity, 40 - 9 - 6);  // 3 a crash, 6 for the failure
    EXPECT_EQ(Meeting().state, APPT_CANCELLED);
}

TEST_F(ActivityScenesTest, ABlockedDoorIsRetriedFiveSecondsAfterThirtySeconds) {
    CarWithPlayer();
    int32_t slot = Meet(ACTIVITY_DRIVE);  // the game plays no tasks: she never gets in
    sim::RunFrames(1);
    const host::HostAddress first = PedIn(slot).primaryTasks[3];
    ASSERT_NE(first, 0u);
    sim::RunFrames(30000 / 16);
    EXPECT_EQ(statusMessage, "ACT_DRIVE_DOOR_BLOCKED");
    EXPECT_EQ(activityState.stage, STAGE_TOGETHER);
    EXPECT_EQ(PedIn(slot).primaryTasks[3], 0u);
    sim::RunFrames(5000 / 16 + 1);
    EXPECT_EQ(activityState.stage, STAGE_BOARDING);
    EXPECT_NE(PedIn(slot).primaryTasks[3], 0u);
    EXPECT_NE(PedIn(slot).primaryTasks[3], first);
}

TEST_F(ActivityScenesTest, SeatsAreReservedOncePerPedWithinTheFirstThree) {
    int32_t car = sim::SpawnVehicle(400, 2390.0f, -1880.0f, kPointZ, 4);
    const host::HostAddress address = sim::VehicleAddress(car);
    int32_t a = Place(2391.0f, -1880.0f, kCivilian, kPointZ);
    int32_t b = Place(2392.0f, -1880.0f, kCivilian, kPointZ);
    int32_t c = Place(2393.0f, -1880.0f, kCivilian, kPointZ);
    int32_t d = Place(2394.0f, -1880.0f, kCivilian, kPointZ);
    sim::PutPedInVehicle(d, car, 0);  // seat 0 taken
    EXPECT_EQ(ReserveVehicleSeat(RefOf(a), address), 1);
    EXPECT_EQ(ReserveVehicleSeat(RefOf(a), address), 1);  // the same again
    EXPECT_EQ(ReserveVehicleSeat(RefOf(b), address), 2);
    // Seats 1 and 2 stand empty and seat 3 is free, but the first two are
    // promised and only the first three are handed out: a car is ready for a
    // passenger by the reservation's rule, not by the empty seats.
    EXPECT_EQ(FirstFreePassengerSeat(address), 1);
    EXPECT_EQ(ReservableSeat(RefOf(c), address), -1);
    EXPECT_EQ(ReserveVehicleSeat(RefOf(c), address), -1);
    // Someone on the way in blocks new reservations, not held ones.
    Car(car).gettingIn = 1;
    EXPECT_EQ(ReserveVehicleSeat(RefOf(a), address), 1);
    Car(car).gettingIn = 0;
    // After 30 s the reservations are stale.
    sim::AdvanceTicks(30000);
    EXPECT_EQ(ReserveVehicleSeat(RefOf(c), address), 1);
    EXPECT_EQ(seatReservations.size(), 1u);
}

}  // namespace
