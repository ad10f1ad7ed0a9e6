// Contacts' requests by phone, their answers, deadlines and repayment, the
// pickup marker, birthday mails and the gift given in person.
#include "phone/requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "runtime/language_catalog.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "world/connections.h"
#include "world/households.h"
#include "world/ped_holds.h"
#include "world/person_sets.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "world/week_stats.h"
#include "phone/messages.h"
#include "phone/phone_actions.h"
#include "phone/phone_state.h"
#include "society/spawning.h"
#include "street/street_requests.h"
#include "sim/sim_draw.h"
#include "tests/street/street_scene.h"

namespace {

class RequestsTest : public StreetScene {
protected:
    void SetUp() override {
        StreetScene::SetUp();
        world.clock = 100000;  // day 69, cycle day 9: nobody below has a birthday
    }
    // A contact who may ask a favour: in the journal, named, affinity 40.
    static PersonRecord& Contact(bool female = false) {
        PersonRecord& p = AddPersonRecord(world, female ? 1 : 0);
        p.journal = 1;
        p.knowledge = 1;
        p.affinity = 40;
        return p;
    }
    // Someone the player met: seen in the street (a model and ped type).
    static PersonRecord& Seen(PersonRecord& p) {
        p.present = 1;
        p.model = 7;
        p.pedType = 4;
        return p;
    }
    static const Message* LastMail() { return world.mailbox.empty() ? nullptr : &world.mailbox.back(); }
    static size_t MailsWith(const std::string& text) {
        return static_cast<size_t>(std::count_if(world.mailbox.begin(), world.mailbox.end(),
                                                 [&](const Message& m) { return m.text == text; }));
    }
    // One pass of the once-a-second update.
    static void Pass() {
        sim::AdvanceTicks(1000);
        sim::RunFrames(1);
    }
    // The phone's select on the request page's row about the contact.
    static void SelectRequestRow(uint32_t id, uint32_t row) {
        if (!phoneOpen) {
            phoneOpen = 1;
        }
        phoneState.page = PAGE_REQUEST;
        phoneState.cursor = row;
        phoneState.selectedId = id;
        phoneState.notice.clear();
        PhoneEdges edges;
        edges.select = true;
        HandlePhonePage(Player(), edges);
    }
};

TEST_F(RequestsTest, ANewRequestTakesItsKindAndAmountFromTheSeed) {
    struct Case {
        const char* name;
        uint32_t seed;
        bool routine;
        bool friendOutside;
        uint32_t kind;
        uint32_t partner;
        uint32_t amount;
        const char* mail;
    };
    const Case cases[] = {
        {"seed 0 starts at the ride", 0, true, true, REQUEST_RIDE, 0, 0, "MAIL_REQ_RIDE"},
        {"no routine: the talk is next", 0, false, true, REQUEST_TALK, 2, 0, "MAIL_REQ_TALK"},
        {"nothing else fits: a loan of 50", 453, false, false, REQUEST_LEND, 0, 50, "MAIL_REQ_LEND"},
        {"seed 1 starts at the talk", 1, true, true, REQUEST_TALK, 2, 0, "MAIL_REQ_TALK"},
        {"seed 1 without a friend lends 51", 1, true, false, REQUEST_LEND, 0, 51, "MAIL_REQ_LEND"},
        {"seed 2 lends 52 even with a routine", 2, true, true, REQUEST_LEND, 0, 52, "MAIL_REQ_LEND"},
        {"seed 200 lends 99", 200, false, false, REQUEST_LEND, 0, 99, "MAIL_REQ_LEND"},
        {"seed 150 lends the most, 200", 150, false, false, REQUEST_LEND, 0, 200, "MAIL_REQ_LEND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.persons.clear();
        world.connections.clear();
        world.mailbox.clear();
        world.activeRequest = ActiveRequest{};
        PersonRecord& asker = Contact();
        asker.routineAssigned = c.routine ? 1 : 0;
        PersonRecord& other = Seen(AddPersonRecord(world, 0));
        other.area = c.friendOutside ? 0 : 3;
        ASSERT_TRUE(AddConnection(world, 1, 2, CONN_FRIEND));
        ASSERT_TRUE(CreateRequest(world, 1, c.seed));
        const ActiveRequest& r = world.activeRequest;
        EXPECT_EQ(r.requester, 1u);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.partner, c.partner);
        EXPECT_EQ(r.state, static_cast<uint32_t>(REQUEST_ASKED));
        EXPECT_EQ(r.amount, c.amount);
        EXPECT_EQ(r.due, 100180u);
        ASSERT_NE(LastMail(), nullptr);
        EXPECT_EQ(LastMail()->text, c.mail);
        EXPECT_EQ(LastMail()->kind, static_cast<uint32_t>(MSG_REQUEST));
        EXPECT_EQ(LastMail()->subjectId, c.partner);
        EXPECT_TRUE(IsRequestPendingFrom(world, 1));
        EXPECT_FALSE(IsRequestPendingFrom(world, 2));
    }
}

TEST_F(RequestsTest, ARivalIsNoTalkPartnerAndRefusedPersonsAskNothing) {
    PersonRecord& asker = Contact();
    Seen(AddPersonRecord(world, 0));
    ASSERT_TRUE(AddConnection(world, 1, 2, CONN_RIVAL));
    ASSERT_TRUE(CreateRequest(world, 1, 1));  // the talk would be first
    EXPECT_EQ(world.activeRequest.kind, static_cast<uint32_t>(REQUEST_LEND));
    EXPECT_FALSE(CreateRequest(world, 1, 1));  // one request at a time
    world.activeRequest = ActiveRequest{};

    struct Case {
        const char* name;
        int32_t affinity;
        uint32_t grudge;
        uint32_t familyRoot;
        bool asks;
    };
    const Case cases[] = {
        {"affinity 35 asks", 35, 0, 0, true},
        {"affinity 34 does not", 34, 0, 0, false},
        {"grudge 29 asks", 40, 29, 0, true},
        {"grudge 30 does not", 40, 30, 0, false},
        {"a relative of a household does not", 40, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.activeRequest = ActiveRequest{};
        asker.affinity = c.affinity;
        asker.grudge = c.grudge;
        asker.familyRoot = c.familyRoot;
        size_t mails = world.mailbox.size();
        EXPECT_EQ(CreateRequest(world, 1, 2), c.asks);
        EXPECT_EQ(world.activeRequest.requester, c.asks ? 1u : 0u);
        EXPECT_EQ(world.mailbox.size(), mails + (c.asks ? 1 : 0));
    }
    world.activeRequest = ActiveRequest{};
    asker.familyRoot = 0;
    EXPECT_FALSE(CreateRequest(world, 0, 2));
    EXPECT_FALSE(CreateRequest(world, 9, 2));
}

TEST_F(RequestsTest, ARequestWhoseMailCannotBeStoredIsNotOpened) {
    Contact();
    world.nextMessageId = kMessageIdLimit;  // the mailbox takes nothing more
    EXPECT_FALSE(CreateRequest(world, 1, 2));
    EXPECT_EQ(world.activeRequest.state, static_cast<uint32_t>(REQUEST_NONE));
    EXPECT_EQ(world.activeRequest.requester, 0u);
}

TEST_F(RequestsTest, ALoanNeedsTheCashThenComesBackOnTheTick) {
    Contact();
    ASSERT_TRUE(CreateRequest(world, 1, 200));  // a loan of 99
    G().money = 98;
    SelectRequestRow(1, 0);
    EXPECT_EQ(phoneState.notice, TextWithArgument("REQ_NO_MONEY", "99"));
    EXPECT_EQ(G().money, 98);
    EXPECT_EQ(world.activeRequest.state, static_cast<uint32_t>(REQUEST_ASKED));
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_THREAD));
    EXPECT_TRUE(LogHas("REQUEST refused REQ_NO_MONEY"));
    EXPECT_FALSE(LogHas("REQUEST accepted REQ_NO_MONEY"));

