#include "phone/appointments.h"

#include <gtest/gtest.h>

#include <string>

#include "meeting_scene.h"
#include "world/world.h"
#include "phone/activities.h"

namespace {

std::string KeyOf(const VenueRow* row) { return row != nullptr ? row->key : "(none)"; }

// A World of `count` calm contacts that may be invited.
World InvitableWorld(size_t count) {
    World w = ConstructWorld();
    for (size_t i = 0; i < count; ++i) {
        PersonRecord& p = AddPersonRecord(w, 0);
        p.present = 1;
        p.journal = 1;
        p.affinity = 30;
    }
    return w;
}

TEST(VenueTest, PickVenueByActivityPositionAndSeed) {
    // Squared plane distances worked out from the venue table. From the
    // origin the venues between 120 m and 4 km, nearest first, begin ZERO
    // (5033984), COMEALOT (5161360), BURGER (5484452); HashMix32 of the seeds
    // 0, 1 and 14 is 0, 1753845952 and 2911091942, i.e. 0, 1 and 2 mod 3.
    struct Case {
        float x, y;
        uint32_t seed, activity;
        const char* key;
    };
    const Case cases[] = {
        {2495, -1688, 0, 0, "VENUE_CLUCKIN"},   // Cluckin' 53704, Pizza 166024
        {-2240, 128, 0, 0, "VENUE_BURGER"},     // the San Fierro burger place
        {20000, 20000, 0, 0, "VENUE_CLUCKIN"},  // a meal is had however far away
        {0, 0, 5, 1, "VENUE_BOTTLES"},          // pool is always at the bar
        {0, 0, 0, 2, "VENUE_ZERO"},             // a drive: one of the three nearest
        {0, 0, 1, 2, "VENUE_COMEALOT"},
        {0, 0, 14, 3, "VENUE_BURGER"},          // a walk likewise
        {1952, -1682, 0, 2, "VENUE_ALHAMBRA"},  // exactly 120 m counts
        {1951, -1682, 0, 2, "VENUE_PIZZA"},     // 119 m does not: Pizza 39092 is next
        {20000, 20000, 0, 2, "(none)"},         // nothing within 4 km
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " seed " + std::to_string(c.seed) +
                     " activity " + std::to_string(c.activity));
        EXPECT_EQ(KeyOf(PickVenue(c.x, c.y, c.seed, c.activity)), c.key);
    }
}

TEST(VenueTest, CeremonyChoicesAndNamesNearAPoint) {
    const struct {
        uint32_t choice;
        const char* key;
    } ceremonies[] = {{0, "VENUE_GROVE"},    {1, "VENUE_GROVE"}, {2, "VENUE_ZERO"},
                      {3, "VENUE_COMEALOT"}, {4, "VENUE_GROVE"}, {5, "VENUE_ZERO"}};
    for (const auto& c : ceremonies) {
        SCOPED_TRACE(c.choice);
        EXPECT_EQ(std::string(CeremonyVenue(c.choice).key), c.key);
    }
    EXPECT_EQ(VenueKeyNear(1891.9f, -1682.0f), "VENUE_ALHAMBRA");  // 59.9 m
    EXPECT_EQ(VenueKeyNear(1892.0f, -1682.0f), "");                // 60 m
    EXPECT_EQ(VenueKeyNear(2105.0f, -1750.0f), "VENUE_PIZZA");
}

TEST(AppointmentTest, EightActiveAppointmentsAreTheMostAndAnInactiveOneGivesWay) {
    World w = InvitableWorld(10);
    for (uint32_t id = 1; id <= 8; ++id) ASSERT_TRUE(AddAppointment(w, id, 1, 2, 3, 20000, 480000));
    EXPECT_FALSE(AddAppointment(w, 9, 1, 2, 3, 20000, 480000));
    EXPECT_EQ(w.appointments.size(), 8u);

    w.appointments[2].state = APPT_MET;  // person 3's meeting happened
    EXPECT_TRUE(AddAppointment(w, 9, 4, 5, 6, 15000, 300000));
    ASSERT_EQ(w.appointments.size(), 8u);
    EXPECT_EQ(w.appointments[2].personId, 4u);  // the met entry is gone
    const Appointment& added = w.appointments.back();
    EXPECT_EQ(added.personId, 9u);
    EXPECT_EQ(added.state, APPT_SCHEDULED);
    EXPECT_EQ(added.msUntilStart, 15000u);
    EXPECT_EQ(added.graceMs, 300000u);
    EXPECT_EQ(added.x, 4.0f);
    EXPECT_EQ(added.z, 6.0f);
    EXPECT_EQ(added.activity, 0u);

    // A person with an active appointment gets no second one; a cancelled
    // entry of the person is reused where it stands.
    EXPECT_FALSE(AddAppointment(w, 9, 0, 0, 0, 1, 1));
    w.appointments[0].state = APPT_CANCELLED;
    w.appointments[0].activity = 2;
    EXPECT_TRUE(AddAppointment(w, 1, 7, 8, 9, 20000, 480000));
    EXPECT_EQ(w.appointments[0].personId, 1u);
    EXPECT_EQ(w.appointments[0].state, APPT_SCHEDULED);
    EXPECT_EQ(w.appointments[0].activity, 0u);
    EXPECT_EQ(w.appointments[0].y, 8.0f);

    // Nobody who cannot be invited, and no unknown id.
    w.persons[9].journal = 0;
    EXPECT_FALSE(AddAppointment(w, 10, 0, 0, 0, 1, 1));
    EXPECT_FALSE(AddAppointment(w, 0, 0, 0, 0, 1, 1));
    EXPECT_FALSE(AddAppointment(w, 11, 0, 0, 0, 1, 1));
}

