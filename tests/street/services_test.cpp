// Favours asked by phone and the visits of the contacts who do them, in the
// simulated street.
#include "street/services.h"

#include <string>

#include "street_scene.h"
#include "runtime/host/game_services.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "world/encounters.h"
#include "world/households.h"
#include "phone/phone_state.h"
#include "society/consequences.h"

namespace {

class ServicesTest : public StreetScene {
protected:
    static constexpr int32_t kMedic = 18;
    void SetUp() override {
        StreetScene::SetUp();
        world.clock = 120;  // 02:00 of day 0: nobody is at work
    }
    // A registered person with a job the family generator gave it, known to CJ
    // by name and job and liked enough for favours.
    int32_t ContactWithJob(const std::string& job) {
        for (int n = 0; n < 40; ++n) {
            const int32_t slot = PlaceRegistered(static_cast<float>(n % 8), 6.0f + static_cast<float>(n / 8));
            if (BuildFamilyView(Person(slot))[0].job != job) continue;
            PersonRecord& p = Person(slot);
            p.knowledge |= kKnowsName | kKnowsJob;
            p.affinity = 60;
            p.journal = 1;
            return slot;
        }
        ADD_FAILURE() << "no " << job << " among 40 persons";
        return -1;
    }
    static void Ask(int32_t slot) {
        PersonRecord& p = Person(slot);
        p.recentContacts = 0;
        p.lastContact = 0;
        p.space = 0;
        phoneState.notice.clear();
        AskFavor(Player(), IdOf(slot));
    }
    static size_t FavourMarks(uint32_t id) {
        size_t n = 0;
        for (const Consequence& c : world.consequences) n += c.person == id && c.kind == LATER_FAVOUR_MARK ? 1 : 0;
        return n;
    }
    static bool HasMail(uint32_t id, const std::string& key) {
        for (const Message& m : world.mailbox) {
            if (m.personId == id && m.text == key) return true;
        }
        return false;
    }
};

TEST_F(ServicesTest, TheRefusalLadderOfAFavour) {
    const int32_t slot = ContactWithJob("Postaci");  // a postman lends cash
    ASSERT_GE(slot, 0);
    PersonRecord& p = Person(slot);
    struct Case {
        const char* what;
        void (*set)(PersonRecord&);
        const char* notice;
    } cases[] = {
        {"sick till minute 500",
         [](PersonRecord& r) {
             r.lifeState = 1;
             r.lifeUntil = 500;
         },
         "ST_LIFE_SICK"},
        {"job unknown",
         [](PersonRecord& r) {
             r.knowledge &= ~kKnowsJob;
             r.affinity = 100;
         },
         "FAVOR_UNKNOWN_JOB"},
        {"affinity 49", [](PersonRecord& r) { r.affinity = 49; }, "FAVOR_LOW_TRUST"},
        {"anger 30", [](PersonRecord& r) { r.anger = 30; }, "FAVOR_NO"},
        {"blocked", [](PersonRecord& r) { r.blocked = 1; }, "FAVOR_NO"},
        {"in a feud", [](PersonRecord& r) { r.feud = 1; }, "FAVOR_NO"},
        {"robbed", [](PersonRecord& r) { r.robbed = 1; }, "FAVOR_NO"},
        {"favour given today", [](PersonRecord& r) { r.lastFavourDay = 1; }, "FAVOR_COOLDOWN"},
    };
    const PersonRecord fine = p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p = fine;
        c.set(p);
        G().money = 100;
        Ask(slot);
        EXPECT_EQ(phoneState.notice, c.notice);
        EXPECT_EQ(G().money, 100);
        EXPECT_EQ(FavourMarks(IdOf(slot)), 0u);
    }
    // Affinity 50 passes: cash of 50..150 dollars, a one-day mark and a mail.
    p = fine;
    p.affinity = 50;
    G().money = 100;
    Ask(slot);
    EXPECT_GE(G().money, 150);
    EXPECT_LE(G().money, 250);
    EXPECT_EQ(FavourMarks(IdOf(slot)), 1u);
    EXPECT_TRUE(HasMail(IdOf(slot), "FAVOR_CASH_MSG"));
    EXPECT_EQ(LastLogText(), "FAVOR FAVOR_CASH identity=" + std::to_string(IdOf(slot)));
    // A second favour within the game day is refused.
    Ask(slot);
    EXPECT_EQ(phoneState.notice, "FAVOR_COOLDOWN");
}

TEST_F(ServicesTest, CashThatWouldOverflowTheMoneyIsRefused) {
    const int32_t slot = ContactWithJob("Postaci");
    ASSERT_GE(slot, 0);
    G().money = 999999999 - 49;  // every amount is 50 or more
    Ask(slot);
    EXPECT_EQ(phoneState.notice, "FAVOR_NO");
    EXPECT_EQ(G().money, 999999999 - 49);
    EXPECT_EQ(FavourMarks(IdOf(slot)), 0u);
}

