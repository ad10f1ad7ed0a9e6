#include "phone/meetings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "meeting_scene.h"
#include "runtime/language_catalog.h"
#include "runtime/status_banner.h"
#include "world/ped_holds.h"
#include "world/person_queries.h"
#include "phone/romance.h"
#include "society/spawning.h"

namespace {

TEST(RouteWatchTest, StuckAfterTwelveSecondsWithoutASquareMetreOfProgress) {
    struct Step {
        float distanceSq;
        uint32_t now;
        bool stuck;
    };
    const Step steps[] = {
        {100.0f, 1000, false},  // the first look records
        {99.5f, 5000, false},   // half a square metre is no progress
        {99.5f, 13000, true},   // 12 s since 1000
        {98.9f, 13500, false},  // more than one closer: progress
        {98.0f, 25499, false},  // 11999 ms
        {98.0f, 25500, true},   // 12000 ms
        {15.0f, 40000, false},  // progress
        {15.5f, 60000, false},  // within 4 m it is never stuck
        {16.5f, 60000, true},   // beyond 4 m, 20 s after the last progress
    };
    RouteWatch watch;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.distanceSq) + " at " + std::to_string(s.now));
        EXPECT_EQ(IsRouteStuck(watch, s.distanceSq, s.now), s.stuck);
    }
    // An unwatched watchdog (tick 0) records whatever its best.
    RouteWatch fresh{1.0f, 0};
    EXPECT_FALSE(IsRouteStuck(fresh, 500.0f, 7));
    EXPECT_EQ(fresh.best, 500.0f);
    EXPECT_EQ(fresh.tick, 7u);
}

class MeetingTest : public MeetingScene {
protected:
    // A contact 30 m north of the meeting point, invited to a meal at the
    // Cluckin' Bell; the player waits 2.2 m from the point.
    int32_t InviteContact(uint32_t activity = ACTIVITY_MEAL) {
        int32_t slot = PlaceContact(kPointX, kPointY + 30.0f);
        Invite(1, activity);
        EXPECT_EQ(world.appointments.size(), 1u);
        return slot;
    }
    static Appointment& Meeting() { return world.appointments.at(0); }
    static size_t LogCount(const std::string& text) {
        size_t n = 0;
        for (const std::string& line : sim::MainLogTexts()) n += line == text ? 1 : 0;
        return n;
    }
    // A wedding due at Grove Street (its point 2485, -1688) with the bride 3 m
    // north of CJ, who holds a pistol; her slot.
    int32_t BrideBesideArmedCj() {
        sim::AddStreet(2495.0f, -1688.0f, kGround, 60.0f);
        MovePlayer(2486.0f, -1686.0f);
        // A woman's model, so that the registry keeps her female.
        int32_t slot = sim::SpawnAmbientPed(12, kCivilian, 2486.0f, -1683.0f, kPointZ);
        Register();
        PersonRecord& her = Person(slot);
        her.journal = 1;
        her.knowledge |= 1;
        her.present = 1;
        her.romanceLevel = 3;
        her.affinity = 80;
        her.dates = 6;
        her.commitment = COMMIT_BOOKED;
        her.ceremonyVenue = 1;
        her.partnerSince = 1;
        her.engagedAt = 1;
        EXPECT_TRUE(AddAppointment(world, 1, 2485.0f, -1688.0f, kPointZ, 0, kVenueGraceMs));
        Meeting().activity = kCeremonyActivity;
        sim::Ped& cj = PedIn(G().playerIndex);
        cj.weapons[0] = 22;
        cj.ammo[0] = 50;
        cj.currentWeaponSlot = 0;
        return slot;
    }
    static float DistanceToPoint(int32_t slot) {
        const host::HostVec3& p = PedIn(slot).position;
        return std::sqrt((p.x - kPointX) * (p.x - kPointX) + (p.y - kPointY) * (p.y - kPointY) +
                         (p.z - kPointZ) * (p.z - kPointZ));
    }
};

