// Delayed consequences, personal-story events and peace offers. Hash values
// below are lowbias32 worked out by hand for the inputs named beside them.
#include "society/consequences.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bound_person_scene.h"
#include "bound_world_fixture.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "world/connections.h"
#include "world/encounters.h"
#include "world/world.h"
#include "phone/phone_state.h"
#include "plugin/profile_switch.h"
#include "sim/sim_draw.h"
#include "sim/sim_saves.h"

namespace {

class ConsequencesTest : public BoundWorldTest {
protected:
    void SetUp() override {
        BoundWorldTest::SetUp();
        world.clock = 1000;
    }
    static PersonRecord& Person() { return AddPersonRecord(world, 0); }
    static PersonRecord& Contact(int32_t affinity) {
        PersonRecord& p = Person();
        p.knowledge |= 1u;  // a journal entry comes with the learned name
        p.journal = 1;
        p.affinity = affinity;
        return p;
    }
};

TEST_F(ConsequencesTest, ScheduledKindsAreDueAfterTheirDelay) {
    for (int i = 0; i < 2; ++i) Person();
    struct Case {
        uint32_t id;
        uint32_t kind;
        uint64_t due;  // 1000 + base + HashMix32(id * 131 + 1000 + kind * 7) % range
    };
    const Case cases[] = {
        {1, 1, 1515}, {2, 1, 1340}, {1, 2, 2014}, {2, 2, 1998}, {1, 3, 1464},
        {2, 3, 1124}, {1, 5, 1221}, {2, 5, 1243}, {1, 6, 2735}, {2, 6, 2816},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.kind));
        ASSERT_TRUE(ScheduleConsequence(world, c.id, c.kind));
        EXPECT_EQ(world.consequences.back().person, c.id);
        EXPECT_EQ(world.consequences.back().kind, c.kind);
        EXPECT_EQ(world.consequences.back().due, c.due);
        EXPECT_FALSE(ScheduleConsequence(world, c.id, c.kind));  // one of a kind per person
    }
}

TEST_F(ConsequencesTest, RefusedSchedules) {
    for (int i = 0; i < 40; ++i) Person();
    for (uint32_t kind : {0u, 4u, 8u, 9u}) EXPECT_FALSE(ScheduleConsequence(world, 1, kind)) << kind;
    EXPECT_FALSE(ScheduleConsequence(world, 0, 1));
    EXPECT_FALSE(ScheduleConsequence(world, 41, 1));
    EXPECT_FALSE(ScheduleConsequence(world, 1, 3, 41));
    EXPECT_TRUE(world.consequences.empty());
    for (uint32_t id = 1; id <= 32; ++id) ASSERT_TRUE(ScheduleConsequence(world, id, 1));
    for (uint32_t id = 1; id <= 20; ++id) world.consequences.push_back(Consequence{id, 8, 0, 5000});
    EXPECT_FALSE(ScheduleConsequence(world, 33, 1));  // the 33rd, with room left in the list
    EXPECT_EQ(world.consequences.size(), 52u);
    world.consequences.erase(world.consequences.begin());
    for (uint32_t id = 21; id <= 32; ++id) world.consequences.push_back(Consequence{id, 9, 0, 5000});
    ASSERT_EQ(world.consequences.size(), 63u);
    EXPECT_TRUE(ScheduleConsequence(world, 33, 1));
    for (uint32_t id = 1; id <= 10; ++id) world.consequences.erase(world.consequences.begin());
    world.consequences.resize(54);
    for (uint32_t id = 1; id <= 10; ++id) world.consequences.push_back(Consequence{id, 4, 0, 5000});
    ASSERT_EQ(world.consequences.size(), 64u);
    EXPECT_FALSE(ScheduleConsequence(world, 40, 5));  // the list is full
}

