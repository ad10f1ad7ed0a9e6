// A person a car ran down, in the simulated street: CJ finds it, gives first
// aid, calls an ambulance or drives it to hospital, and it thanks him.
#include "street/rescue.h"

#include <string>

#include "street_scene.h"
#include "runtime/host/game_services.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "world/person_sets.h"
#include "society/community_memory.h"
#include "street/community_life.h"
#include "street/honor.h"

namespace {

class RescueTest : public StreetScene {
protected:
    void SetUp() override {
        StreetScene::SetUp();
        car_ = sim::SpawnVehicle(400, 40.0f, 40.0f, 0.0f, 3);
    }
    // A ped 2 m in front of CJ that a car (not his) knocks down to `health`;
    // the tick's presence sync notes the hit.
    int32_t Knocked(float health, float y = 2.0f) {
        const int32_t slot = PlaceRegistered(0.0f, y);
        sim::HitPedWithVehicle(slot, car_, health);
        Pass(300);
        return slot;
    }
    static void Greet(int32_t slot) { HandleRescueAction(Pool(), Player(), IdOf(slot), GREET); }
    // The witness reacts at once, with no line showing.
    static void QueueWitness(int32_t slot, uint32_t code) {
        WitnessReaction entry;
        entry.identity = IdOf(slot);
        entry.ped = RefOf(slot);
        entry.code = code;
        entry.expiryTick = host::OsTickCount() + 12000;
        witnessReactions.push_back(entry);
        subtitle = Subtitle{};
    }
    int32_t car_ = -1;
};

TEST_F(RescueTest, TheNearestHospitalIsTheFirstOfEquallyNearOnes) {
    struct Case {
        host::HostVec3 at;
        float x;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, 1177.0f},          // Los Santos is nearest to the map's middle
        {{-2000.0f, 500.0f, 10.0f}, -2655.0f},  // San Fierro
        {{1500.0f, 1500.0f, 10.0f}, 1607.0f},   // Las Venturas
        // Halfway between Los Santos and Las Venturas (215 m and 1570 m off
        // each, 1.6 m of height either way): the table's first.
        {{1392.0f, 247.0f, 12.4f}, 1177.0f},
        {{1393.0f, 247.0f, 12.4f}, 1607.0f},  // a metre nearer Las Venturas
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        EXPECT_EQ(NearestHospital(c.at).x, c.x);
    }
}

TEST_F(RescueTest, AKnockedDownPersonInSightIsFoundOnceInTenMinutes) {
    const int32_t slot = Knocked(30.0f, 10.0f);
    const uint32_t id = IdOf(slot);
    ASSERT_NE(Person(slot).lastVehicleHit, 0u);
    Pass(2100);  // the next community scan
    EXPECT_EQ(rescueState.victim, id);
    EXPECT_EQ(rescueState.mode, RESCUE_FOUND);
    EXPECT_EQ(statusMessage, "RESCUE_NEARBY");
    // The blip follows the ped (slot << 8 | generation) with the game's colour 4.
    ASSERT_EQ(G().blips.count(rescueState.marker), 1u);
    const sim::Blip& blip = G().blips.at(rescueState.marker);
    EXPECT_EQ(blip.pedHandle, (slot << 8) | (PedIn(slot).generation & 0x7F));
    EXPECT_EQ(blip.colour, 4);
    EXPECT_EQ(blip.display, 3);
    // Los Santos' hospital is the nearest to where it lies.
    EXPECT_EQ(rescueState.hospital.x, 1177.0f);

    const int32_t marker = rescueState.marker;
    CancelRescue();
    EXPECT_EQ(G().blips.count(marker), 0u);
    Pass(2100);
    EXPECT_EQ(rescueState.victim, 0u) << "prompted again within 600 s";
    sim::AdvanceTicks(600000);
    Pass(2100);
    EXPECT_EQ(rescueState.victim, id);
}

// In a World too large to read every record each scan, a person hit since
// the last reading of the World is found as well.
TEST_F(RescueTest, AKnockedDownPersonIsFoundInALargeWorld) {
    while (world.persons.size() < 2000) AddPersonRecord(world, 0);
    const int32_t slot = PlaceRegistered(0.0f, 10.0f);
    RefreshPersonSets(world);  // as the World's recurring passes read it
    sim::HitPedWithVehicle(slot, car_, 30.0f);
    Pass(300);
    ASSERT_NE(Person(slot).lastVehicleHit, 0u);
    Pass(2100);  // the next community scan
    EXPECT_EQ(rescueState.victim, IdOf(slot));
    EXPECT_EQ(statusMessage, "RESCUE_NEARBY");
}