    // Later, before its due, with the cash.
    world.clock = 100170;
    G().money = 1000;
    SelectRequestRow(1, 0);
    EXPECT_EQ(phoneState.notice, TextWithArgument("REQ_LENT", "99"));
    EXPECT_EQ(G().money, 901);
    EXPECT_EQ(world.persons[0].affinity, 46);
    EXPECT_EQ(world.activeRequest.state, static_cast<uint32_t>(REQUEST_LENT));
    EXPECT_EQ(world.activeRequest.due, 101234u);  // 100170 + 480 + the hash of 100171 mod 720, 584
    EXPECT_EQ(LastMail()->text, "MAIL_REQ_LEND_THANKS");
    EXPECT_EQ(CurrentWeekRecord(world).counters[WEEK_HELPED], 1u);
    EXPECT_TRUE(LogHas("REQUEST accepted REQ_LENT"));

    // A lent request never expires; it waits for its time, then pays back.
    Pass();
    EXPECT_EQ(G().money, 901);
    world.clock = 101233;
    Pass();
    EXPECT_EQ(world.activeRequest.state, static_cast<uint32_t>(REQUEST_LENT));
    world.clock = 101234;
    G().money = 999999901;  // 99 more would pass the game's most
    Pass();
    EXPECT_EQ(world.activeRequest.state, static_cast<uint32_t>(REQUEST_LENT));
    EXPECT_EQ(G().money, 999999901);
    G().money = 999999900;
    Pass();
    EXPECT_EQ(G().money, 999999999);
    EXPECT_EQ(world.activeRequest.state, static_cast<uint32_t>(REQUEST_NONE));
    EXPECT_EQ(world.activeRequest.requester, 0u);
    EXPECT_EQ(LastMail()->text, "MAIL_REQ_REPAID");
    EXPECT_EQ(statusMessage, TextWithArgument("REQ_REPAID", "99"));
}