TEST_F(MeetingTest, TheCountdownTakesAtMostAQuarterSecondOfAFrame) {
    InviteContact();
    sim::RunFrames(1);
    EXPECT_EQ(Meeting().msUntilStart, 19984u);  // one 16 ms frame
    sim::AdvanceTicks(2000);
    sim::RunFrames(1);
    EXPECT_EQ(Meeting().msUntilStart, 19734u);  // a 2016 ms frame counts 250
    EXPECT_EQ(Meeting().state, APPT_SCHEDULED);

    // Due once the start runs out, then the person waits out the grace.
    Meeting().msUntilStart = 10;
    sim::RunFrames(1);
    EXPECT_EQ(Meeting().state, APPT_DUE);
    EXPECT_EQ(Meeting().msUntilStart, 0u);
    EXPECT_EQ(Meeting().graceMs, 480000u);
    sim::RunFrames(1);
    EXPECT_EQ(Meeting().graceMs, 479984u);
}

TEST_F(MeetingTest, AMissedMeetingIsCancelledWithItsBannerAndADeadPersonsWithout) {
    int32_t slot = InviteContact();
    Meeting().state = APPT_DUE;
    Meeting().graceMs = 20;
    sim::RunFrames(2);
    EXPECT_EQ(Meeting().state, APPT_CANCELLED);
    EXPECT_EQ(Meeting().graceMs, 0u);
    EXPECT_EQ(statusMessage, TextWithArgument("PHONE_MEETING_MISSED", PersonDisplayName(Person(slot))));
    EXPECT_TRUE(meetingRuntimes.empty());
    EXPECT_TRUE(G().blips.empty());

    // A new appointment, and the person dies during the countdown.
    sim::AdvanceTicks(60000);
    Invite(1, ACTIVITY_MEAL);
    ASSERT_EQ(Meeting().state, APPT_SCHEDULED);
    statusMessage.clear();
    Person(slot).alive = 0;
    PedIn(slot).health = 0.0f;
    sim::RunFrames(1);
    EXPECT_EQ(Meeting().state, APPT_CANCELLED);
    EXPECT_EQ(statusMessage, "");
}

TEST_F(MeetingTest, TheInvitedPersonWalksOverArrivesAndWaitsForTheStart) {
    G().tasksRun = true;
    int32_t slot = InviteContact();
    Meeting().msUntilStart = 60000;  // the person arrives well before the start
    sim::RunFrames(1);
    EXPECT_TRUE(LogHas("MEETING sidewalk resolved identity=1 x=2387.000000 y=-1898.000000 z=14.500000"));
    ASSERT_EQ(G().blips.size(), 1u);
    const sim::Blip& blip = G().blips.begin()->second;
    EXPECT_EQ(blip.point.x, kPointX);
    EXPECT_EQ(blip.point.y, kPointY);
    EXPECT_EQ(blip.sprite, 37);
    EXPECT_EQ(blip.display, 1);
    EXPECT_EQ(blip.colour, 2);
    // Held while it comes, and walking to the player, who waits by the point.
    EXPECT_EQ(PedIn(slot).creator, host::kPedCreatorMission);
    const sim::Task* walk = sim::TaskAt(PedIn(slot).primaryTasks[3]);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->kind, sim::TaskKind::GoToPoint);
    EXPECT_EQ(walk->point.x, 2388.0f);
    EXPECT_EQ(walk->point.y, -1896.0f);

    // About 31 m at 1.5 m/s.
    sim::RunFrames(1350);
    EXPECT_LE(DistanceToPoint(slot), 4.0f);
    EXPECT_EQ(statusMessage, TextWithArgument("PHONE_ARRIVED", PersonDisplayName(Person(slot))));
    const host::HostAddress waitTask = PedIn(slot).primaryTasks[3];
    const sim::Task* wait = sim::TaskAt(waitTask);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->kind, sim::TaskKind::Attend);
    EXPECT_EQ(wait->argument, 480000);
    // Arrived before the start: still scheduled, nothing started.
    EXPECT_EQ(Meeting().state, APPT_SCHEDULED);
    EXPECT_FALSE(meetingRuntimes.at(1).started);

    // Due, with both together in sight: the wait is taken back and the meal
    // starts; the activity keeps her by CJ with its own task from then on.
    Meeting().msUntilStart = 1;
    sim::RunFrames(1);
    EXPECT_EQ(Meeting().state, APPT_DUE);
    EXPECT_TRUE(sim::TaskAt(waitTask)->disposed);  // the activity's tasks may have moved the task list
    EXPECT_TRUE(meetingRuntimes.at(1).started);
    EXPECT_EQ(activityState.partner, 1u);
    EXPECT_TRUE(LogHas("ACT started identity=1 activity=0"));
    sim::RunFrames(30);
    const sim::Task* attend = sim::TaskAt(PedIn(slot).primaryTasks[3]);
    ASSERT_NE(attend, nullptr);
    EXPECT_EQ(attend->kind, sim::TaskKind::Attend);
    EXPECT_EQ(attend->argument, 60000);
    EXPECT_EQ(activityState.partnerPed.task, PedIn(slot).primaryTasks[3]);
}

