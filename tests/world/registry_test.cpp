#include "world/registry.h"

#include <cmath>
#include <vector>

#include "registration_frames.h"
#include "sim_fixture.h"
#include "runtime/ped_refs.h"
#include "world/connections.h"
#include "world/households.h"
#include "world/ped_holds.h"
#include "world/presence_sync.h"
#include "world/profiles.h"
#include "world/world.h"
#include "society/community_memory.h"
#include "plugin/tick.h"

namespace {

class RegistryTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        sim::StartStockPlugin();
        sim::RunFrames(1);  // binds the new-game world
        ASSERT_EQ(worldActive, 1);
    }
    static host::HostAddress Player() { return host::HostGetPlayerPed(); }
    static void Register() { registration_frames::RegisterLikeTheTick(host::HostPedPool(), Player()); }
    static PedRef RefOf(int32_t index) { return *RefOfLivePed(host::HostPedPool(), sim::PedAddress(index)); }
    static uint32_t IdOf(int32_t index) { return PersonIdForPed(RefOf(index)); }
    // A record CJ knows by name, last seen at a point.
    static uint32_t KnownPersonAt(int16_t model, int32_t type, float x, float y, float z) {
        PersonRecord& r = AddPersonRecord(world, 0);
        r.knowledge = 1;
        r.present = 1;
        r.model = model;
        r.pedType = type;
        r.position = {x, y, z};
        UpdatePersonCell(r);  // a present person is filed in its cell, as presence sync files it
        return r.id;
    }
};

TEST_F(RegistryTest, EligibleAmbientPedsGetStableIdentities) {
    int32_t a = sim::SpawnAmbientPed(7, 4, 10, 10, 0);
    int32_t b = sim::SpawnAmbientPed(9, 5, 20, 10, 0);
    int32_t mission = sim::SpawnAmbientPed(9, 5, 30, 10, 0);
    sim::GameState().peds[static_cast<size_t>(mission)].creator = 2;
    int32_t dead = sim::SpawnAmbientPed(9, 5, 40, 10, 0);
    sim::GameState().peds[static_cast<size_t>(dead)].health = 0.0f;
    int32_t cop = sim::SpawnAmbientPed(280, 6, 50, 10, 0);
    int32_t wrongType = sim::SpawnAmbientPed(9, 24, 60, 10, 0);
    int32_t bigModel = sim::SpawnAmbientPed(312, 4, 70, 10, 0);
    int32_t reserved = sim::SpawnAmbientPed(9, 5, 80, 10, 0);
    sim::GameState().peds[static_cast<size_t>(reserved)].hostReserved = true;
    Register();
    EXPECT_EQ(IdOf(a), 1u);
    EXPECT_EQ(IdOf(b), 2u);
    EXPECT_EQ(IdOf(cop), 3u);  // police are ped type 6: eligible
    for (int32_t stranger : {mission, dead, wrongType, bigModel, reserved, 0}) {
        SCOPED_TRACE(stranger);
        EXPECT_EQ(IdOf(stranger), 0u);
    }
    ASSERT_EQ(world.persons.size(), 3u);
    EXPECT_EQ(world.persons[0].model, 7);
    EXPECT_EQ(world.persons[0].present, 1);
    EXPECT_TRUE(LogHas("Registered 3 ambient people; total=3"));
    Register();
    EXPECT_EQ(IdOf(a), 1u);
    EXPECT_EQ(world.persons.size(), 3u);
    EXPECT_EQ(LogCount("Registered 3 ambient people; total=3"), 1u);
}

TEST_F(RegistryTest, TheTickRegistersEvery250Ms) {
    int32_t a = sim::SpawnAmbientPed(7, 4, 10, 10, 0);
    sim::RunFrames(20);  // 320 ms
    EXPECT_NE(IdOf(a), 0u);
    int32_t b = sim::SpawnAmbientPed(8, 4, 12, 10, 0);
    sim::RunFrames(1);
    EXPECT_EQ(IdOf(b), 0u);  // the next pass is not due yet
    sim::RunFrames(16);
    EXPECT_NE(IdOf(b), 0u);
}