TEST_F(RequestsTest, ADeadOrBlockedDebtorRepaysNothingAndFreesTheRequest) {
    for (bool dead : {true, false}) {
        SCOPED_TRACE(dead ? "dead" : "blocked");
        world.persons.clear();
        PersonRecord& p = Contact();
        world.activeRequest = ActiveRequest{1, REQUEST_LEND, 0, REQUEST_LENT, 120, 100000};
        if (dead) {
            p.alive = 0;
        } else {
            p.blocked = 1;
        }
        G().money = 500;
        size_t mails = world.mailbox.size();
        Pass();
        EXPECT_EQ(G().money, 500);
        EXPECT_EQ(world.activeRequest.state, static_cast<uint32_t>(REQUEST_NONE));
        EXPECT_EQ(world.mailbox.size(), mails);
    }
}

TEST_F(RequestsTest, AnAcceptedRideLeftUndoneSoursAndAnUnansweredOneVanishes) {
    PersonRecord& p = Contact();
    p.routineAssigned = 1;
    p.grievance = 97;
    p.home = {3000.0f, 3000.0f, 10.0f};
    ASSERT_TRUE(CreateRequest(world, 1, 0));
    SelectRequestRow(1, 0);
    EXPECT_EQ(phoneState.notice, "REQ_RIDE_ACCEPTED");
    EXPECT_EQ(world.activeRequest.due, 100720u);
    EXPECT_EQ(LastMail()->text, "MAIL_REQ_ACCEPTED");
    world.clock = 100719;
    Pass();
    EXPECT_EQ(world.activeRequest.state, static_cast<uint32_t>(REQUEST_ACCEPTED));
    world.clock = 100720;
    Pass();
    EXPECT_EQ(world.activeRequest.state, static_cast<uint32_t>(REQUEST_NONE));
    EXPECT_EQ(p.affinity, 32);
    EXPECT_EQ(p.grievance, 100u);
    EXPECT_EQ(LastMail()->text, "MAIL_REQ_LET_DOWN");
    EXPECT_EQ(statusMessage, "REQ_BROKEN");

    // Asked and never answered: gone after 180 minutes, without a word.
    p.affinity = 40;
    ASSERT_TRUE(CreateRequest(world, 1, 2));
    size_t mails = world.mailbox.size();
    world.clock = 100720 + 179;
    Pass();
    EXPECT_TRUE(IsRequestPendingFrom(world, 1));
    world.clock = 100720 + 180;
    EXPECT_FALSE(IsRequestPendingFrom(world, 1));
    Pass();
    EXPECT_EQ(world.activeRequest.state, static_cast<uint32_t>(REQUEST_NONE));
    EXPECT_EQ(world.mailbox.size(), mails);
    EXPECT_EQ(p.affinity, 40);
}