TEST_F(MeetingTest, ABlockedRouteIsRetriedTwiceThenTheMeetingIsCancelled) {
    int32_t slot = InviteContact();  // the game plays no tasks: the person never moves
    // Its plan for today is made: no plan mail takes the notice once the
    // meeting is off.
    world.persons[0].lastActivityDay = static_cast<uint32_t>(world.clock / 1440 + 1);
    sim::RunFrames(1);
    ASSERT_NE(PedIn(slot).primaryTasks[3], 0u);
    sim::RunFrames(12000 / 16 + 2);
    EXPECT_EQ(LogCount("MEETING path retry identity=1"), 1u);
    // The point moves to the sidewalk node nearest the walk target (the
    // player at 2388, -1896): the node at 2387, -1888, 8.06 m away; the node
    // at the old point is closer than 3 m.
    EXPECT_EQ(Meeting().x, 2387.0f);
    EXPECT_EQ(Meeting().y, -1888.0f);
    sim::RunFrames(12000 / 16 + 2);
    EXPECT_EQ(LogCount("MEETING path retry identity=1"), 2u);
    EXPECT_TRUE(IsMeetingActive(Meeting()));
    sim::RunFrames(12000 / 16 + 2);
    EXPECT_EQ(Meeting().state, APPT_CANCELLED);
    EXPECT_EQ(statusMessage, "MEET_ROUTE_BLOCKED");
    EXPECT_EQ(PedIn(slot).primaryTasks[3], 0u);
    EXPECT_EQ(PedIn(slot).creator, host::kPedCreatorAmbient);  // released
}

TEST_F(MeetingTest, ARetryNeverMovesAWeddingsPointOffItsVenue) {
    // A wedding booked at Grove Street (2495, -1688): its street, CJ by the
    // sidewalk point 10 m west of the venue and the bride 30 m north of it.
    // (A booking whose appointment is not at its venue is called off within
    // a second.)
    sim::AddStreet(2495.0f, -1688.0f, kGround, 60.0f);
    MovePlayer(2486.0f, -1686.0f);
    int32_t slot = PlaceContact(2485.0f, -1658.0f);
    // Engaged at minute 1 with the wedding booked at the first venue.
    Person(slot).commitment = COMMIT_BOOKED;
    Person(slot).ceremonyVenue = 1;
    Person(slot).partnerSince = 1;
    Person(slot).engagedAt = 1;
    ASSERT_TRUE(AddAppointment(world, 1, 2485.0f, -1688.0f, kPointZ, kVenueStartMs, kVenueGraceMs));
    Meeting().activity = kCeremonyActivity;
    sim::RunFrames(12000 / 16 + 3);
    EXPECT_EQ(LogCount("MEETING path retry identity=1"), 1u);
    EXPECT_EQ(Meeting().x, 2485.0f);
    EXPECT_EQ(Meeting().y, -1688.0f);
    EXPECT_EQ(Person(slot).commitment, static_cast<uint32_t>(COMMIT_BOOKED));
}