TEST_F(RescueTest, AGreetStartsARescueOnlyForAHitWithinThreeGameHours) {
    struct Case {
        float health;
        uint64_t minutesSinceHit;
        bool starts;
    } cases[] = {
        {30.0f, 0, true},  {30.0f, 179, true}, {30.0f, 180, false},
        {35.0f, 10, true}, {35.5f, 10, false}, {1.0f, 10, false},
    };
    world.clock = 5000;
    const int32_t slot = PlaceRegistered(0.0f, 2.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.health) + " " + std::to_string(c.minutesSinceHit));
        CancelRescue();
        PedIn(slot).health = c.health;
        // lastVehicleHit holds the hit's minute + 1: clock + 1 - hit is at most 180.
        Person(slot).lastVehicleHit = static_cast<uint32_t>(world.clock + 1 - (c.minutesSinceHit + 1));
        Greet(slot);
        EXPECT_EQ(rescueState.victim != 0, c.starts);
    }
}

TEST_F(RescueTest, FirstAidHealsAndTheRescuedPersonThanksCj) {
    const int32_t slot = Knocked(20.0f);
    const PersonRecord before = Person(slot);
    const int32_t honor = world.honor;
    Greet(slot);
    EXPECT_EQ(rescueState.mode, RESCUE_FIRST_AID);
    EXPECT_EQ(subtitle.text, "RESCUE_FIRST_AID");
    Pass(2000);
    EXPECT_EQ(rescueState.mode, RESCUE_FIRST_AID) << "healed too early";
    Pass(2100);
    EXPECT_EQ(rescueState.victim, 0u);
    EXPECT_EQ(subtitle.text, "RESCUE_THANKS");
    EXPECT_EQ(PedIn(slot).health, 45.0f);
    const PersonRecord& after = Person(slot);
    EXPECT_EQ(after.lastVehicleHit, 0u);
    EXPECT_EQ(after.helped, before.helped + 1);
    EXPECT_EQ(after.affinity, before.affinity + 10);
    EXPECT_EQ(after.lastRescueDay, world.clock / 1440 + 1);
    EXPECT_EQ(world.honor, honor + 4);  // one good step: 4 honor points

    // Hit again the same game day: healed and thankful, but no second reward.
    sim::HitPedWithVehicle(slot, car_, 20.0f);
    Pass(300);
    Greet(slot);
    Pass(4100);
    EXPECT_EQ(subtitle.text, "RESCUE_THANKS");
    EXPECT_EQ(Person(slot).helped, before.helped + 1);
    EXPECT_EQ(world.honor, honor + 4);
}

TEST_F(RescueTest, WalkingAwayInterruptsFirstAid) {
    const int32_t slot = Knocked(20.0f);
    Greet(slot);
    ASSERT_EQ(rescueState.mode, RESCUE_FIRST_AID);
    PedIn(0).position = {0.0f, -3.0f, 0.0f};  // 5 m from the victim
    Pass(100);
    EXPECT_EQ(rescueState.mode, RESCUE_FOUND);
    EXPECT_EQ(statusMessage, "RESCUE_INTERRUPTED");
    EXPECT_EQ(PedIn(slot).health, 20.0f);
    Greet(slot);  // 5 m away: too far for first aid
    EXPECT_EQ(statusMessage, "RESCUE_APPROACH");
}

// A rescue waits 180 s for CJ; a minute in the pause menu is not counted.
TEST_F(RescueTest, TimeInThePauseMenuDoesNotRunOutTheRescue) {
    const int32_t slot = Knocked(20.0f, 10.0f);
    Pass(2100);  // found by the community scan
    ASSERT_EQ(rescueState.victim, IdOf(slot));
    const uint32_t start = rescueState.startTick;
    PlayUntil(start, 150000);
    PauseFor(60000);
    PlayUntil(start, 60000 + 175000);  // 175 s of play
    EXPECT_EQ(rescueState.victim, IdOf(slot));
    PlayUntil(start, 60000 + 181000);
    EXPECT_EQ(rescueState.victim, 0u);
    EXPECT_EQ(statusMessage, "RESCUE_TIMEOUT");
}

// First aid takes 4 s of play: a pause in the middle does not finish it.
TEST_F(RescueTest, TimeInThePauseMenuDoesNotCountForFirstAid) {
    const int32_t slot = Knocked(20.0f);
    Greet(slot);
    ASSERT_EQ(rescueState.mode, RESCUE_FIRST_AID);
    Pass(2000);
    PauseFor(60000);
    sim::RunFrames(1);
    EXPECT_EQ(rescueState.mode, RESCUE_FIRST_AID);
    EXPECT_EQ(PedIn(slot).health, 20.0f);
    Pass(2100);
    EXPECT_EQ(rescueState.victim, 0u);
    EXPECT_EQ(subtitle.text, "RESCUE_THANKS");
    EXPECT_EQ(PedIn(slot).health, 45.0f);
}