TEST_F(RequestsTest, CompletingNeedsTheKindAndTheRightPerson) {
    Contact();
    Seen(AddPersonRecord(world, 0));
    ASSERT_TRUE(AddConnection(world, 1, 2, CONN_FRIEND));
    ASSERT_TRUE(CreateRequest(world, 1, 1));                // talk with person 2
    EXPECT_FALSE(CompleteRequest(world, REQUEST_TALK, 2));  // not accepted yet
    SelectRequestRow(1, 0);
    EXPECT_EQ(phoneState.notice, "REQ_TALK_ACCEPTED");
    EXPECT_FALSE(CompleteRequest(world, REQUEST_RIDE, 1));
    EXPECT_FALSE(CompleteRequest(world, REQUEST_TALK, 1));  // the requester is not the partner
    EXPECT_TRUE(CompleteRequest(world, REQUEST_TALK, 2));
    EXPECT_EQ(world.persons[0].affinity, 48);
    EXPECT_EQ(LastMail()->text, "MAIL_REQ_TALK_THANKS");
    EXPECT_EQ(LastMail()->subjectId, 2u);
    EXPECT_EQ(world.activeRequest.state, static_cast<uint32_t>(REQUEST_NONE));
    EXPECT_EQ(CurrentWeekRecord(world).counters[WEEK_HELPED], 1u);
    EXPECT_FALSE(CompleteRequest(world, REQUEST_TALK, 2));
}

TEST_F(RequestsTest, DecliningClearsThePendingRequest) {
    Contact();
    ASSERT_TRUE(CreateRequest(world, 1, 2));
    SelectRequestRow(1, 1);
    EXPECT_EQ(phoneState.notice, "REQ_DECLINED");
    EXPECT_EQ(LastMail()->text, "MAIL_REQ_DECLINED");
    EXPECT_EQ(world.activeRequest.state, static_cast<uint32_t>(REQUEST_NONE));
    SelectRequestRow(1, 0);
    EXPECT_EQ(phoneState.notice, "REQ_UNAVAILABLE");
}

TEST_F(RequestsTest, AnAcceptedRideShowsOnePickupBlipAtTheHome) {
    PersonRecord& p = Contact();
    p.routineAssigned = 1;
    p.home = {400.0f, 500.0f, 12.0f};
    ASSERT_TRUE(CreateRequest(world, 1, 0));
    Pass();
    EXPECT_TRUE(G().blips.empty());  // only once accepted
    SelectRequestRow(1, 0);
    G().refuseBlips = true;
    Pass();
    EXPECT_TRUE(G().blips.empty());
    G().refuseBlips = false;
    Pass();  // the next pass tries again
    ASSERT_EQ(G().blips.size(), 1u);
    const sim::Blip& blip = G().blips.begin()->second;
    EXPECT_EQ(blip.point.x, 400.0f);
    EXPECT_EQ(blip.point.y, 500.0f);
    EXPECT_EQ(blip.colour, 4);
    EXPECT_EQ(blip.display, 1);
    int32_t handle = G().blips.begin()->first;
    p.home = {410.0f, 500.0f, 12.0f};
    Pass();
    ASSERT_EQ(G().blips.size(), 1u);
    EXPECT_EQ(G().blips.begin()->first, handle);  // the same blip stays where it was put
    EXPECT_TRUE(CompleteRequest(world, REQUEST_RIDE, 1));
    Pass();
    EXPECT_TRUE(G().blips.empty());
}