TEST_F(ServicesTest, ASecurityGuardGivesArmourUpToFifty) {
    const int32_t slot = ContactWithJob("Guvenlikci");
    ASSERT_GE(slot, 0);
    PedIn(0).armour = 20.0f;
    Ask(slot);
    EXPECT_EQ(PedIn(0).armour, 50.0f);
    EXPECT_EQ(phoneState.notice, "FAVOR_ARMOR_DONE");
    EXPECT_TRUE(HasMail(IdOf(slot), "FAVOR_ARMOR_MSG"));
}

TEST_F(ServicesTest, ARepairNeedsACarAndAPickUpNeedsCjOnFoot) {
    const int32_t mechanic = ContactWithJob("Tamirci");
    const int32_t driver = ContactWithJob("Sofor");
    ASSERT_GE(mechanic, 0);
    ASSERT_GE(driver, 0);
    EXPECT_FALSE(StartServiceVisit(Player(), IdOf(mechanic)));
    EXPECT_EQ(phoneState.notice, "FAVOR_NEED_CAR");
    EXPECT_FALSE(ServiceVisitRunning());
    const int32_t car = sim::SpawnVehicle(400, 0.0f, 0.0f, 0.0f, 3);
    sim::PutPedInVehicle(0, car, -1);
    EXPECT_FALSE(StartServiceVisit(Player(), IdOf(driver)));
    EXPECT_EQ(phoneState.notice, "SERVICE_ON_FOOT");
    EXPECT_FALSE(ServiceVisitRunning());
    EXPECT_TRUE(StartServiceVisit(Player(), IdOf(mechanic)));
    EXPECT_EQ(phoneState.notice, "SERVICE_COMING");
    EXPECT_EQ(serviceVisit.kind, static_cast<uint32_t>(VISIT_REPAIR));
}

TEST_F(ServicesTest, AMedicWalksOverAndHealsCj) {
    const int32_t medic = PlaceRegistered(0.0f, 10.0f, kMedic);
    const uint32_t id = IdOf(medic);
    G().tasksRun = true;
    PedIn(0).health = 70.0f;
    PedIn(0).maxHealth = 100.0f;
    ASSERT_TRUE(StartServiceVisit(Player(), id));
    EXPECT_EQ(serviceVisit.kind, static_cast<uint32_t>(VISIT_HEAL));
    EXPECT_TRUE(HasMail(id, "SERVICE_COMING"));
    Pass(6000);  // 10 m at 1.5 m/s to within 3 m
    EXPECT_EQ(subtitle.text, "SERVICE_WORKING");
    EXPECT_EQ(PedIn(0).health, 70.0f);
    Pass(4100);
    EXPECT_FALSE(ServiceVisitRunning());
    EXPECT_EQ(subtitle.text, "SERVICE_DONE");
    EXPECT_EQ(PedIn(0).health, 100.0f);  // 70 + 40, at most the maximum
    EXPECT_EQ(FavourMarks(id), 1u);
    EXPECT_TRUE(HasMail(id, "FAVOR_HEAL_MSG"));
    EXPECT_EQ(Person(medic).lastFavourDay, world.clock / 1440 + 1);
}

// A visit ends 240 s after it started, counting only play: a minute in the
// pause menu while the mechanic waits for CJ by his car is not counted.
TEST_F(ServicesTest, TimeInThePauseMenuDoesNotRunOutAVisit) {
    const int32_t mechanic = ContactWithJob("Tamirci");
    ASSERT_GE(mechanic, 0);
    const int32_t car = sim::SpawnVehicle(400, 0.0f, 0.0f, 0.0f, 3);
    sim::PutPedInVehicle(0, car, -1);
    ASSERT_TRUE(StartServiceVisit(Player(), IdOf(mechanic)));
    sim::TakePedOutOfVehicle(0);
    PedIn(0).position = {0.0f, -20.0f, 0.0f};  // 20 m from the car: the mechanic waits
    const uint32_t start = serviceVisit.startTick;
    PlayUntil(start, 200000);
    PauseFor(60000);
    PlayUntil(start, 60000 + 235000);  // 235 s of play
    EXPECT_TRUE(ServiceVisitRunning());
    PlayUntil(start, 60000 + 241000);
    EXPECT_FALSE(ServiceVisitRunning());
    EXPECT_EQ(statusMessage, "SERVICE_CANCELLED");
}

// The 4 s of work count only play, too.
TEST_F(ServicesTest, TimeInThePauseMenuDoesNotCountForTheWork) {
    const int32_t medic = PlaceRegistered(0.0f, 10.0f, kMedic);
    G().tasksRun = true;
    PedIn(0).health = 70.0f;
    PedIn(0).maxHealth = 100.0f;
    ASSERT_TRUE(StartServiceVisit(Player(), IdOf(medic)));
    Pass(6000);
    ASSERT_EQ(subtitle.text, "SERVICE_WORKING");
    Pass(2000);
    PauseFor(60000);
    sim::RunFrames(1);
    EXPECT_TRUE(ServiceVisitRunning());
    EXPECT_EQ(PedIn(0).health, 70.0f);
    Pass(2100);
    EXPECT_FALSE(ServiceVisitRunning());
    EXPECT_EQ(subtitle.text, "SERVICE_DONE");
    EXPECT_EQ(PedIn(0).health, 100.0f);
}