TEST(AppointmentTest, WhyAPersonCannotBeInvited) {
    struct Case {
        const char* what;
        void (*change)(World&);
        uint32_t id;
        const char* key;
    };
    const Case cases[] = {
        {"free", [](World&) {}, 1, ""},
        {"id 0", [](World&) {}, 0, "PHONE_UNAVAILABLE"},
        {"unknown id", [](World&) {}, 3, "PHONE_UNAVAILABLE"},
        {"dead", [](World& w) { w.persons[0].alive = 0; }, 1, "PHONE_UNAVAILABLE"},
        {"absent", [](World& w) { w.persons[0].present = 0; }, 1, "PHONE_UNAVAILABLE"},
        {"not a contact", [](World& w) { w.persons[0].journal = 0; }, 1, "PHONE_UNAVAILABLE"},
        {"robbed", [](World& w) { w.persons[0].robbed = 1; }, 1, "PHONE_INVITE_REFUSED"},
        {"blocked", [](World& w) { w.persons[0].blocked = 1; }, 1, "PHONE_INVITE_REFUSED"},
        {"feud", [](World& w) { w.persons[0].feud = 1; }, 1, "PHONE_INVITE_REFUSED"},
        {"anger 25", [](World& w) { w.persons[0].anger = 25; }, 1, "PHONE_INVITE_REFUSED"},
        {"anger 24", [](World& w) { w.persons[0].anger = 24; }, 1, ""},
        {"grievance 30", [](World& w) { w.persons[0].grievance = 30; }, 1, "PHONE_INVITE_REFUSED"},
        {"grudge 30", [](World& w) { w.persons[0].grudge = 30; }, 1, "PHONE_INVITE_REFUSED"},
        {"indoors", [](World& w) { w.persons[0].area = 3; }, 1, "PHONE_INVITE_REJECT"},
        {"affinity 19", [](World& w) { w.persons[0].affinity = 19; }, 1, "PHONE_INVITE_REJECT"},
        {"busy", [](World& w) { w.persons[0].busyUntil = 501; }, 1, "TXT_AVAIL_BUSY"},
        {"busy until now", [](World& w) { w.persons[0].busyUntil = 500; }, 1, ""},
        {"meeting due",
         [](World& w) {
             w.appointments.push_back(Appointment{1, APPT_DUE});
         },
         1, "PHONE_INVITE_ACTIVE"},
        {"meeting met",
         [](World& w) {
             w.appointments.push_back(Appointment{1, APPT_MET});
         },
         1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w = InvitableWorld(2);
        w.clock = 500;
        c.change(w);
        const PersonRecord before = w.persons[0];
        EXPECT_EQ(InviteReplyKey(w, c.id), c.key);
        // Asking changes nothing, however often.
        EXPECT_EQ(InviteReplyKey(w, c.id), c.key);
        EXPECT_EQ(w.persons[0].recentContacts, before.recentContacts);
        EXPECT_EQ(w.persons[0].lastContact, before.lastContact);
        EXPECT_EQ(w.persons[0].space, before.space);
    }
}

class InviteTest : public MeetingScene {};

TEST_F(InviteTest, AMealInvitationMeetsAtTheNearestFoodPlaceOnItsSidewalk) {
    int32_t slot = PlaceContact(2370.0f, -1880.0f);
    Invite(1, ACTIVITY_MEAL);
    EXPECT_EQ(phoneState.notice, "Tamam! Cluckin' Bell civarında buluşalım.");
    ASSERT_EQ(world.appointments.size(), 1u);
    const Appointment& a = world.appointments[0];
    EXPECT_EQ(a.personId, 1u);
    EXPECT_EQ(a.state, APPT_SCHEDULED);
    EXPECT_EQ(a.msUntilStart, 20000u);
    EXPECT_EQ(a.graceMs, 480000u);
    EXPECT_EQ(a.x, kPointX);
    EXPECT_EQ(a.y, kPointY);
    EXPECT_EQ(a.z, kPointZ);
    EXPECT_EQ(a.activity, ACTIVITY_MEAL);
    EXPECT_EQ(LastLogText(), "MEETING scheduled identity=1");
    EXPECT_EQ(Person(slot).journal, 1);

    // The same person again: first the running appointment answers, then,
    // cancelled, the one-minute cooldown, which a minute later is over.
    Invite(1, ACTIVITY_MEAL);
    EXPECT_EQ(phoneState.notice, "PHONE_INVITE_ACTIVE");
    world.appointments[0].state = APPT_CANCELLED;
    Invite(1, ACTIVITY_MEAL);
    EXPECT_EQ(phoneState.notice, "PHONE_INVITE_BUSY");
    sim::AdvanceTicks(60000);
    Invite(1, ACTIVITY_POOL);
    EXPECT_EQ(phoneState.notice, "Tamam! Ten Green Bottles civarında buluşalım.");
    EXPECT_EQ(world.appointments[0].state, APPT_SCHEDULED);
    EXPECT_EQ(world.appointments[0].activity, ACTIVITY_POOL);
}

TEST_F(InviteTest, FarFromEveryVenueTheFirstFreeSpotAroundThePlayerIsTaken) {
    MovePlayer(20000.0f, 20000.0f, 1.0f);  // on the base ground, z 0
    PlaceContact(20005.0f, 20005.0f);
    G().obstacles.push_back(sim::Obstacle{host::HostVec3{20018.0f, 20000.0f, 1.0f}, 1.0f});
    Invite(1, ACTIVITY_DRIVE);
    EXPECT_EQ(phoneState.notice, "PHONE_INVITE_ACCEPT");
    ASSERT_EQ(world.appointments.size(), 1u);
    const Appointment& a = world.appointments[0];
    EXPECT_EQ(a.msUntilStart, 15000u);
    EXPECT_EQ(a.graceMs, 300000u);
    EXPECT_EQ(a.x, 20000.0f);  // (0, 18): (18, 0) is taken
    EXPECT_EQ(a.y, 20018.0f);
    EXPECT_EQ(a.z, 1.0f);
    EXPECT_EQ(a.activity, ACTIVITY_DRIVE);
}

TEST_F(InviteTest, RefusalsOfThePlayerTheSpotAndThePersonsPed) {
    MovePlayer(20000.0f, 20000.0f, 1.0f);
    int32_t slot = PlaceContact(20005.0f, 20005.0f);
    // No free spot at any of the six offsets.
    for (auto [dx, dy] : {std::pair{18, 0}, {0, 18}, {-18, 0}, {0, -18}, {26, 12}, {-26, -12}}) {
        G().obstacles.push_back(sim::Obstacle{
            host::HostVec3{20000.0f + static_cast<float>(dx), 20000.0f + static_cast<float>(dy), 1.0f}, 1.0f});
    }
    Invite(1, ACTIVITY_DRIVE);
    EXPECT_EQ(phoneState.notice, "PHONE_INVITE_NO_SPOT");
    EXPECT_TRUE(world.appointments.empty());
    G().obstacles.clear();

    // The person's ped is busy with a task of its own.
    sim::GiveGameTask(slot, 3, 200);
    sim::AdvanceTicks(60000);
    Invite(1, ACTIVITY_DRIVE);
    EXPECT_EQ(phoneState.notice, "PHONE_INVITE_BUSY");
    PedIn(slot).primaryTasks[3] = 0;

    // The player drives a moving car, or a story mission runs.
    int32_t car = sim::SpawnVehicle(400, 20000.0f, 20000.0f, 1.0f, 3);
    sim::PutPedInVehicle(G().playerIndex, car, -1);
    G().vehicles[static_cast<size_t>(car)].moveSpeed = host::HostVec3{0.03f, 0.0f, 0.0f};
    Invite(1, ACTIVITY_DRIVE);
    EXPECT_EQ(phoneState.notice, "PHONE_INVITE_SAFE");
    G().vehicles[static_cast<size_t>(car)].moveSpeed = host::HostVec3{0.02f, 0.02f, 0.0f};  // 0.0008: standing
    G().missionFlag = true;
    Invite(1, ACTIVITY_DRIVE);
    EXPECT_EQ(phoneState.notice, "PHONE_INVITE_SAFE");
    G().missionFlag = false;
    Invite(1, ACTIVITY_DRIVE);
    EXPECT_EQ(phoneState.notice, "PHONE_INVITE_ACCEPT");
}

}  // namespace