// The ride is offered to the contact who asked for it, at her home, even
// with a stranger standing nearer CJ's car.
TEST_F(RequestsTest, TheRideIsOfferedToTheRequesterNotToANearerStranger) {
    freeRoamSettings.sideEvents = 0;  // no street request of the scheduler's own
    const int32_t requester = PlaceRegistered(0.0f, 12.0f);
    const int32_t stranger = PlaceRegistered(0.0f, 5.0f);
    ASSERT_EQ(IdOf(requester), 1u);
    ASSERT_EQ(IdOf(stranger), 2u);
    PersonRecord& p = world.persons[0];
    p.journal = 1;
    p.knowledge = 1;
    p.affinity = 40;
    p.routineAssigned = 1;
    p.home = {0.0f, 10.0f, 0.0f};
    p.helpBits = 1u << 5;  // an earlier ride with CJ
    // The ride's destination: a known person 500 m up the road.
    PersonRecord& far = Seen(AddPersonRecord(world, 0));
    far.alive = 1;
    far.position = {0.0f, 500.0f, 0.0f};
    ASSERT_TRUE(CreateRequest(world, 1, 0));
    SelectRequestRow(1, 0);
    ASSERT_EQ(phoneState.notice, "REQ_RIDE_ACCEPTED");
    ClosePhone();
    const int32_t car = sim::SpawnVehicle(400, 0.0f, 0.0f, 0.0f, 3);
    sim::PutPedInVehicle(G().playerIndex, car, -1);

    Pass();
    EXPECT_EQ(lifeOffer.identity, 1u);
    EXPECT_EQ(lifeOffer.kind, 5u);
    EXPECT_EQ(lifeOffer.destination.y, 500.0f);
    EXPECT_EQ(world.persons[0].helpBits & (1u << 5), 0u);
    EXPECT_EQ(statusMessage, "REQ_RIDE_BOARD");
    EXPECT_EQ(LogCount("REQUEST ride offered identity=1"), 1u);
}

TEST_F(RequestsTest, TwoBirthdaysOnOneDayGetTheirMailsOnTwoPassesInDaytime) {
    for (int i = 0; i < 7; ++i) {
        PersonRecord& p = Contact();
        p.affinity = 20;
    }
    world.persons[0].affinity = 19;  // the others have no birthday today
    world.clock = 31 * 1440 + 600;   // cycle day 31: the birthday of persons 3 and 7
    sim::ScreenState().hour = 8;
    Pass();
    EXPECT_EQ(MailsWith("MAIL_BDAY_0") + MailsWith("MAIL_BDAY_1") + MailsWith("MAIL_BDAY_2"), 0u);
    sim::ScreenState().hour = 9;
    Pass();
    ASSERT_NE(LastMail(), nullptr);
    EXPECT_EQ(LastMail()->personId, 3u);
    EXPECT_EQ(LastMail()->text, "MAIL_BDAY_0");
    EXPECT_TRUE(HasDayMark(world, 3, kDayMarkKindB));
    EXPECT_FALSE(HasDayMark(world, 7, kDayMarkKindB));
    EXPECT_EQ(statusMessage, TextWithArgument("BDAY_TOAST", PersonDisplayName(world.persons[2])));
    sim::ScreenState().hour = 21;
    Pass();
    EXPECT_EQ(LastMail()->personId, 7u);
    EXPECT_EQ(LastMail()->text, "MAIL_BDAY_2");
    Pass();
    EXPECT_EQ(MailsWith("MAIL_BDAY_0") + MailsWith("MAIL_BDAY_2"), 2u);  // one each
    sim::ScreenState().hour = 12;
}