TEST_F(ServicesTest, AProviderStuckThreeTimesGivesUp) {
    const int32_t medic = PlaceRegistered(0.0f, 20.0f, kMedic);
    G().tasksRun = false;  // nobody moves
    ASSERT_TRUE(StartServiceVisit(Player(), IdOf(medic)));
    Pass(25000);
    EXPECT_TRUE(ServiceVisitRunning());
    EXPECT_EQ(serviceVisit.routeRetries, 2u);
    Pass(12500);
    EXPECT_FALSE(ServiceVisitRunning());
    EXPECT_EQ(statusMessage, "SERVICE_PATH_BLOCKED");
}

}  // namespace

namespace {

class PickUpTest : public ServicesTest {};

TEST_F(PickUpTest, ADriverFetchesACarAndCjBoardsItOnANewPressOfGreet) {
    const int32_t driver = ContactWithJob("Sofor");
    ASSERT_GE(driver, 0);
    const uint32_t id = IdOf(driver);
    G().tasksRun = true;
    sim::AddStreet(0.0f, 0.0f, 0.0f, 60.0f);  // sidewalks where the car can appear unseen
    ASSERT_TRUE(StartServiceVisit(Player(), id));
    EXPECT_TRUE(HasMail(id, "SERVICE_PICKUP_COMING"));
    Pass(100);
    ASSERT_EQ(serviceVisit.stage, 1u) << "no car was made";
    const int32_t car = serviceVisit.vehicle.poolIndex;
    EXPECT_EQ(G().vehicles[static_cast<size_t>(car)].model, 445);
    Pass(1600);  // the driver gets in; 1.5 s after the car came it sets off
    ASSERT_EQ(G().vehicles[static_cast<size_t>(car)].driver, driver);
    Pass(100);
    EXPECT_EQ(serviceVisit.stage, 2u);

    // The car pulls up 4 m from CJ and stops.
    G().vehicles[static_cast<size_t>(car)].position = {4.0f, 0.0f, 0.0f};
    Pass(100);
    EXPECT_TRUE(G().vehicles[static_cast<size_t>(car)].halted);
    EXPECT_EQ(subtitle.text, "SERVICE_GET_IN");
    EXPECT_EQ(statusMessage, "SERVICE_ENTER_PASSENGER");

    // Greet goes down and stays down: one enter task, never a second.
    const int greet = controllerSettings.bindings[CTRL_GREET].primaryKey;
    sim::SetKeyDown(greet, true);
    Pass(100);
    const host::HostAddress first = PedIn(0).primaryTasks[3];
    ASSERT_NE(sim::TaskAt(first), nullptr);
    EXPECT_EQ(sim::TaskAt(first)->kind, sim::TaskKind::EnterPassenger);
    PedIn(0).primaryTasks[3] = 0;  // the game dropped it
    Pass(500);
    EXPECT_EQ(PedIn(0).primaryTasks[3], 0u) << "a held key boarded twice";
    sim::SetKeyDown(greet, false);
    Pass(100);
    sim::SetKeyDown(greet, true);
    Pass(2100);  // a passenger sits down 2 s after the task starts
    sim::SetKeyDown(greet, false);
    ASSERT_EQ(PedIn(0).vehicle, car);
    EXPECT_EQ(serviceVisit.stage, 3u);
    EXPECT_EQ(subtitle.text, "SERVICE_DRIVING_HOME");
    EXPECT_EQ(serviceVisit.destination.x, 1177.0f);

    // At the hospital the ride is a favour done.
    G().vehicles[static_cast<size_t>(car)].position = {1177.0f, -1310.0f, 14.0f};
    PedIn(0).position = {1177.0f, -1310.0f, 14.0f};
    Pass(100);
    EXPECT_EQ(serviceVisit.stage, 4u);
    EXPECT_EQ(subtitle.text, "SERVICE_ARRIVED");
    EXPECT_EQ(FavourMarks(id), 1u);
    EXPECT_TRUE(HasMail(id, "SERVICE_PICKUP_MSG"));
    // CJ gets out: the visit ends, the car and its model go back to the game.
    sim::TakePedOutOfVehicle(0);
    Pass(100);
    EXPECT_FALSE(ServiceVisitRunning());
    EXPECT_TRUE(G().vehicles[static_cast<size_t>(car)].handedBack);
    ASSERT_FALSE(G().modelReleases.empty());
    EXPECT_EQ(G().modelReleases.back(), 445);
}

}  // namespace