TEST_F(ConsequencesTest, AHelpDeedSchedulesItsAnswerAndTheStoryStepOnce) {
    // Person 1, encounters 2: HashMix32(1 * 977 + 2) % 3 == 0, a gift with
    // affinity 30; person 2, encounters 2: % 3 == 1, thanks.
    PersonRecord& giver = Contact(30);
    giver.encounters = 2;
    PersonRecord& thanker = Contact(30);
    thanker.encounters = 2;
    EXPECT_EQ(RecordHelpDeed(world, giver.id), 2u);
    EXPECT_EQ(RecordHelpDeed(world, thanker.id), 1u);
    ASSERT_EQ(world.consequences.size(), 4u);
    EXPECT_EQ(world.consequences[0].kind, 2u);
    EXPECT_EQ(world.consequences[0].due, 2014u);
    EXPECT_EQ(world.consequences[1].kind, 6u);
    EXPECT_EQ(world.consequences[1].due, 2735u);
    EXPECT_EQ(world.consequences[2].kind, 1u);
    EXPECT_EQ(world.consequences[2].due, 1340u);
    EXPECT_EQ(giver.flags & kFlagStoryScheduled, kFlagStoryScheduled);
    EXPECT_EQ(RecordHelpDeed(world, giver.id), 0u);  // one of a kind is pending
    EXPECT_EQ(world.consequences.size(), 4u);
}