TEST_F(RescueTest, AnAmbulanceHealsWhenAMedicReachesThePerson) {
    const int32_t slot = Knocked(20.0f);
    HandleRescueAction(Pool(), Player(), IdOf(slot), DEFUSE);
    ASSERT_EQ(G().emergencyCalls.size(), 1u);
    EXPECT_EQ(G().emergencyCalls[0].y, 2.0f);
    EXPECT_EQ(rescueState.mode, RESCUE_AMBULANCE);
    EXPECT_EQ(subtitle.text, "RESCUE_AMBULANCE_SENT");
    Place(20.0f, 2.0f, 18);  // a medic 20 m off
    Pass(500);
    EXPECT_EQ(rescueState.victim, IdOf(slot));
    Place(4.0f, 2.0f, 18);  // one 4 m off
    Pass(100);
    EXPECT_EQ(rescueState.victim, 0u);
    EXPECT_EQ(PedIn(slot).health, 45.0f);

    // No ambulance to send: the rescue ends.
    const int32_t other = Knocked(20.0f, 3.0f);
    G().emergencyRefused = true;
    HandleRescueAction(Pool(), Player(), IdOf(other), DEFUSE);
    EXPECT_EQ(statusMessage, "RESCUE_AMBULANCE_BUSY");
    EXPECT_EQ(rescueState.victim, 0u);
}

TEST_F(RescueTest, TheDriveHealsAtTheHospitalWithoutRewardForCjsOwnCarsVictim) {
    // CJ's own car ran the person down; he drives it to the hospital.
    const int32_t slot = Knocked(20.0f);
    const PersonRecord before = Person(slot);
    const int32_t honor = world.honor;
    sim::PutPedInVehicle(0, car_, -1);
    G().vehicles[static_cast<size_t>(car_)].position = {2.0f, 2.0f, 0.0f};
    Greet(slot);
    ASSERT_EQ(rescueState.mode, RESCUE_DRIVE);
    EXPECT_EQ(subtitle.text, "RESCUE_TO_HOSPITAL");
    const sim::Task* task = sim::TaskAt(PedIn(slot).primaryTasks[3]);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->kind, sim::TaskKind::EnterPassenger);
    EXPECT_EQ(task->argument, 8);  // seat 0's door
    G().tasksRun = true;
    Pass(2100);  // a passenger sits down 2 s after the task starts
    ASSERT_EQ(PedIn(slot).vehicle, car_);
    // 16 m from the hospital point: not yet.
    G().vehicles[static_cast<size_t>(car_)].position = {1177.0f, -1307.0f, 14.0f};
    Pass(100);
    EXPECT_EQ(rescueState.victim, IdOf(slot));
    G().vehicles[static_cast<size_t>(car_)].position = {1177.0f, -1309.0f, 14.0f};
    PedIn(0).position = {1177.0f, -1309.0f, 14.0f};
    PedIn(slot).position = {1177.0f, -1309.0f, 14.0f};
    Pass(100);
    EXPECT_EQ(rescueState.victim, 0u);
    EXPECT_EQ(subtitle.text, "RESCUE_THANKS");
    EXPECT_EQ(PedIn(slot).health, 45.0f);
    EXPECT_EQ(Person(slot).lastVehicleHit, 0u);
    EXPECT_EQ(Person(slot).affinity, before.affinity);
    EXPECT_EQ(Person(slot).helped, before.helped);
    EXPECT_EQ(world.honor, honor);
}

TEST_F(RescueTest, AReportingWitnessRaisesTheWantedLevelToTwoAndNeverLowersIt) {
    const int32_t witness = PlaceRegistered(3.0f, 5.0f);
    struct Case {
        int32_t before;
        int32_t after;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        G().wantedLevel = c.before;
        QueueWitness(witness, WITNESS_REPORT);
        Pass(100);
        EXPECT_EQ(G().wantedLevel, c.after);
        EXPECT_TRUE(witnessReactions.empty());
        EXPECT_EQ(subtitle.text, "WIT_REPORT");
    }
}

TEST_F(RescueTest, ADefenderAttacksAnUnarmedCjOnlyAfterTheVictimWasHurtMore) {
    const int32_t victim = PlaceRegistered(0.0f, 3.0f);
    const int32_t defender = PlaceRegistered(2.0f, 3.0f);
    Pass(300);
    // The defender saw CJ hurt the victim (incident 1).
    world.nextIncidentId = 2;
    PersonRecord& seen = Person(defender);
    seen.incidentId = 1;
    seen.incidentKind = INCIDENT_HURT;
    seen.incidentVictim = IdOf(victim);
    seen.incidentSource = IdOf(defender);
    struct Case {
        float drop;
        int32_t weapon;
        bool attacks;
    } cases[] = {{0.5f, 0, false}, {2.0f, 22, false}, {2.0f, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drop);
        PedIn(0).weapons[2] = c.weapon;
        PedIn(victim).health = 100.0f;
        PedIn(defender).primaryTasks[3] = 0;
        Pass(300);
        QueueWitness(defender, WITNESS_DEFEND);
        Pass(100);
        ASSERT_EQ(witnessReactions.size(), 1u);
        EXPECT_EQ(subtitle.text, "WIT_DEFEND");
        EXPECT_EQ(witnessReactions[0].victimHealth, 100.0f);
        PedIn(victim).health = 100.0f - c.drop;
        subtitle = Subtitle{};
        Pass(4100);
        EXPECT_TRUE(witnessReactions.empty());
        const sim::Task* task = sim::TaskAt(PedIn(defender).primaryTasks[3]);
        EXPECT_EQ(task != nullptr && task->kind == sim::TaskKind::Attack, c.attacks);
    }
}

}  // namespace