// In a World past a thousand records the pass walks the contacts the sets
// name and reads only the records of those whose birthday is today: the
// same contacts get the same mails, and one whose record no longer belongs
// among the contacts gets none.
TEST_F(RequestsTest, TheBirthdayPassOfALargeWorldReachesItsContactsOnly) {
    for (int i = 0; i < 7; ++i) {
        PersonRecord& p = Contact();
        p.affinity = 20;
    }
    while (world.persons.size() < 3000) AddPersonRecord(world, 0);  // strangers
    world.clock = 31 * 1440 + 600;                                  // cycle day 31: the birthday of persons 3 and 7
    sim::ScreenState().hour = 12;
    Pass();  // the sets read the World
    ASSERT_NE(LastMail(), nullptr);
    EXPECT_EQ(LastMail()->personId, 3u);
    world.persons[6].journal = 0;  // person 7 leaves the journal: no mail for it
    Pass();
    Pass();
    EXPECT_EQ(MailsWith("MAIL_BDAY_0") + MailsWith("MAIL_BDAY_1") + MailsWith("MAIL_BDAY_2"), 1u);
    world.persons[6].journal = 1;  // back, as a feature puts it back
    NotePersonChanged(world, 7);
    Pass();
    EXPECT_EQ(LastMail()->personId, 7u);
    EXPECT_EQ(LastMail()->text, "MAIL_BDAY_2");
    EXPECT_EQ(MailsWith("MAIL_BDAY_0") + MailsWith("MAIL_BDAY_1") + MailsWith("MAIL_BDAY_2"), 2u);
}