// The tick's pass binds at once but reads the peds bound before it over the
// next frames, 12 pool slots a frame: a whole pool of 140 slots within 12
// frames. A pass that comes before a sweep ended (a slow frame rate) first
// reads what the sweep had left.
TEST_F(RegistryTest, TheTickReadsEveryBoundPedWithinTwelveFramesOfItsPass) {
    struct Case {
        const char* name;
        int framesBeforeNextPass;  // 0: no second pass
        int framesAfter;
    };
    const Case cases[] = {{"sweep over the frames", 0, 12}, {"next pass after three frames", 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> slots;
        for (int32_t i = 0; i < 139; ++i) {
            const int32_t slot = sim::SpawnAmbientPed(7, 4, static_cast<float>(i) * 3.0f, 10.0f, 0.0f);
            if (slot >= 0) slots.push_back(slot);
        }
        ASSERT_EQ(slots.size(), 139u);  // every slot but the player's
        tickState.nextRegistrationTick = sim::OsState().tick;
        sim::RunFrames(1);  // binds them all
        for (int32_t slot : slots) ASSERT_NE(IdOf(slot), 0u);
        for (int32_t slot : slots) sim::GameState().peds[static_cast<size_t>(slot)].position.y = 50.0f;
        sim::GameState().peds[static_cast<size_t>(slots.back())].health = 0.0f;
        tickState.nextRegistrationTick = sim::OsState().tick;
        sim::RunFrames(1);  // the pass
        if (c.framesBeforeNextPass > 0) {
            tickState.nextRegistrationTick = sim::OsState().tick + 100000;
            sim::RunFrames(c.framesBeforeNextPass);
            tickState.nextRegistrationTick = sim::OsState().tick;
            sim::RunFrames(1);
        }
        tickState.nextRegistrationTick = sim::OsState().tick + 100000;
        sim::RunFrames(c.framesAfter);
        int32_t unread = 0;
        for (int32_t slot : slots) {
            if (world.persons[IdOf(slot) - 1].position[1] != 50.0f) ++unread;
        }
        EXPECT_EQ(unread, 0);
        EXPECT_EQ(world.persons[IdOf(slots.back()) - 1].alive, 0);
        for (int32_t slot : slots) sim::RemovePed(slot);
        sim::RunFrames(1);
    }
}

TEST_F(RegistryTest, ReusedSlotLosesItsBinding) {
    int32_t a = sim::SpawnAmbientPed(7, 4, 10, 10, 0);
    Register();
    PedRef old = RefOf(a);
    ASSERT_EQ(PersonIdForPed(old), 1u);
    // The game frees the slot and a ped of another model takes it with the
    // same generation.
    sim::GameState().peds[static_cast<size_t>(a)].model = 8;
    Register();
    EXPECT_EQ(PersonIdForPed(old), 0u);
    EXPECT_FALSE(FindPedForIdentity(1, old) && IsPedRefValid(host::HostPedPool(), old) && old.modelId == 7);
    EXPECT_EQ(IdOf(a), 2u);  // a new stranger
    EXPECT_FALSE(IsIdentityBound(1));
}

TEST_F(RegistryTest, KnownPersonComingBackIsReattached) {
    uint32_t known = KnownPersonAt(7, 4, 100, 100, 10);
    // 30 units away in the plane and 4 below: still the same person.
    int32_t ped = sim::SpawnAmbientPed(7, 4, 118, 124, 6);
    Register();
    EXPECT_EQ(IdOf(ped), known);
    EXPECT_TRUE(LogHas("Reattached known contact id=" + std::to_string(known)));
    EXPECT_EQ(world.persons.size(), 1u);
}

// Persons of one model in one cell: one of them walks to another cell, and
// each of the three is still found where it was last seen.
TEST_F(RegistryTest, PersonsOfOneModelAndCellAreFoundAfterOneOfThemMoved) {
    const uint32_t a = KnownPersonAt(7, 4, 10, 10, 0);
    const uint32_t b = KnownPersonAt(7, 4, 40, 10, 0);
    const uint32_t c = KnownPersonAt(7, 4, 70, 10, 0);
    PersonRecord& moved = world.persons[b - 1];
    moved.position = {300.0f, 300.0f, 0.0f};
    UpdatePersonCell(moved);
    const int32_t nearA = sim::SpawnAmbientPed(7, 4, 12, 10, 0);
    const int32_t nearC = sim::SpawnAmbientPed(7, 4, 72, 10, 0);
    const int32_t nearB = sim::SpawnAmbientPed(7, 4, 302, 300, 0);
    Register();
    EXPECT_EQ(IdOf(nearA), a);
    EXPECT_EQ(IdOf(nearC), c);
    EXPECT_EQ(IdOf(nearB), b);
    EXPECT_EQ(world.persons.size(), 3u);
}

TEST_F(RegistryTest, AKnownPersonIsFoundWhereItsPedLastWalked) {
    uint32_t known = KnownPersonAt(7, 4, 100, 100, 10);
    int32_t first = sim::SpawnAmbientPed(7, 4, 101, 100, 10);
    Register();
    ASSERT_EQ(IdOf(first), known);
    // The ped walks three cells on, to (500, 300), and leaves there.
    sim::GameState().peds[static_cast<size_t>(first)].position = {500, 300, 10};
    Register();
    sim::RemovePed(first);
    Register();
    // Back near its old place, or of another model: a stranger.
    int32_t oldPlace = sim::SpawnAmbientPed(7, 4, 101, 100, 10);
    int32_t otherModel = sim::SpawnAmbientPed(8, 4, 505, 300, 10);
    Register();
    EXPECT_NE(IdOf(oldPlace), known);
    EXPECT_NE(IdOf(otherModel), known);
    sim::RemovePed(oldPlace);
    Register();
    // Near where it was last seen, of its model: the same person.
    int32_t back = sim::SpawnAmbientPed(7, 4, 490, 310, 10);
    Register();
    EXPECT_EQ(IdOf(back), known);
}

TEST_F(RegistryTest, AmbiguousReattachmentsGiveNewIdentities) {
    struct Case {
        const char* name;
        int records;
        int peds;
    };
    const Case cases[] = {{"two records near one ped", 2, 1}, {"one record near two peds", 1, 2}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::StartProcess(root_ / std::to_string(n++));
        sim::StartStockPlugin();
        sim::RunFrames(1);
        for (int i = 0; i < c.records; ++i) KnownPersonAt(7, 4, 100.0f + i, 100, 10);
        std::vector<int32_t> peds;
        for (int i = 0; i < c.peds; ++i) peds.push_back(sim::SpawnAmbientPed(7, 4, 101.0f + i, 100, 10));
        Register();
        for (int32_t ped : peds) EXPECT_GT(IdOf(ped), static_cast<uint32_t>(c.records));
        EXPECT_FALSE(LogHas("Reattached known contact id=1"));
    }
}

TEST_F(RegistryTest, RecyclingTakesStrangersButNeverPersonsSomethingPointsAt) {
    // 12000 records: only 5 and 9 hold nothing and are pointed at by nobody.
    for (int i = 0; i < 12000; ++i) AddPersonRecord(world, 0).encounters = 1;
    for (uint32_t id : {3u, 5u, 7u, 9u, 11u}) world.persons[id - 1].encounters = 0;
    world.persons[20].familyRoot = 3;  // 3 is a family root
    world.persons[20].familyRole = 1;
    world.persons[21].newsSource = 7;  // 7 told news
    world.persons[22].incidentId = 1;  // 11 was hurt in an incident 23 saw
    world.persons[22].incidentVictim = 11;
    world.persons[22].incidentSource = 23;
    world.persons[22].incidentKind = 1;
    world.nextIncidentId = 2;
    world.persons[4].model = 200;  // presence does not count
    world.persons[4].alive = 0;
    world.recycleCursor = 0;
    int32_t a = sim::SpawnAmbientPed(7, 4, 10, 10, 0);
    int32_t b = sim::SpawnAmbientPed(8, 4, 12, 10, 0);
    int32_t c = sim::SpawnAmbientPed(9, 4, 14, 10, 0);
    Register();
    EXPECT_EQ(IdOf(a), 5u);
    EXPECT_EQ(IdOf(b), 9u);
    EXPECT_EQ(IdOf(c), 12001u);  // nothing left to recycle: a new record
    EXPECT_EQ(world.persons[4].alive, 1);
    EXPECT_EQ(world.persons[4].model, 7);
    EXPECT_TRUE(LogHas("Registered 1 ambient people; total=12001"));
}

TEST_F(RegistryTest, RecyclingFollowsReferencesThatChangeBetweenPasses) {
    // 12000 records: 5, 9, 13 and 17 hold nothing; 21 remembers an incident
    // done to 5, so 5 is pointed at.
    for (int i = 0; i < 12000; ++i) AddPersonRecord(world, 0).encounters = 1;
    for (uint32_t id : {5u, 9u, 13u, 17u}) world.persons[id - 1].encounters = 0;
    PersonRecord& witness = world.persons[20];
    witness.incidentId = 1;
    witness.incidentKind = INCIDENT_HELP;
    witness.incidentVictim = 5;
    witness.incidentSource = 21;
    world.nextIncidentId = 3;
    world.recycleCursor = 0;
    int32_t a = sim::SpawnAmbientPed(7, 4, 10, 10, 0);
    Register();
    EXPECT_EQ(IdOf(a), 9u);
    // Between passes 21 learns of a newer incident done to 13 (5 is pointed
    // at by nobody now) and 17 gets a friend.
    ASSERT_TRUE(ApplyCommunityMemory(world, 21, 13, INCIDENT_HELP, 2, 0, 0));
    ASSERT_TRUE(AddConnection(world, 17, 30, CONN_FRIEND));
    int32_t b = sim::SpawnAmbientPed(8, 4, 12, 10, 0);
    int32_t c = sim::SpawnAmbientPed(9, 4, 14, 10, 0);
    Register();
    EXPECT_EQ(IdOf(b), 5u);      // from the cursor after 9: 13 and 17 are pointed at, 5 is free again
    EXPECT_EQ(IdOf(c), 12001u);  // nothing else: a new record
    EXPECT_EQ(world.persons[4].model, 8);
    EXPECT_EQ(world.persons[12].model, -1);  // never given to a ped
    EXPECT_EQ(world.persons[16].model, -1);
}

TEST_F(RegistryTest, ARecycledPersonLeavesTheSpatialIndexUntilItIsSeenAgain) {
    // 12000 records; only 5 is recyclable, last seen at (1000, 1000): cell
    // (7, 7) of 128 units.
    for (int i = 0; i < 12000; ++i) AddPersonRecord(world, 0).encounters = 1;
    PersonRecord& five = world.persons[4];
    five.encounters = 0;
    five.present = 1;
    five.model = 7;
    five.pedType = 4;
    five.position = {1000.0f, 1000.0f, 10.0f};
    UpdatePersonCell(five);
    world.recycleCursor = 0;
    // The ped that takes its id stands 20000 up, where no record may be:
    // the record is reset and stays not present.
    int32_t ped = sim::SpawnAmbientPed(7, 4, 10, 10, 20000);
    Register();
    ASSERT_EQ(IdOf(ped), 5u);
    EXPECT_EQ(world.persons[4].present, 0);
    std::vector<uint32_t> filed;
    CollectCellIdentities(7, 7, filed);
    EXPECT_TRUE(filed.empty());
    // Back on the ground it is filed where it stands, cell (0, 0).
    sim::GameState().peds[static_cast<size_t>(ped)].position.z = 0.0f;
    Register();
    CollectCellIdentities(0, 0, filed);
    EXPECT_EQ(filed, std::vector<uint32_t>{5});
}

// Recycling starts at the cursor, wraps past the last record, passes over
// records still bound to a ped, and leaves a record a message names (its
// thread or its subject).
TEST_F(RegistryTest, RecyclingStartsAtTheCursorWrapsAndSkipsBoundAndMailedRecords) {
    // 12000 records: only 2 and 9 hold nothing; the cursor stands at 5.
    for (int i = 0; i < 12000; ++i) AddPersonRecord(world, 0).encounters = 1;
    world.persons[1].encounters = 0;
    world.persons[8].encounters = 0;
    world.recycleCursor = 5;
    const int32_t a = sim::SpawnAmbientPed(7, 4, 10, 10, 0);
    Register();
    EXPECT_EQ(IdOf(a), 9u);
    EXPECT_EQ(world.recycleCursor, 9u);
    const int32_t b = sim::SpawnAmbientPed(8, 4, 12, 10, 0);
    Register();
    EXPECT_EQ(IdOf(b), 2u);  // wrapped around
    EXPECT_EQ(world.recycleCursor, 2u);
    const int32_t c = sim::SpawnAmbientPed(9, 4, 14, 10, 0);
    Register();
    EXPECT_EQ(IdOf(c), 12001u);  // 2 and 9 are bound: a new record
    EXPECT_EQ(world.recycleCursor, 2u);
    // 2 and 9 leave; a message in 9's thread names 2.
    sim::RemovePed(a);
    sim::RemovePed(b);
    world.mailbox.push_back(Message{1, 9, 2, MSG_PLAIN, 0, false, true, false, "x"});
    world.nextMessageId = 2;
    const int32_t d = sim::SpawnAmbientPed(10, 4, 16, 10, 0);
    Register();
    EXPECT_EQ(IdOf(d), 12002u);
    EXPECT_EQ(world.persons[1].model, 8);  // as 2 was last seen, not given away
    EXPECT_EQ(world.persons[8].model, 7);
    EXPECT_EQ(world.persons.size(), 12002u);
}

TEST_F(RegistryTest, BindingRules) {
    int32_t a = sim::SpawnAmbientPed(7, 4, 10, 10, 0);
    int32_t b = sim::SpawnAmbientPed(8, 4, 12, 10, 0);
    AddPersonRecord(world, 0);
    AddPersonRecord(world, 0);
    EXPECT_FALSE(BindPedToIdentity(RefOf(a), 0));
    EXPECT_TRUE(BindPedToIdentity(RefOf(a), 1));
    EXPECT_FALSE(BindPedToIdentity(RefOf(b), 1));  // 1 is bound to a live ped
    EXPECT_EQ(IdOf(a), 1u);
    EXPECT_EQ(IdOf(b), 0u);
    EXPECT_TRUE(BindPedToIdentity(RefOf(a), 2));  // the ped changes identity
    EXPECT_FALSE(IsIdentityBound(1));
    PedRef found;
    ASSERT_TRUE(FindPedForIdentity(2, found));
    EXPECT_EQ(found.poolIndex, a);
    UnbindIdentityFromPed(a);
    EXPECT_FALSE(IsIdentityBound(2));
    EXPECT_FALSE(FindPedForIdentity(2, found));
}

TEST_F(RegistryTest, SpatialIndexFilesPresentPersonsByCell) {
    PersonRecord& p = AddPersonRecord(world, 0);
    UpdatePersonCell(p);  // not present: not filed
    std::vector<uint32_t> ids;
    CollectCellIdentities(0, 0, ids);
    EXPECT_TRUE(ids.empty());
    p.present = 1;
    p.model = 7;
    p.pedType = 4;
    p.position = {-1.0f, 130.0f, 0.0f};
    UpdatePersonCell(p);
    CollectCellIdentities(-1, 1, ids);
    EXPECT_EQ(ids, std::vector<uint32_t>{p.id});
    p.position = {300.0f, 130.0f, 0.0f};
    UpdatePersonCell(p);
    ids.clear();
    CollectCellIdentities(-1, 1, ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(FiledCellCount(), 1u);  // the emptied cell holds no one
    CollectCellIdentities(2, 1, ids);
    EXPECT_EQ(ids.size(), 1u);
}

TEST_F(RegistryTest, SexComesFromPedsIdeAndElseTheGame) {
    std::string ide =
        "# peds\n"
        "7, male01, male01, CIVMALE, STAT_STREET_GUY, man, 0,0, 01\n"
        "9, bfori, bfori, CIVFEMALE, STAT_STREET_GIRL, man\n"
        "10, bfost, bfost, CIVMALE, STAT_STREET_GIRL, WOMANOLD\n"
        "11, hfyst, hfyst, PROSTITUTE, x, man\n"
        "12, sofyst, sofyst, CIVMALE, x, female\n"
        "-3, bad, bad, CIVFEMALE, x, woman\n"
        "400, car, car, CIVFEMALE, x, woman\n"
        "garbage line\n";
    LoadPedGenderTable(&ide);
    EXPECT_EQ(femaleByModel[7], 0);
    EXPECT_EQ(femaleByModel[9], 1);
    EXPECT_EQ(femaleByModel[10], 1);
    EXPECT_EQ(femaleByModel[11], 1);
    EXPECT_EQ(femaleByModel[12], 1);
    EXPECT_EQ(femaleByModel[13], -1);
    sim::GameState().femaleModels = {13};
    EXPECT_EQ(FemaleForModel(13), 1);
    EXPECT_EQ(FemaleForModel(14), 0);
    EXPECT_EQ(FemaleForModel(9), 1);
    int32_t woman = sim::SpawnAmbientPed(9, 5, 10, 10, 0);
    Register();
    EXPECT_EQ(world.persons[IdOf(woman) - 1].female, 1);
}

TEST_F(RegistryTest, PresenceSyncRejectsImpossibleValuesAndKeepsTheDead) {
    int32_t a = sim::SpawnAmbientPed(7, 4, 10, 10, 0);
    Register();
    PersonRecord& p = world.persons[IdOf(a) - 1];
    sim::Ped& ped = sim::GameState().peds[static_cast<size_t>(a)];
    struct Case {
        const char* name;
        float x;
        float health;
        int32_t type;
        bool accepted;
    };
    const Case cases[] = {
        {"far out", 30000.0f, 100.0f, 4, false},
        {"not a number", std::nanf(""), 100.0f, 4, false},
        {"bad type", 10.0f, 100.0f, 3, false},
        {"huge health", 20.0f, 12000.0f, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ped.position.x = c.x;
        ped.health = c.health;
        ped.type = c.type;
        worldDirty = 0;
        float before = p.position[0];
        SyncRecordFromPed(p, sim::PedAddress(a));
        EXPECT_EQ(worldDirty, c.accepted ? 1 : 0);
        EXPECT_EQ(p.position[0], c.accepted ? c.x : before);
    }
    EXPECT_EQ(p.health, 10000.0f);
    ped.health = -5.0f;
    SyncRecordFromPed(p, sim::PedAddress(a));
    EXPECT_EQ(p.health, 0.0f);
    EXPECT_EQ(p.alive, 0);
    ped.health = 80.0f;
    ped.position.x = 55.0f;
    SyncRecordFromPed(p, sim::PedAddress(a));
    EXPECT_EQ(p.alive, 0);  // the dead stay dead
    EXPECT_EQ(p.position[0], 55.0f);
}

TEST_F(RegistryTest, AnyCarHittingAPersonIsRemembered) {
    int32_t a = sim::SpawnAmbientPed(7, 4, 10, 10, 0);
    int32_t car = sim::SpawnVehicle(400, 12, 10, 0, 3);
    Register();
    PersonRecord& p = world.persons[IdOf(a) - 1];
    world.clock = 500;
    sim::Ped& ped = sim::GameState().peds[static_cast<size_t>(a)];
    ped.lastDamager = sim::VehicleAddress(car);
    ped.health = 99.6f;  // exactly 0.4 below: no damage
    SyncRecordFromPed(p, sim::PedAddress(a));
    EXPECT_EQ(p.lastVehicleHit, 0u);
    ped.health = 99.0f;
    SyncRecordFromPed(p, sim::PedAddress(a));
    EXPECT_EQ(p.lastVehicleHit, 501u);
}

TEST_F(RegistryTest, ASessionResetUnbindsAndKnownPersonsAreReattached) {
    int32_t known = sim::SpawnAmbientPed(7, 4, 10, 10, 0);
    int32_t stranger = sim::SpawnAmbientPed(8, 4, 40, 10, 0);
    sim::RunFrames(30);
    ASSERT_EQ(IdOf(known), 1u);
    ASSERT_EQ(IdOf(stranger), 2u);
    world.persons[0].knowledge = 1;  // CJ learned the first one's name
    sim::GameState().gameMs = 0;     // a reload turned the game's clock back
    sim::RunFrames(1);
    EXPECT_TRUE(LogHas("Reattached known contact id=1"));
    EXPECT_EQ(IdOf(known), 1u);
    EXPECT_EQ(IdOf(stranger), 3u);      // a stranger is simply a new person
    EXPECT_EQ(FiledPersonCount(), 3u);  // the session reset keeps the index
}

}  // namespace

namespace {

// Through the tick, in a World big enough to recycle records: a known
// person is reattached in the pass itself, a newcomer gets its record in the
// frame after the pass (the pass's frame does not search for one), and a
// newcomer gone by then gets none.
TEST_F(RegistryTest, InABigWorldANewcomerGetsItsRecordInTheFrameAfterThePass) {
    // 12000 records that hold something of CJ, but 5 and 9 hold nothing.
    for (int i = 0; i < 12000; ++i) AddPersonRecord(world, 0).encounters = 1;
    world.persons[4].encounters = 0;
    world.persons[8].encounters = 0;
    world.recycleCursor = 0;
    const uint32_t known = KnownPersonAt(7, 4, 10, 10, 0);
    ASSERT_EQ(known, 12001u);
    const int32_t returning = sim::SpawnAmbientPed(7, 4, 11, 10, 0);
    const int32_t newcomer = sim::SpawnAmbientPed(8, 4, 60, 10, 0);
    const int32_t passing = sim::SpawnAmbientPed(9, 5, 90, 10, 0);
    tickState.nextRegistrationTick = sim::OsState().tick;
    sim::RunFrames(1);  // the pass
    EXPECT_EQ(IdOf(returning), known);
    EXPECT_TRUE(LogHas("Reattached known contact id=12001"));
    EXPECT_EQ(IdOf(newcomer), 0u);
    EXPECT_EQ(world.persons[4].model, -1);  // not taken yet
    sim::RemovePed(passing);
    sim::RunFrames(1);  // the frame after it; no pass is due
    EXPECT_EQ(IdOf(newcomer), 5u);
    EXPECT_EQ(world.persons[4].model, 8);
    EXPECT_EQ(world.persons[4].present, 1);
    EXPECT_EQ(world.persons[8].model, -1);  // nobody took the second blank record
    EXPECT_EQ(world.persons.size(), 12001u);
}

TEST_F(RegistryTest, AFullWorldGivesTheRecordOfAPedThatLeftToAPedThatWaited) {
    // 32767 records that hold something of CJ; a stranger takes the last one.
    for (int i = 0; i < 32767; ++i) AddPersonRecord(world, 0).encounters = 1;
    int32_t first = sim::SpawnAmbientPed(7, 4, 10, 10, 0);
    Register();
    ASSERT_EQ(IdOf(first), 32768u);
    // Full, and nothing to recycle: the newcomer waits, pass after pass.
    int32_t waiting = sim::SpawnAmbientPed(8, 4, 12, 10, 0);
    for (int pass = 0; pass < 3; ++pass) {
        Register();
        EXPECT_EQ(IdOf(waiting), 0u);
    }
    EXPECT_EQ(world.persons.size(), 32768u);
    // The stranger walks off: its record holds nothing and is taken at once.
    sim::RemovePed(first);
    Register();
    EXPECT_EQ(IdOf(waiting), 32768u);
    EXPECT_EQ(world.persons[32767].model, 8);
}

}  // namespace

// The live World's connections are counted as they are appended: a person
// at the cap of 8 gets no ninth, whichever way the eighth came, and each
// person's connections are found in the order they were made; a World put
// in its place (a load) is counted afresh.
TEST_F(RegistryTest, ConnectionCountsFollowTheLiveWorld) {
    for (int i = 0; i < 20; ++i) AddPersonRecord(world, 0);
    for (uint32_t other = 2; other <= 8; ++other) ASSERT_TRUE(AddConnection(world, 1, other, CONN_FRIEND));
    EXPECT_EQ(CountConnections(world, 1), 7u);
    world.connections.push_back(Connection{1, 9, CONN_FRIEND});  // as a household adds its links
    EXPECT_EQ(CountConnections(world, 1), 8u);
    EXPECT_EQ(CountConnections(world, 9), 1u);
    EXPECT_FALSE(AddConnection(world, 1, 10, CONN_FRIEND));
    EXPECT_TRUE(AddConnection(world, 9, 10, CONN_RIVAL));
    EXPECT_EQ(CountConnections(world, 10), 1u);
    std::vector<uint32_t> indexes;
    ConnectionIndicesOf(world, 9, indexes);
    EXPECT_EQ(indexes, (std::vector<uint32_t>{7, 8}));  // 1-9 appended eighth, 9-10 ninth
    ConnectionIndicesOf(world, 1, indexes);
    EXPECT_EQ(indexes, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(FindConnection(world, 10, 9), CONN_RIVAL + 1);
    EXPECT_EQ(FindConnection(world, 1, 10), 0u);

    World loaded = ConstructWorld();
    for (int i = 0; i < 20; ++i) AddPersonRecord(loaded, 0);
    loaded.connections.push_back(Connection{1, 2, CONN_FRIEND});
    MoveAssignWorld(world, loaded);
    ResetPedBindings();
    EXPECT_EQ(CountConnections(world, 1), 1u);
    EXPECT_EQ(CountConnections(world, 9), 0u);
    EXPECT_TRUE(AddConnection(world, 1, 10, CONN_FRIEND));
    EXPECT_EQ(CountConnections(world, 1), 2u);
    ConnectionIndicesOf(world, 1, indexes);
    EXPECT_EQ(indexes, (std::vector<uint32_t>{0, 1}));
    // Another World is walked.
    World other = ConstructWorld();
    for (int i = 0; i < 5; ++i) AddPersonRecord(other, 0);
    other.connections = {{2, 3, CONN_FRIEND}, {1, 2, CONN_SIBLING}, {3, 4, CONN_FRIEND}};
    ConnectionIndicesOf(other, 2, indexes);
    EXPECT_EQ(indexes, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(FindConnection(other, 2, 1), CONN_SIBLING + 1);
}