TEST_F(MeetingTest, ADriveWaitsForTheCarAndHintsAtMostEveryTwentySeconds) {
    G().tasksRun = true;
    InviteContact(ACTIVITY_DRIVE);
    // A drive meets at a venue farther off; here it meets by the Cluckin' Bell.
    Meeting().x = kPointX;
    Meeting().y = kPointY;
    Meeting().z = kPointZ;
    Meeting().msUntilStart = 0;
    sim::RunFrames(1);
    EXPECT_EQ(statusMessage, "ACT_DRIVE_CAR_REQUIRED");
    statusMessage.clear();
    sim::RunFrames(19000 / 16);
    EXPECT_NE(statusMessage, "ACT_DRIVE_CAR_REQUIRED");
    sim::RunFrames(1100 / 16);
    EXPECT_EQ(statusMessage, "ACT_DRIVE_CAR_REQUIRED");
    EXPECT_FALSE(meetingRuntimes.at(1).started);
}

TEST_F(MeetingTest, AFarUnseenPersonIsPlacedNearThePointWhileThePlayerIsNear) {
    int32_t slot = PlaceContact(kPointX, kPointY + 50.0f);  // 50 m: beyond 40 m
    G().cameraHeading = 3.14159265f;                        // the camera looks south, away from it
    Invite(1, ACTIVITY_MEAL);
    sim::RunFrames(1);
    EXPECT_TRUE(LogHas("MEETING moved distant contact identity=1"));
    EXPECT_GE(DistanceToPoint(slot), 8.0f);
    EXPECT_LE(DistanceToPoint(slot), 30.0f);

    // With the player more than 80 m away, nobody is placed.
    sim::AdvanceTicks(60000);
    world.appointments.clear();
    meetingRuntimes.clear();
    PedIn(slot).position = host::HostVec3{kPointX, kPointY + 50.0f, kPointZ};
    MovePlayer(kPointX, kPointY - 85.0f);
    G().cameraHeading = 3.14159265f;
    size_t before = LogCount("MEETING moved distant contact identity=1");
    Invite(1, ACTIVITY_MEAL);
    sim::RunFrames(5);
    EXPECT_EQ(LogCount("MEETING moved distant contact identity=1"), before);
}

TEST_F(MeetingTest, AnAbsentPersonWithoutAnArrivalPointIsLoggedOnTheFirstFailure) {
    // A meeting north of the origin, where the street has one pedestrian node
    // 4 m east of the point: the point moves onto it, and no arrival point
    // lies 12 m or more around it.
    MovePlayer(0.0f, 90.0f, 1.0f);
    int32_t slot = PlaceContact(5.0f, 95.0f);
    sim::AddPedPathNode(4.0f, 100.0f, 0.0f);
    ASSERT_TRUE(AddAppointment(world, 1, 0.0f, 100.0f, 1.0f, 20000, 480000));
    sim::RemovePed(slot);
    sim::RunFrames(10000 / 16);
    EXPECT_TRUE(LogHas("MEETING sidewalk resolved identity=1 x=4.000000 y=100.000000 z=1.000000"));
    EXPECT_EQ(LogCount("MEETING no safe arrival point identity=1"), 1u);
    EXPECT_EQ(meetingRuntimes.at(1).spawnFailures, 4u);  // every 3 s: 0, 3, 6, 9 s
}