// The pass counts sixteen contacts a frame, in id order, whoever they are:
// the mail of the first contact whose birthday it is goes out in the frame
// the pass reaches it, not earlier, wherever the contacts stand among the
// other records.
TEST_F(RequestsTest, TheBirthdayMailGoesOutInTheFrameThePassReachesItsContact) {
    struct Case {
        const char* name;
        uint32_t firstContact;  // the contacts are this id and every `step`-th id after it, 40 or 60 of them
        uint32_t step;
        uint32_t count;
        uint32_t day;       // the cycle day
        uint32_t birthday;  // the first contact whose birthday it is
        uint32_t frame;     // the frame of the pass its mail goes out in (1: the pass's first)
    };
    const Case cases[] = {
        {"ids 1-40, the 16th", 1, 1, 40, 33, 16, 1},         {"ids 1-40, the 17th", 1, 1, 40, 27, 17, 2},
        {"ids 1-40, the 34th", 1, 1, 40, 22, 34, 3},         {"every 10th id, the 16th", 10, 10, 60, 58, 160, 1},
        {"every 10th id, the 17th", 10, 10, 60, 22, 170, 2}, {"every 10th id, the 32nd", 10, 10, 60, 5, 320, 2},
        {"every 10th id, the 33rd", 10, 10, 60, 43, 330, 3}, {"every 10th id, the 48th", 10, 10, 60, 44, 480, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world = World{};
        ResetPersonSets();  // the sets read this World afresh
        world.clock = uint64_t{c.day} * 1440 + 600;
        sim::ScreenState().hour = 12;
        while (world.persons.size() < 3000) {
            PersonRecord& p = AddPersonRecord(world, 0);
            if (p.id >= c.firstContact && (p.id - c.firstContact) % c.step == 0 &&
                (p.id - c.firstContact) / c.step < c.count) {
                p.journal = 1;
                p.knowledge = 1;
                p.affinity = 40;
            }
        }
        ResetRequestsAfterLoad();  // no pass over an earlier World runs on
        const auto birthdayMails = [] {
            std::vector<uint32_t> ids;
            for (const Message& m : world.mailbox) {
                if (m.text.rfind("MAIL_BDAY_", 0) == 0) ids.push_back(m.personId);
            }
            return ids;
        };
        Pass();  // the pass starts: its first frame
        for (uint32_t frame = 1; frame < c.frame; ++frame) {
            EXPECT_TRUE(birthdayMails().empty()) << "frame " << frame;
            sim::RunFrames(1);
        }
        EXPECT_EQ(birthdayMails(), std::vector<uint32_t>{c.birthday});
    }
}

TEST_F(RequestsTest, MoodsFadeOneStepOnTheFirstPassOfANewDayOnly) {
    world.districtMood = {5, -5, 0, 1, -1, 100, -100, 0, 0, 0, 0, 2};
    ResetRequestsForNewProcess();  // as a fresh start of the game
    Pass();                        // the first pass since start-up only notes the day
    EXPECT_EQ(world.districtMood[0], 5);
    world.clock = 101 * 1440;  // 31 days later
    Pass();
    std::array<int32_t, kDistrictCount> once{4, -4, 0, 0, 0, 99, -99, 0, 0, 0, 0, 1};
    EXPECT_EQ(world.districtMood, once);
    Pass();
    EXPECT_EQ(world.districtMood, once);
}

TEST_F(RequestsTest, TheBirthdayGiftIsHandedOverBesideThePlayerAndPaidFirst) {
    int32_t slot = PlaceRegistered(0.0f, 8.0f);
    PersonRecord& p = Person(slot);
    ASSERT_EQ(p.id, 1u);
    p.journal = 1;
    p.knowledge = 1;
    p.affinity = 20;
    world.clock = 48 * 1440 + 600;  // cycle day 48: person 1's birthday
    ASSERT_TRUE(CanGiveBirthdayGift(world, 1));
    phoneOpen = 1;
    phoneState.selectedId = 1;
    const int32_t honor = world.honor;

    struct Step {
        const char* name;
        float y;
        int32_t money;
        const char* notice;
    };
    const Step refusals[] = {
        {"8 m away", 8.0f, 500, "BDAY_NEARBY"},
        {"5.5 m away", 5.5f, 500, "BDAY_NEARBY"},
        {"beside, $49", 3.0f, 49, "BDAY_NO_MONEY"},
        {"beside, in debt", 3.0f, -10, "BDAY_NO_MONEY"},
    };
    for (const Step& s : refusals) {
        SCOPED_TRACE(s.name);
        PedIn(slot).position = host::HostVec3{0.0f, s.y, 0.0f};
        G().money = s.money;
        phoneState.notice.clear();
        GiveBirthdayGift(Player());
        EXPECT_EQ(phoneState.notice, s.notice);
        EXPECT_EQ(G().money, s.money);
        EXPECT_FALSE(HasDayMark(world, 1, kDayMarkKindA));  // the mark is spent only on a gift
        EXPECT_EQ(p.affinity, 20);
    }

    G().money = 50;
    phoneState.notice.clear();
    GiveBirthdayGift(Player());
    EXPECT_EQ(phoneState.notice, "");
    EXPECT_EQ(G().money, 0);
    EXPECT_EQ(p.affinity, 32);
    EXPECT_TRUE(HasDayMark(world, 1, kDayMarkKindA));
    EXPECT_EQ(LastMail()->text, "MAIL_BDAY_THANKS");
    EXPECT_EQ(phoneOpen, 0);
    EXPECT_EQ(world.honor, honor + 4);  // one good step is 4 points
    EXPECT_EQ(CurrentWeekRecord(world).counters[WEEK_BIRTHDAY_GIFTS], 1u);
    EXPECT_EQ(statusMessage, TextWithArgument("BDAY_GIFT_GIVEN", PersonDisplayName(p)));
    EXPECT_EQ(subtitle.text, "BDAY_GIFT_LINE");
    EXPECT_NE(PedIn(slot).secondaryTasks[4], 0u);  // the thank-you gesture

    // Once a day only; and not on another day.
    G().money = 500;
    phoneOpen = 1;
    GiveBirthdayGift(Player());
    EXPECT_EQ(phoneState.notice, "REQ_UNAVAILABLE");
    EXPECT_EQ(G().money, 500);
    EXPECT_FALSE(CanGiveBirthdayGift(world, 1));
    world.clock += 1440;
    EXPECT_FALSE(CanGiveBirthdayGift(world, 1));
}

}  // namespace