TEST_F(ConsequencesTest, ThanksAndGifts) {
    struct Case {
        uint32_t kind;
        int32_t affinity;
        bool applied;
        uint32_t cash;  // HashMix32(1 * 53 + 2000) % 111 + 40 == 121
    };
    const Case cases[] = {
        {1, 50, true, 0}, {2, 30, true, 121}, {2, 29, true, 0}, {3, 50, false, 0}, {4, 50, false, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        sim::StartProcess(root_ / std::to_string(n++));
        world = ConstructWorld();
        PersonRecord& p = Contact(c.affinity);
        uint32_t cash = 7;
        EXPECT_EQ(ApplyConsequence(world, Consequence{p.id, c.kind, 0, 2000}, cash), c.applied);
        EXPECT_EQ(cash, c.cash);
        EXPECT_EQ(p.affinity, c.applied ? c.affinity + 4 : c.affinity);
    }
}

TEST_F(ConsequencesTest, ConsequencesForPersonsWhoTurnedAwayAreRefused) {
    struct Case {
        const char* name;
        void (*change)(PersonRecord&);
    };
    const Case cases[] = {
        {"dead", [](PersonRecord& p) { p.alive = 0; }},
        {"not in the journal", [](PersonRecord& p) { p.journal = 0; }},
        {"blocked", [](PersonRecord& p) { p.blocked = 1; }},
        {"robbed", [](PersonRecord& p) { p.robbed = 1; }},
        {"feud", [](PersonRecord& p) { p.feud = 1; }},
        {"anger 40", [](PersonRecord& p) { p.anger = 40; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world = ConstructWorld();
        PersonRecord& p = Contact(50);
        c.change(p);
        uint32_t cash = 0;
        EXPECT_FALSE(ApplyConsequence(world, Consequence{p.id, 1, 0, 2000}, cash));
        EXPECT_EQ(p.affinity, 50);
    }
}

TEST_F(ConsequencesTest, AStoryStepClosesOrPlansAnIntroduction) {
    // HashMix32(1) & 1 == 0 and HashMix32(2) & 1 == 1.
    PersonRecord& planner = Contact(20);
    PersonRecord& closer = Contact(20);
    uint32_t cash = 0;
    ASSERT_TRUE(ApplyConsequence(world, Consequence{planner.id, 6, 0, 1000}, cash));
    EXPECT_EQ(planner.flags & kFlagStoryClosed, 0u);
    ASSERT_EQ(world.consequences.size(), 1u);
    EXPECT_EQ(world.consequences[0].kind, 7u);
    ASSERT_TRUE(ApplyConsequence(world, Consequence{closer.id, 6, 0, 1000}, cash));
    EXPECT_EQ(closer.flags & kFlagStoryClosed, kFlagStoryClosed);
    EXPECT_FALSE(ApplyConsequence(world, Consequence{closer.id, 6, 0, 1000}, cash));  // closed
}

TEST_F(ConsequencesTest, AnIntroductionMakesTheNearestFittingStrangerAContact) {
    PersonRecord& host = Contact(40);
    host.position = {0.0f, 0.0f, 0.0f};
    auto stranger = [](float x, int32_t pedType) -> PersonRecord& {
        PersonRecord& s = AddPersonRecord(world, 0);
        s.present = 1;  // present with its ped's model and type
        s.model = 7;
        s.pedType = pedType;
        s.position = {x, 0.0f, 0.0f};
        return s;
    };
    stranger(100.0f, 7);                      // ped type 7 does not fit
    PersonRecord& far = stranger(900.0f, 4);  // fits, but farther
    PersonRecord& near = stranger(300.0f, 5);
    stranger(1000.0f, 4);  // 1000 units: outside
    uint32_t cash = 0;
    ASSERT_TRUE(ApplyConsequence(world, Consequence{host.id, 7, 0, 1000}, cash));
    EXPECT_EQ(host.flags & kFlagStoryClosed, kFlagStoryClosed);
    ASSERT_EQ(world.connections.size(), 1u);
    EXPECT_EQ(world.connections[0].a, host.id);
    EXPECT_EQ(world.connections[0].b, near.id);
    EXPECT_EQ(near.journal, 1);
    EXPECT_EQ(near.knowledge & 1u, 1u);
    EXPECT_EQ(near.affinity, 20);
    EXPECT_EQ(near.familiarity, 3u);
    EXPECT_EQ(far.journal, 0);
}

TEST_F(ConsequencesTest, AnIntroductionChoosesTheNearestStrangerWhereverTheyStand) {
    // Person 1 is the helped contact at `host`; persons 2.. are present
    // strangers of ped type 4 unless a case says otherwise, `links` of them
    // with that many connections. Distances in the ground plane, worked out
    // by hand.
    struct Stranger {
        float x, y;
        int32_t pedType = 4;
        uint32_t links = 0;
    };
    struct Case {
        const char* name;
        float hostX, hostY;
        std::vector<Stranger> strangers;
        uint32_t chosen;  // 0: nobody, the story closes
    };
    // Seventy strangers of ped type 7 within 80 units, then one who fits.
    std::vector<Stranger> crowd;
    for (int i = 0; i < 70; ++i) crowd.push_back({static_cast<float>(10 + i), 5.0f, 7});
    std::vector<Stranger> crowdAlone = crowd;  // and one who fits at 1000 units: outside
    crowdAlone.push_back({0.0f, -1000.0f});
    // The crowd, then two who fit 500 units away: record 73 east, in the
    // ring's middle row, is read before record 72 north, in its last row.
    std::vector<Stranger> crowdTie = crowd;
    crowdTie.push_back({0.0f, 500.0f});
    crowdTie.push_back({500.0f, 0.0f});
    // The crowd, then two who fit among them: 72 at 45 and 30 units
    // (2925 squared), 73 at 40 and 20 (2000 squared).
    std::vector<Stranger> crowdNear = crowd;
    crowdNear.push_back({45.0f, 30.0f});
    crowdNear.push_back({-40.0f, -20.0f});
    crowd.push_back({0.0f, 500.0f});
    const Case cases[] = {
        {"many near who do not fit", 0, 0, crowd, 72},
        {"many near who do not fit and nobody else inside", 0, 0, crowdAlone, 0},
        {"many near who do not fit, then a tie", 0, 0, crowdTie, 72},
        {"the nearest fitting one among many who do not fit", 0, 0, crowdNear, 73},
        {"the nearest fitting one, cells apart", 0, 0, {{100, 0, 7}, {900, 0}, {-300, 400}, {0, -450}}, 5},
        // 300 units each; the lower id stands a ring of cells farther out.
        {"a tie goes to the lower id", 10, 10, {{10, -290}, {10, 310}, {10, 320}}, 2},
        {"just inside 1000 units", 0, 0, {{999.5f, 0}}, 2},
        {"1000 units is outside", 0, 0, {{1000, 0}, {0, -1000.5f}}, 0},
        // The helped one and the east stranger (900 units) stand beyond the
        // last column of cells; the west one (800) five columns in.
        {"beyond the edge of the cells", 3500, 0, {{4400, 0}, {2700, 0}}, 3},
        {"eight connections are too many", 0, 0, {{50, 50, 4, 8}, {0, 200, 5, 7}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World fresh = ConstructWorld();
        MoveAssignWorld(world, fresh);
        world.clock = 1000;
        PersonRecord& host = Contact(40);
        host.position = {c.hostX, c.hostY, 10.0f};
        for (const Stranger& s : c.strangers) {
            PersonRecord& p = Person();
            p.present = 1;
            p.model = 7;
            p.pedType = s.pedType;
            p.position = {s.x, s.y, 10.0f};
        }
        // Each linked stranger's connections go to blank records of their own.
        for (uint32_t i = 0; i < c.strangers.size(); ++i) {
            for (uint32_t k = 0; k < c.strangers[i].links; ++k)
                world.connections.push_back(Connection{i + 2, Person().id, CONN_FRIEND});
        }
        const size_t before = world.connections.size();
        uint32_t cash = 0;
        ASSERT_TRUE(ApplyConsequence(world, Consequence{host.id, 7, 0, 1000}, cash));
        const bool introduced = world.connections.size() == before + 1;
        EXPECT_EQ(introduced, c.chosen != 0);
        if (introduced) {
            EXPECT_EQ(world.connections.back().a, 1u);
            EXPECT_EQ(world.connections.back().b, c.chosen);
            EXPECT_EQ(world.persons[c.chosen - 1].journal, 1);
        }
        const std::string mail = introduced ? "MAIL_STORY_INTRODUCED" : "MAIL_STORY_CLOSURE";
        EXPECT_TRUE(std::any_of(world.mailbox.begin(), world.mailbox.end(),
                                [&](const Message& m) { return m.personId == 1 && m.text == mail; }));
    }
}

TEST_F(ConsequencesTest, AnIntroductionFindsStrangersWherePlayAndALoadLeftThem) {
    // Four strangers in slots 0..3 become persons 1..4 at the tick's first
    // registration pass; the helped contacts are added after them.
    sim::SpawnAmbientPed(7, 4, 400, 0, 10);
    sim::SpawnAmbientPed(7, 5, 0, 600, 10);
    const int32_t west = sim::SpawnAmbientPed(8, 4, -800, 0, 10);
    sim::SpawnAmbientPed(8, 5, 0, -950, 10);
    sim::RunFrames(30);
    ASSERT_EQ(world.persons.size(), 4u);
    std::vector<uint32_t> hosts;
    for (int i = 0; i < 3; ++i) {
        PersonRecord& host = Contact(40);
        host.position = {0.0f, 0.0f, 10.0f};
        hosts.push_back(host.id);
    }
    auto introduce = [](uint32_t host) {
        uint32_t cash = 0;
        EXPECT_TRUE(ApplyConsequence(world, Consequence{host, 7, 0, world.clock}, cash));
        const Connection& made = world.connections.back();
        return made.a == host ? made.b : made.a;
    };
    auto moveTo = [](int32_t slot, float x, float y) {
        sim::GameState().peds[static_cast<size_t>(slot)].position = {x, y, 10.0f};
        sim::RunFrames(30);  // the registration passes read the ped's presence again
    };
    // 400 units: the east one.
    EXPECT_EQ(introduce(hosts[0]), 1u);
    // The west one walks from 800 units to 100 (another cell): it is the
    // nearest stranger left.
    moveTo(west, 0, -100);
    ASSERT_EQ(world.persons[2].position[1], -100.0f);
    EXPECT_EQ(introduce(hosts[1]), 3u);
    // A save and its load: another World in place, with the same records.
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    ASSERT_EQ(sim::LoadFromSlot(1), 1);
    ApplyPendingProfile();
    // Persons 1 and 3, named now, get their families at the load: three
    // relatives each (records 8..13), none of them independent.
    ASSERT_EQ(world.persons.size(), 13u);
    // The game builds its street anew after a load: the four peds stand again
    // where they stood. The next pass binds the named ones' peds to them
    // again; the two strangers' peds are taken for new persons 14 (north)
    // and 15 (south).
    sim::SpawnAmbientPed(7, 4, 400, 0, 10);
    const int32_t north = sim::SpawnAmbientPed(7, 5, 0, 600, 10);
    sim::SpawnAmbientPed(8, 4, 0, -100, 10);
    sim::SpawnAmbientPed(8, 5, 0, -950, 10);
    sim::RunFrames(30);
    ASSERT_EQ(world.persons.size(), 15u);
    // The north one comes within 50 units, nearer than its old record (600).
    moveTo(north, 50, 0);
    ASSERT_EQ(world.persons[13].position[0], 50.0f);
    EXPECT_EQ(introduce(hosts[2]), 14u);
}

TEST_F(ConsequencesTest, StoryEventsBuildAGrudge) {
    // Person 1 has variant 0 (avoid, next reaction in 480 minutes), person 2
    // variant 1 (confront, 480), person 9 variant 3 (demand above 54, 1440).
    for (int i = 0; i < 9; ++i) Person();
    struct Step {
        uint32_t id;
        uint64_t clock;
        uint32_t kind;
        bool armed;
        bool applied;
        uint32_t grudge;
        uint32_t severity;
        uint32_t stance;
        uint64_t nextReaction;
    };
    const Step steps[] = {
        {2, 1000, 1, false, true, 45, 0, 2, 1480},    // robbed: +45
        {2, 1014, 1, false, false, 45, 0, 2, 1480},   // robbed again within 14 minutes: nothing
        {2, 1014, 12, false, false, 45, 0, 2, 1480},  // an insult within 14 minutes: ignored
        {2, 1015, 12, false, true, 57, 0, 2, 1495},   // 15 minutes later: +12
        {2, 1020, 12, false, false, 57, 0, 2, 1495},  // insult within 14 minutes: ignored
        {2, 1020, 2, true, true, 92, 25, 2, 1500},    // hurt right after an insult: +35, armed +25
        {2, 1035, 2, false, true, 100, 35, 2, 1515},  // 15 minutes later: +35 capped, unarmed hurt +10
        {1, 1000, 12, false, true, 12, 0, 0, 1480},   // a small grudge: no stance
        {1, 1100, 2, false, true, 47, 10, 1, 1580},   // variant 0 avoids
        {9, 1000, 1, false, true, 45, 0, 2, 2440},    // variant 3, grudge 45: confronts
        {9, 1100, 1, false, true, 90, 0, 3, 2540},    // grudge 90: demands
        {9, 1200, 3, false, true, 86, 0, 3, 2540},    // helped: -4, the stance stays
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        // The next person's steps start the clock again: the news so far
        // would stand after them, so the list starts afresh in time order.
        if (s.clock < world.clock) world.storyNews.clear();
        world.clock = s.clock;
        EXPECT_EQ(ApplyPersonalStoryEvent(world, s.id, s.kind, s.armed), s.applied);
        const PersonRecord& p = world.persons[s.id - 1];
        EXPECT_EQ(p.grudge, s.grudge);
        EXPECT_EQ(p.severity, s.severity);
        EXPECT_EQ(p.stance, s.stance);
        EXPECT_EQ(p.nextReaction, s.nextReaction);
    }
    EXPECT_EQ(world.persons[1].lastStoryEvent, 1036u);
    EXPECT_EQ(world.persons[1].lastStoryKind, 2u);
    world.persons[2].alive = 0;
    EXPECT_FALSE(ApplyPersonalStoryEvent(world, 3, 1, false));
    EXPECT_FALSE(ApplyPersonalStoryEvent(world, 4, 5, false));
    EXPECT_FALSE(ApplyPersonalStoryEvent(world, 10, 1, false));
}

TEST_F(ConsequencesTest, HelpClearsASmallGrudgesStance) {
    PersonRecord& p = Person();
    p.grudge = 23;
    p.stance = 2;
    ASSERT_TRUE(ApplyPersonalStoryEvent(world, p.id, 3, false));
    EXPECT_EQ(p.grudge, 19u);
    EXPECT_EQ(p.stance, 0u);
    p.grudge = 4;
    ASSERT_TRUE(ApplyPersonalStoryEvent(world, p.id, 3, false));
    EXPECT_EQ(p.grudge, 0u);
}

TEST_F(ConsequencesTest, PeaceOffers) {
    // Person 2 (variant 1): grudge 40 confronts; 180 minutes after its last
    // story event at 800.
    for (int i = 0; i < 2; ++i) Person();
    struct Case {
        const char* name;
        bool pay;
        bool confirmed;
        int32_t money;
        const char* answer;
        int32_t moneyAfter;
        uint32_t grudge;
        uint32_t stance;
    };
    const Case cases[] = {
        {"unconfirmed", false, false, 500, "ST_CONFIRM_REQUIRED", 500, 40, 2},
        {"unpaid", false, true, 500, "ST_PEACE_PARTIAL", 500, 28, 0},
        {"paid", true, true, 500, "ST_PEACE_ACCEPTED", 400, 15, 0},
        {"99 dollars", true, true, 99, "REL_NO_CASH", 99, 40, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PersonRecord& p = world.persons[1];
        p.grudge = 40;
        p.stance = 2;
        p.anger = 20;
        p.grievance = 10;
        p.lastStoryEvent = 801;
        p.lastPeace = 0;
        world.clock = 980;
        int32_t money = c.money;
        EXPECT_EQ(OfferPeace(world, 2, money, c.pay, c.confirmed), c.answer);
        EXPECT_EQ(money, c.moneyAfter);
        EXPECT_EQ(p.grudge, c.grudge);
        EXPECT_EQ(p.stance, c.stance);
        bool settled = std::string(c.answer).rfind("ST_PEACE_", 0) == 0;
        EXPECT_EQ(p.lastPeace, settled ? 981u : 0u);
        EXPECT_EQ(p.anger, settled ? 8u : 20u);
        EXPECT_EQ(p.grievance, settled ? 5u : 10u);
    }
    int32_t money = 500;
    world.persons[1].lastPeace = 981;  // an offer at minute 980
    world.clock = 2419;                // 1439 minutes later
    EXPECT_EQ(OfferPeace(world, 2, money, false, true), "ST_PEACE_NO");
    world.clock = 2420;
    world.persons[1].grudge = 40;
    EXPECT_EQ(OfferPeace(world, 2, money, false, true), "ST_PEACE_PARTIAL");
}

TEST_F(ConsequencesTest, PeaceIsRefused) {
    struct Case {
        const char* name;
        uint32_t grudge;
        uint64_t lastStoryEvent;
        uint32_t feud;
    };
    // The clock stands at 1000.
    const Case cases[] = {
        {"grudge 19", 19, 0, 0},
        {"grudge 85", 85, 0, 0},
        {"at feud", 40, 0, 1},
        {"179 minutes after", 40, 822, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world = ConstructWorld();
        world.clock = 1000;
        PersonRecord& p = Person();
        p.grudge = c.grudge;
        p.lastStoryEvent = c.lastStoryEvent;
        p.feud = c.feud;
        int32_t money = 500;
        EXPECT_EQ(OfferPeace(world, p.id, money, true, true), "ST_PEACE_NO");
        EXPECT_EQ(money, 500);
        EXPECT_EQ(p.grudge, c.grudge);
    }
}

TEST_F(ConsequencesTest, ADueGiftPaysUpToTheMoneyLimitThroughTheTick) {
    struct Case {
        int32_t money;
        bool paid;
    };
    // Person 1, due 2000: cash 121.
    const Case cases[] = {{999999877, true}, {999999878, true}, {999999879, false}, {-5, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        sim::StartProcess(root_ / std::to_string(n++));
        sim::StartStockPlugin();
        sim::RunFrames(1);
        world.clock = 2000;
        PersonRecord& p = Contact(30);
        world.consequences.push_back(Consequence{p.id, 2, 0, 2000});
        world.consequences.push_back(Consequence{p.id, 1, 0, 2001});  // not yet due
        sim::GameState().money = c.money;
        sim::RunFrames(2);
        EXPECT_EQ(sim::GameState().money, c.paid ? c.money + 121 : c.money);
        EXPECT_EQ(statusMessage.find(" +$121") != std::string::npos, c.paid);
        EXPECT_TRUE(LogHas("LATER 2 identity=1"));
        ASSERT_EQ(world.consequences.size(), 1u);
        EXPECT_EQ(world.consequences[0].kind, 1u);
        EXPECT_EQ(p.affinity, 34);
    }
}

TEST_F(ConsequencesTest, OnlyOneDueEntryIsHandledEveryFiveSeconds) {
    PersonRecord& a = Contact(10);
    PersonRecord& b = Contact(10);
    world.consequences.push_back(Consequence{a.id, 8, 0, 900});   // a day mark: dropped
    world.consequences.push_back(Consequence{a.id, 5, 0, 990});   // a visit
    world.consequences.push_back(Consequence{b.id, 1, 0, 1000});  // thanks
    world.consequences.push_back(Consequence{b.id, 3, 2, 900});   // revenge, no ambush starts: stays
    sim::RunFrames(2);
    EXPECT_TRUE(LogHas("LATER 5 identity=1"));
    EXPECT_FALSE(LogHas("LATER 1 identity=2"));
    sim::RunFrames(310);  // 4960 ms later
    EXPECT_FALSE(LogHas("LATER 1 identity=2"));
    sim::RunFrames(3);
    EXPECT_TRUE(LogHas("LATER 1 identity=2"));
    ASSERT_EQ(world.consequences.size(), 1u);
    EXPECT_EQ(world.consequences[0].kind, 3u);
    world.clock = 2341;  // 1441 minutes past its due minute
    sim::RunFrames(320);
    EXPECT_TRUE(world.consequences.empty());
    EXPECT_FALSE(LogHas("LATER revenge for identity=2"));
}

}  // namespace

namespace {

class LaterDaysTest : public BoundWorldTest {
protected:
    // Steps the game's clock by ten minutes, then lets five seconds pass.
    static void PlayTenMinutes() {
        sim::Screen& screen = sim::ScreenState();
        uint32_t minute = (screen.hour * 60u + screen.minute + 10u) % 1440u;
        screen.hour = static_cast<uint8_t>(minute / 60);
        screen.minute = static_cast<uint8_t>(minute % 60);
        sim::AdvanceTicks(5000);
        sim::RunFrames(1);
    }
};

TEST_F(LaterDaysTest, HelpIsAnsweredLaterAndTheStoryClosesOverTheNextDays) {
    sim::ScreenState().hour = 12;
    sim::ScreenState().minute = 0;
    sim::RunFrames(1);
    world.clock = 720;
    PersonRecord& helped = AddPersonRecord(world, 0);
    helped.journal = 1;
    helped.knowledge |= 1u;  // a journal entry comes with the learned name
    helped.affinity = 12;
    PersonRecord& robbed = AddPersonRecord(world, 0);
    ASSERT_TRUE(ApplyPersonalStoryEvent(world, robbed.id, 1, false));
    // Encounters 0: HashMix32(977) % 3 == 2, thanks; due 720 + 240 +
    // HashMix32(858) % 480 == 1256, the story step at 2629.
    ASSERT_EQ(RecordHelpDeed(world, helped.id), 1u);
    while (world.clock < 1250) PlayTenMinutes();
    EXPECT_FALSE(LogHas("LATER 1 identity=1"));
    PlayTenMinutes();
    EXPECT_EQ(world.clock, 1260u);
    EXPECT_TRUE(LogHas("LATER 1 identity=1"));
    EXPECT_EQ(helped.affinity, 16);
    while (world.clock < 2620) PlayTenMinutes();
    EXPECT_FALSE(LogHas("LATER 6 identity=1"));
    PlayTenMinutes();
    // Affinity 16 is below the 20 an introduction needs: the story closes.
    EXPECT_TRUE(LogHas("LATER 6 identity=1"));
    EXPECT_EQ(helped.flags & kFlagStoryClosed, kFlagStoryClosed);
    EXPECT_EQ(helped.affinity, 20);
    EXPECT_TRUE(world.consequences.empty());
    EXPECT_EQ(robbed.grudge, 45u);  // a grudge, and no thanks from the robbed one
    EXPECT_FALSE(LogHas("LATER 1 identity=2"));
}

// A contact holding a grudge of 40 since long ago, selected on the phone.
class PeaceInPersonTest : public BoundPersonTest {
protected:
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
    const Case cases[] = {
        {"6 units away", 6.0f, true, true, "ST_PEACE_NEAR"},
        {"stories off", 4.0f, false, true, "ST_PEACE_NEAR"},
        {"another acting player", 4.0f, true, false, "PHONE_UNAVAILABLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t id = GrudgeHolder(c.y);
        freeRoamSettings.personalStories = c.storiesOn ? 1 : 0;
        sim::GameState().actingPlayerIsPlayer = c.actingPlayer;
        sim::GameState().money = 500;
        MakePeaceInPerson(Player(), true, 1);
        EXPECT_EQ(phoneState.notice, c.notice);
        EXPECT_EQ(world.persons[id - 1].grudge, 40u);
        EXPECT_EQ(sim::GameState().money, 500);
        sim::RemovePed(slot_);
    }
}

}  // namespace