// A wedding due at Grove Street with the bride beside CJ, who holds a pistol:
// the ceremony cannot start. It is tried again every 3 s, not every frame:
// one "ACT released" line per try, the banner once, and her hold (with its
// guard) kept between the tries.
TEST_F(MeetingTest, ARefusedCeremonyStartWaitsThreeSecondsAndShowsItsBannerOnce) {
    const int32_t slot = BrideBesideArmedCj();
    sim::Ped& cj = PedIn(G().playerIndex);
    const std::string released = "ACT released identity=1 activity=3 failed=0";

    sim::RunFrames(2);
    ASSERT_EQ(Meeting().state, static_cast<uint32_t>(APPT_DUE));
    EXPECT_EQ(LogCount(released), 1u);
    EXPECT_EQ(statusMessage, "REL_NEARBY");
    statusMessage.clear();
    sim::RunFrames(2896 / 16);
    EXPECT_EQ(LogCount(released), 1u);
    sim::RunFrames(10);
    EXPECT_EQ(LogCount(released), 2u);
    EXPECT_EQ(statusMessage, "");  // the same reason: no banner again
    EXPECT_EQ(LogCount("OUTING protected identity=1"), 1u);
    EXPECT_EQ(PedIn(slot).creator, host::kPedCreatorMission);
    EXPECT_EQ(CeremonyStage(), 0u);

    // The pistol put away, the next try opens the ceremony.
    cj.weapons[0] = 0;
    sim::RunFrames(3000 / 16 + 1);
    EXPECT_EQ(LogCount("REL ceremony started identity=1"), 1u);
    EXPECT_EQ(CeremonyStage(), static_cast<uint32_t>(STAGE_CEREMONY_OPEN));
    EXPECT_EQ(LogCount(released), 2u);
}

// The refusal's banner comes back with the refusal: CJ walks 30 m away from
// the wedding's point and back, still armed, and the next try shows
// "REL_NEARBY" again; standing there, the try after that does not.
TEST_F(MeetingTest, ARefusedCeremonyShowsItsBannerAgainWhenCjComesBack) {
    BrideBesideArmedCj();
    const std::string released = "ACT released identity=1 activity=3 failed=0";
    sim::RunFrames(2);
    ASSERT_EQ(LogCount(released), 1u);
    EXPECT_EQ(statusMessage, "REL_NEARBY");
    statusMessage.clear();

    MovePlayer(2486.0f, -1718.0f);
    sim::RunFrames(1000 / 16);
    EXPECT_EQ(LogCount(released), 1u);
    EXPECT_EQ(statusMessage, "");
    MovePlayer(2486.0f, -1686.0f);
    sim::RunFrames(2000 / 16 + 2);
    EXPECT_EQ(LogCount(released), 2u);
    EXPECT_EQ(statusMessage, "REL_NEARBY");

    statusMessage.clear();
    sim::RunFrames(3000 / 16 + 1);
    EXPECT_EQ(LogCount(released), 3u);
    EXPECT_EQ(statusMessage, "");
    EXPECT_EQ(CeremonyStage(), 0u);
}

// A person asked to spawn for a meeting that ends while her model still
// loads never lands: the pending request ends with the meeting.
TEST_F(MeetingTest, AForcedSpawnOfAMeetingThatEndedNeverLands) {
    int32_t slot = InviteContact(ACTIVITY_MEAL);
    sim::RemovePed(slot);
    sim::RunFrames(2);  // the registry lets her identity go
    world.persons.at(0).present = 1;
    G().modelLoadMs = 5000;
    for (int i = 0; i < 300 && !SpawnRequestPending(); ++i) sim::RunFrames(1);
    ASSERT_TRUE(SpawnRequestPending());
    Meeting().state = APPT_CANCELLED;  // called off on the phone
    sim::RunFrames(1);
    EXPECT_FALSE(SpawnRequestPending());
    sim::RunFrames(6000 / 16);
    EXPECT_FALSE(LogHas("RESTORED identity=1 model=7 natural"));
    EXPECT_TRUE(pedHolds.empty());
}

}  // namespace