namespace {

// Requests asked by the running tick: the first attempt three minutes after
// the first update, then one every four minutes; an attempt asks only when
// the hash of its tick is divisible by 3.
TEST_F(RequestsTest, TheTickAsksANewRequestByTheHashOfItsTick) {
    PersonRecord& p = Contact();
    p.routineAssigned = 1;
    ResetRequestsForNewProcess();  // as a fresh start of the game
    Pass();
    ASSERT_EQ(host::OsTickCount(), 1001032u);  // the first update: attempts from 1181032 on
    // Passes 45016 ms apart: the attempt at 1181096 hashes to 2 mod 3 and
    // asks nobody; the next comes at 1451192 (240 s later, at the first pass
    // after 1421096) and hashes to 0.
    for (int i = 0; i < 10; ++i) {
        sim::AdvanceTicks(45000);
        sim::RunFrames(1);
        if (host::OsTickCount() < 1451192u) {
            EXPECT_EQ(world.activeRequest.state, static_cast<uint32_t>(REQUEST_NONE));
        }
    }
    // The seed, the hash of 1451193, is 3296174839: 1 mod 3 starts at the
    // talk, which has no partner, then the loan: 3296174839 mod 151 + 50.
    EXPECT_EQ(world.activeRequest.requester, 1u);
    EXPECT_EQ(world.activeRequest.kind, static_cast<uint32_t>(REQUEST_LEND));
    EXPECT_EQ(world.activeRequest.amount, 117u);
    EXPECT_EQ(LogCount("REQUEST asked identity=1 kind=3"), 1u);
    EXPECT_EQ(LastMail()->text, "MAIL_REQ_LEND");
    EXPECT_EQ(statusMessage, TextWithArgument("MAIL_FROM", PersonDisplayName(p)));
}

TEST_F(RequestsTest, AnAcceptedTalkMarksThePartnerAndBringsHimWhenCJIsNear) {
    Contact();
    PersonRecord& partner = Seen(AddPersonRecord(world, 0));
    partner.position = {40.0f, 30.0f, 0.0f};    // 50 m from CJ at the origin
    sim::AddStreet(40.0f, 30.0f, 0.0f, 80.0f);  // sidewalks to arrive on
    ASSERT_TRUE(AddConnection(world, 1, 2, CONN_FRIEND));
    ASSERT_TRUE(CreateRequest(world, 1, 1));
    SelectRequestRow(1, 0);
    ASSERT_EQ(phoneState.notice, "REQ_TALK_ACCEPTED");
    Pass();
    ASSERT_EQ(G().blips.size(), 1u);
    EXPECT_EQ(G().blips.begin()->second.point.x, 40.0f);
    EXPECT_EQ(G().blips.begin()->second.point.y, 30.0f);
    // Absent, and CJ within 60 m: the partner is asked to appear near there.
    EXPECT_TRUE(SpawnRequestPending());

    // Farther than 60 m nobody is brought.
    ClearSpawnRequest();
    partner.position = {50.0f, 40.0f, 0.0f};  // 64 m
    UpdateRideRequestPickup(Pool(), Player());
    EXPECT_FALSE(SpawnRequestPending());
    partner.position = {40.0f, 30.0f, 0.0f};
    UpdateRideRequestPickup(Pool(), Player());
    EXPECT_TRUE(SpawnRequestPending());
}

// The partner a talk request brought is held while the request runs and let
// go when it runs out undone: nothing else would ever release that ped.
TEST_F(RequestsTest, ThePartnerATalkBroughtIsLetGoWhenTheRequestRunsOut) {
    Contact();
    PersonRecord& partner = Seen(AddPersonRecord(world, 0));
    partner.position = {40.0f, 30.0f, 0.0f};
    sim::AddStreet(40.0f, 30.0f, 0.0f, 80.0f);
    ASSERT_TRUE(AddConnection(world, 1, 2, CONN_FRIEND));
    ASSERT_TRUE(CreateRequest(world, 1, 1));
    SelectRequestRow(1, 0);
    ASSERT_EQ(phoneState.notice, "REQ_TALK_ACCEPTED");
    Pass();
    ASSERT_TRUE(SpawnRequestPending());
    sim::RunFrames(1);
    ASSERT_TRUE(LogHas("RESTORED identity=2 model=7 natural"));
    const int32_t slot = BoundSlotOf(2);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(PedIn(slot).creator, host::kPedCreatorMission);
    Pass();
    EXPECT_EQ(PedIn(slot).creator, host::kPedCreatorMission);  // the request still runs

    world.clock = world.activeRequest.due;
    Pass();
    ASSERT_EQ(world.activeRequest.state, static_cast<uint32_t>(REQUEST_NONE));
    sim::RunFrames(1);
    EXPECT_EQ(PedIn(slot).creator, host::kPedCreatorAmbient);
    EXPECT_TRUE(pedHolds.empty());
}

}  // namespace
