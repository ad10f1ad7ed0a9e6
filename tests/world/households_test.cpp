// Generated identities and households: names, ages, jobs and links worked out
// by hand from the generator's rules, the relatives created near a known
// person, their links, friends and rivals, and routine places.
#include "world/households.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "world/connections.h"
#include "world/registry.h"
#include "world/world.h"

namespace {

struct MemberCase {
    std::string name;
    int32_t age;
    std::string job;
};

struct FamilyCase {
    uint32_t id;
    uint8_t female;
    std::vector<MemberCase> members;  // slots 0..5
};

PersonRecord Person(uint32_t id, uint8_t female, uint32_t householdKind) {
    PersonRecord p;
    p.id = id;
    p.female = female;
    p.householdKind = householdKind;
    return p;
}

// H = HashMix32(id); surname SURNAMES[HashMix32(H + 17) % 40]; first names
// from index HashMix32(H + 5) % 36 on; initials 'A' + HashMix32(i * 29 + H +
// 3) % 26; ages from H % 10; jobs JOBS[HashMix32(i + H) & 7].
TEST(GenerateFamily, NamesAgesAndJobsOfEverySlot) {
    const std::vector<FamilyCase> cases = {
        {1,
         0,
         {{"Ivan Z. Ramirez", 44, "Guvenlikci"},
          {"Bianca P. Ramirez", 67, "Emekli"},
          {"Kevin A. Ramirez", 69, "Emekli"},
          {"Dolores J. Ramirez", 43, "Tezgahtar"},
          {"Mario E. Ramirez", 41, "Tamirci"},
          {"Nathan K. Ramirez", 20, "Elektrikci"}}},
        {2,
         1,
         {{"Alicia C. Herrera", 47, "Guvenlikci"},
          {"Bianca L. Herrera", 70, "Emekli"},
          {"Kevin P. Herrera", 72, "Emekli"},
          {"Lamar S. Herrera", 46, "Asci"},
          {"Erica S. Herrera", 44, "Tamirci"},
          {"Felicia M. Herrera", 21, "Elektrikci"}}},
        {7,
         0,
         {{"Carlos J. Herrera", 50, "Tamirci"},
          {"Rosa P. Herrera", 73, "Emekli"},
          {"David C. Herrera", 75, "Emekli"},
          {"Denise L. Herrera", 49, "Sofor"},
          {"James L. Herrera", 47, "Elektrikci"},
          {"Daniel E. Herrera", 22, "Sofor"}}},
        {32768,
         1,
         {{"Yolanda R. Knight", 45, "Sofor"},
          {"Zoe T. Knight", 68, "Emekli"},
          {"Ivan I. Knight", 70, "Emekli"},
          {"Jerome M. Knight", 44, "Sofor"},
          {"Camila Y. Knight", 42, "Asci"},
          {"Dolores D. Knight", 21, "Postaci"}}},
    };
    for (const FamilyCase& c : cases) {
        for (uint32_t kind : {1u, 2u, 3u}) {
            SCOPED_TRACE("id " + std::to_string(c.id) + " kind " + std::to_string(kind));
            const FamilyView v = GenerateFamily(Person(c.id, c.female, kind));
            for (size_t i = 0; i < 6; ++i) {
                SCOPED_TRACE("slot " + std::to_string(i));
                EXPECT_EQ(v[i].id, c.id * 8 + i);
                EXPECT_EQ(v[i].name, c.members[i].name);
                EXPECT_EQ(v[i].age, c.members[i].age);
                EXPECT_EQ(v[i].job, c.members[i].job);
            }
            EXPECT_EQ(v, GenerateFamily(Person(c.id, c.female, kind)));  // the same every time
        }
    }
}

TEST(GenerateFamily, HouseholdKindDecidesWhichLinksExist) {
    // Identity 2, a woman; HashMix32(2) is odd, so her child is a girl and she
    // is its mother.
    struct Case {
        uint32_t kind;
        uint32_t selfSpouse;
        std::vector<uint32_t> selfChildren;
        uint32_t childMother;
        uint32_t childFather;
    };
    const std::vector<Case> cases = {
        {1, 0, {}, 0, 0},
        {2, 19, {21}, 16, 19},
        {3, 0, {21}, 16, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        const FamilyView v = GenerateFamily(Person(2, 1, c.kind));
        EXPECT_EQ(v[0].mother, 17u);
        EXPECT_EQ(v[0].father, 18u);
        EXPECT_EQ(v[0].siblings, std::vector<uint32_t>{20});
        EXPECT_EQ(v[0].spouse, c.selfSpouse);
        EXPECT_EQ(v[0].children, c.selfChildren);
        EXPECT_EQ(v[3].spouse, c.selfSpouse == 0 ? 0u : 16u);
        EXPECT_EQ(v[5].mother, c.childMother);
        EXPECT_EQ(v[5].father, c.childFather);
        EXPECT_EQ(v[1].spouse, 18u);
        EXPECT_EQ(v[2].children, std::vector<uint32_t>{16});
        EXPECT_EQ(v[4].mother, 17u);
        EXPECT_EQ(v[4].siblings, std::vector<uint32_t>{16});
        EXPECT_EQ(v[5].name, "Felicia M. Herrera");  // names stay whether the child exists or not
    }
}

TEST(GenerateFamily, ImpossibleIdsAndOriginsThrow) {
    EXPECT_THROW(GenerateFamily(Person(0, 0, 1)), std::runtime_error);
    EXPECT_THROW(GenerateFamily(Person(32769, 0, 1)), std::runtime_error);
    PersonRecord relative = Person(5, 0, 1);
    relative.familyRoot = 5;  // not below its own id
    relative.familyRole = 1;
    EXPECT_THROW(BuildFamilyView(relative), std::runtime_error);
    relative.familyRoot = 1;
    relative.familyRole = 6;
    EXPECT_THROW(BuildFamilyView(relative), std::runtime_error);
    try {
        BuildFamilyView(relative);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid family origin");
    }
}

TEST(PersonDisplayName, AKnownRelativeIsNamedAsItsRootFamilysMemberOfItsRole) {
    // Root 2 is a woman: her family's names in the table above, whatever the
    // relative's own id and sex.
    struct Case {
        uint32_t id, role;
        uint8_t female;
        const char* name;
    };
    const Case cases[] = {
        {3, 1, 0, "Bianca L. Herrera"}, {40, 2, 1, "Kevin P. Herrera"},      {9, 3, 1, "Lamar S. Herrera"},
        {5, 4, 0, "Erica S. Herrera"},  {32768, 5, 0, "Felicia M. Herrera"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("record " + std::to_string(c.id));
        PersonRecord relative = Person(c.id, c.female, 1);
        relative.familyRoot = 2;
        relative.familyRole = c.role;
        relative.rootFemale = 1;
        EXPECT_EQ(PersonDisplayName(relative), "Yabanci");
        relative.knowledge = 1;
        EXPECT_EQ(PersonDisplayName(relative), c.name);
        std::string kept = "a longer text held before, written over";
        AssignPersonDisplayName(kept, relative);
        EXPECT_EQ(kept, c.name);
    }
    PersonRecord impossible = Person(5, 0, 1);
    impossible.knowledge = 1;
    impossible.familyRoot = 5;  // not below its own id
    impossible.familyRole = 1;
    EXPECT_THROW(PersonDisplayName(impossible), std::runtime_error);
    impossible.familyRoot = 1;
    impossible.familyRole = 6;
    EXPECT_THROW(PersonDisplayName(impossible), std::runtime_error);
    PersonRecord pastTheCap = Person(32769, 0, 1);
    pastTheCap.knowledge = 1;
    EXPECT_THROW(PersonDisplayName(pastTheCap), std::runtime_error);
    PersonRecord none = Person(0, 0, 1);
    none.knowledge = 1;
    EXPECT_THROW(PersonDisplayName(none), std::runtime_error);
}

TEST(BuildFamilyView, AGeneratedMotherIsHerRootFamilysMember) {
    // Record 2 is the generated mother of root 1 (a man).
    PersonRecord mother = Person(2, 1, 1);
    mother.familyRoot = 1;
    mother.familyRole = 1;
    mother.rootFemale = 0;
    const FamilyView v = BuildFamilyView(mother);
    EXPECT_EQ(v[0].id, 9u);
    EXPECT_EQ(v[0].name, "Bianca P. Ramirez");
    EXPECT_EQ(v[0].age, 67);
    EXPECT_EQ(v[0].job, "Emekli");
    EXPECT_EQ(v[3].name, "Kevin A. Ramirez");  // the root's father is her husband
    EXPECT_EQ(v[5].name, "Ivan Z. Ramirez");   // the root is her child
    // Her own parents are named from her own id, 23 and 25 years older.
    EXPECT_EQ(v[1].name, "Bianca L. Herrera");
    EXPECT_EQ(v[1].age, 90);
    EXPECT_EQ(v[2].name, "Kevin P. Herrera");
    EXPECT_EQ(v[2].age, 92);
    EXPECT_EQ(v[4].name, "Erica S. Herrera");  // no sibling in the root family: her own
}

TEST(BuildFamilyView, ParamedicsAndDisplayNames) {
    PersonRecord p = Person(1, 0, 1);
    p.pedType = 18;
    EXPECT_EQ(BuildFamilyView(p)[0].job, "Paramedik");
    EXPECT_EQ(PersonDisplayName(p), "Yabanci");
    p.knowledge = 1;
    EXPECT_EQ(PersonDisplayName(p), "Ivan Z. Ramirez");
    // HashMix32(1 + 1709) is even, HashMix32(2 + 1709) odd.
    EXPECT_EQ(FallbackName(p), "Morgan Johnson");
    EXPECT_EQ(FallbackName(Person(2, 1, 1)), "Alex Johnson");
}

TEST(BuildFamilyView, ADisplayNameIsTheNameOfTheMemberTheRecordIs) {
    // Known persons: record 1, a man with no family origin, is member 0 of
    // his own family; the relatives generated around him are the members of
    // his family they were made as (names as the views above give them).
    struct Case {
        uint32_t id, root, role;
        uint8_t female;
        const char* name;
    };
    const std::vector<Case> cases = {
        {1, 0, 0, 0, "Ivan Z. Ramirez"},
        {2, 1, 1, 1, "Bianca P. Ramirez"},  // his mother
        {3, 1, 2, 0, "Kevin A. Ramirez"},   // his father
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("record " + std::to_string(c.id));
        PersonRecord p = Person(c.id, c.female, 1);
        p.familyRoot = c.root;
        p.familyRole = c.role;
        p.rootFemale = 0;
        p.knowledge = 1;
        EXPECT_EQ(PersonDisplayName(p), c.name);
        p.knowledge = 0;
        EXPECT_EQ(PersonDisplayName(p), "Yabanci");
    }
}

World HouseholdWorld() {
    World w = ConstructWorld();
    PersonRecord& root = AddPersonRecord(w, 0);
    root.householdKind = 1;
    root.knowledge = 1;
    root.present = 1;
    root.position = {100.0f, 200.0f, 10.0f};
    root.heading = 0.5f;
    PersonRecord& neighbour = AddPersonRecord(w, 1);
    neighbour.present = 1;
    neighbour.position = {160.0f, 200.0f, 10.0f};
    return w;
}

bool HasConnection(const World& w, uint32_t a, uint32_t b, uint32_t kind) {
    for (const Connection& c : w.connections) {
        if (c.a == a && c.b == b && c.kind == kind) return true;
    }
    return false;
}

TEST(GenerateHousehold, RelativesAroundAKnownPersonWithLinksAndAFriend) {
    World w = HouseholdWorld();
    GenerateHousehold(w, 1);
    // A single man: mother, father and sibling as records 3, 4 and 5 on a
    // circle of 52 units at angles 1.2566370 * role.
    ASSERT_EQ(w.persons.size(), 5u);
    struct Relative {
        uint32_t id, role;
        uint8_t female;
        int32_t model, pedType;
        float x, y;
    };
    const std::vector<Relative> relatives = {
        {3, 1, 1, 10, 5, 116.0689f, 249.4549f},
        {4, 2, 0, 14, 4, 57.9311f, 230.5648f},
        {5, 4, 0, 17, 4, 116.0689f, 150.5451f},
    };
    for (const Relative& r : relatives) {
        SCOPED_TRACE("record " + std::to_string(r.id));
        const PersonRecord& p = w.persons[r.id - 1];
        EXPECT_EQ(p.familyRoot, 1u);
        EXPECT_EQ(p.familyRole, r.role);
        EXPECT_EQ(p.female, r.female);
        EXPECT_EQ(p.model, r.model);
        EXPECT_EQ(p.pedType, r.pedType);
        EXPECT_EQ(p.rootFemale, 0);
        EXPECT_EQ(p.present, 1);
        EXPECT_FLOAT_EQ(p.heading, 0.5f);
        EXPECT_NEAR(p.position[0], r.x, 1e-3);
        EXPECT_NEAR(p.position[1], r.y, 1e-3);
        EXPECT_FLOAT_EQ(p.position[2], 10.0f);
    }
    EXPECT_EQ(PersonDisplayName(w.persons[2]), "Yabanci");  // a relative's name is not known yet
    w.persons[2].knowledge = 1;
    EXPECT_EQ(PersonDisplayName(w.persons[2]), "Bianca P. Ramirez");

    // Root to relatives, the parents married, the sibling their child; the
    // nearest independent person (record 2, 60 units away) a friend, as
    // HashMix32(1 ^ (2 * 317)) % 5 is 2.
    const std::vector<Connection> expected = {{1, 3, 3}, {1, 4, 4}, {1, 5, 1}, {3, 4, 6},
                                              {3, 5, 5}, {4, 5, 5}, {1, 2, 0}};
    ASSERT_EQ(w.connections.size(), expected.size());
    for (const Connection& c : expected) {
        SCOPED_TRACE(std::to_string(c.a) + "-" + std::to_string(c.b));
        EXPECT_TRUE(HasConnection(w, c.a, c.b, c.kind));
    }

    // Twice: nothing new.
    GenerateHousehold(w, 1);
    EXPECT_EQ(w.persons.size(), 5u);
    EXPECT_EQ(w.connections.size(), expected.size());
}

TEST(GenerateHousehold, OnlyNamedPresentOutdoorPersonsGetRelatives) {
    struct Case {
        const char* what;
        uint32_t knowledge;
        uint8_t present;
        uint32_t area;
    };
    for (const Case& c : {Case{"stranger", 0, 1, 0}, Case{"absent", 1, 0, 0}, Case{"indoors", 1, 1, 3}}) {
        SCOPED_TRACE(c.what);
        World w = HouseholdWorld();
        w.persons[0].knowledge = c.knowledge;
        w.persons[0].present = c.present;
        w.persons[0].area = c.area;
        GenerateHousehold(w, 1);
        EXPECT_EQ(w.persons.size(), 2u);
    }
}

TEST(GenerateHousehold, MarriedAndPartnerHouseholds) {
    // Kind 2: all five roles; kind 3 (CJ's partner): no spouse, but a child.
    // HashMix32(1) is even, so the child is a boy.
    World married = HouseholdWorld();
    married.persons[0].householdKind = 2;
    GenerateHousehold(married, 1);
    ASSERT_EQ(married.persons.size(), 7u);
    EXPECT_EQ(married.persons[4].familyRole, 3u);  // record 5, the wife
    EXPECT_EQ(married.persons[4].female, 1);
    EXPECT_EQ(married.persons[4].model, 41);
    EXPECT_EQ(married.persons[6].familyRole, 5u);  // record 7, the son
    EXPECT_EQ(married.persons[6].female, 0);
    EXPECT_EQ(married.persons[6].model, 17);
    EXPECT_TRUE(HasConnection(married, 1, 5, CONN_SPOUSE));
    EXPECT_TRUE(HasConnection(married, 1, 7, CONN_CHILD));
    EXPECT_TRUE(HasConnection(married, 5, 7, CONN_CHILD));

    World partner = HouseholdWorld();
    partner.persons[0].householdKind = 3;
    GenerateHousehold(partner, 1);
    ASSERT_EQ(partner.persons.size(), 6u);
    EXPECT_EQ(partner.persons[5].familyRole, 5u);
}

TEST(GenerateHousehold, PersonsWithEightConnectionsArePassedOver) {
    World w = HouseholdWorld();
    w.persons[0].knowledge = 0;                 // no relatives: only the friend is looked for
    PersonRecord& far = AddPersonRecord(w, 0);  // record 3, 150 units away
    far.present = 1;
    far.position = {250.0f, 200.0f, 10.0f};
    for (int i = 0; i < 8; ++i) AddPersonRecord(w, 0);  // records 4..11
    for (uint32_t other = 4; other <= 11; ++other) ASSERT_TRUE(AddConnection(w, 2, other, CONN_FRIEND));
    GenerateHousehold(w, 1);
    // Record 2 is nearer but full; record 3 strictly within 180 units gets it
    // (HashMix32(1 ^ (3 * 317)) % 5 is 1: a friend).
    EXPECT_EQ(FindConnection(w, 1, 2), 0u);
    EXPECT_EQ(FindConnection(w, 1, 3), 1u);

    // Nobody within 180 units: no friend.
    World alone = HouseholdWorld();
    alone.persons[0].knowledge = 0;
    alone.persons[1].position = {280.0f, 200.0f, 10.0f};
    GenerateHousehold(alone, 1);
    EXPECT_TRUE(alone.connections.empty());
}

TEST(GenerateHousehold, AFullWorldStopsRelativesQuietly) {
    World w = HouseholdWorld();
    while (w.persons.size() < kMaxPersons) AddPersonRecord(w, 0);
    EXPECT_NO_THROW(GenerateHousehold(w, 1));
    EXPECT_EQ(w.persons.size(), kMaxPersons);
    EXPECT_EQ(FindConnection(w, 1, 2), 1u);  // the friend still comes
}

// A street action makes the household of a person of the live World, whose
// connections are read from the World's reference index.
class LiveHousehold : public ::testing::Test {
protected:
    void Bind(World w) {
        MoveAssignWorld(world, w);
        ResetSpatialIndex();
    }
    void TearDown() override {
        World empty = ConstructWorld();
        Bind(std::move(empty));
    }
    static uint32_t RelativesOf(uint32_t root) {
        uint32_t count = 0;
        for (const PersonRecord& p : world.persons) count += p.familyRoot == root;
        return count;
    }
};

TEST_F(LiveHousehold, RelativesLinksAndAFriendOnceAndNoMore) {
    Bind(HouseholdWorld());
    EnsureHousehold(1);
    // As for any World: mother, father and sibling as records 3, 4 and 5,
    // linked, and record 2 a friend.
    ASSERT_EQ(world.persons.size(), 5u);
    EXPECT_EQ(world.persons[2].familyRole, 1u);
    EXPECT_EQ(world.persons[3].familyRole, 2u);
    EXPECT_EQ(world.persons[4].familyRole, 4u);
    const std::vector<Connection> expected = {{1, 3, 3}, {1, 4, 4}, {1, 5, 1}, {3, 4, 6},
                                              {3, 5, 5}, {4, 5, 5}, {1, 2, 0}};
    ASSERT_EQ(world.connections.size(), expected.size());
    for (const Connection& c : expected) {
        SCOPED_TRACE(std::to_string(c.a) + "-" + std::to_string(c.b));
        EXPECT_TRUE(HasConnection(world, c.a, c.b, c.kind));
    }
    for (int again = 0; again < 2; ++again) {
        EnsureHousehold(1);
        EXPECT_EQ(world.persons.size(), 5u);
        EXPECT_EQ(world.connections.size(), expected.size());
    }
}

// A person whose eight connections left no room to link its relatives to it:
// they are found all the same, and none is made twice.
TEST_F(LiveHousehold, RelativesWithoutALinkToTheirRootAreNotMadeAgain) {
    World w = HouseholdWorld();
    for (int i = 0; i < 8; ++i) AddPersonRecord(w, 0);  // records 3..10
    for (uint32_t other = 3; other <= 10; ++other) ASSERT_TRUE(AddConnection(w, 1, other, CONN_FRIEND));
    Bind(std::move(w));
    EnsureHousehold(1);
    // Mother, father and sibling as records 11, 12 and 13, none linked to 1.
    ASSERT_EQ(world.persons.size(), 13u);
    EXPECT_EQ(RelativesOf(1), 3u);
    EXPECT_EQ(FindConnection(world, 1, 11), 0u);
    const size_t links = world.connections.size();
    EnsureHousehold(1);
    EXPECT_EQ(world.persons.size(), 13u);
    EXPECT_EQ(RelativesOf(1), 3u);
    EXPECT_EQ(world.connections.size(), links);
}

// The friend of a person nobody named (no relatives) on the live World: the
// nearest independent, present person in its area strictly within 180 units,
// the lower id on a tie. Record 1 stands at (100, 200).
TEST_F(LiveHousehold, TheFriendIsTheNearestCandidateWhereverItStands) {
    struct Candidate {
        float x, y;
        uint32_t area = 0;
    };
    struct Case {
        const char* name;
        std::vector<Candidate> candidates;  // records 2..
        uint32_t friendId;                  // 0: none
    };
    // Seventy indoors within 80 units, then one outdoors 150 units away.
    std::vector<Candidate> crowd;
    for (int i = 0; i < 70; ++i) crowd.push_back({100.0f + static_cast<float>(10 + i), 205.0f, 3});
    std::vector<Candidate> crowdAlone = crowd;  // and one outdoors 180 units away: outside
    crowdAlone.push_back({280.0f, 200.0f});
    // The crowd, then two outdoors 150 units away: record 73 east, in the
    // ring's middle row of cells, is read before record 72 north, in its
    // last row.
    std::vector<Candidate> crowdTie = crowd;
    crowdTie.push_back({100.0f, 350.0f});
    crowdTie.push_back({250.0f, 200.0f});
    crowd.push_back({100.0f, 350.0f});
    const Case cases[] = {
        {"many near in another area", crowd, 72},
        {"many near in another area and nobody else inside", crowdAlone, 0},
        {"many near in another area, then a tie", crowdTie, 72},
        {"the nearest", {{100, 300}, {160, 200}, {-60, 200}}, 3},
        // 120 units each: record 3's row of cells is looked at first.
        {"a tie goes to the lower id", {{220, 200}, {100, 80}, {100, 330}}, 2},
        {"180 units is outside", {{280, 200}, {100, 380.5f}}, 0},
        {"another area is passed over", {{120, 200, 3}, {200, 200}}, 3},
        // Beyond the last row of cells (y 3072 and up) with the person.
        {"beyond the edge of the cells", {{100, 3300}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = HouseholdWorld();
        w.persons[0].knowledge = 0;
        w.persons.pop_back();
        for (const Candidate& k : c.candidates) {
            PersonRecord& p = AddPersonRecord(w, 0);
            p.present = 1;
            p.area = k.area;
            p.position = {k.x, k.y, 10.0f};
        }
        Bind(std::move(w));
        EnsureHousehold(1);
        for (uint32_t id = 2; id <= world.persons.size(); ++id)
            EXPECT_EQ(FindConnection(world, 1, id) != 0, id == c.friendId) << "record " << id;
    }
    // The person and a candidate 100 units apart, both beyond the last row.
    World edge = HouseholdWorld();
    edge.persons[0].knowledge = 0;
    edge.persons[0].position = {100.0f, 3300.0f, 10.0f};
    edge.persons[1].position = {100.0f, 3400.0f, 10.0f};
    Bind(std::move(edge));
    EnsureHousehold(1);
    EXPECT_NE(FindConnection(world, 1, 2), 0u);
}

TEST(RoutinePlaces, HomeWorkAndEveningSpot) {
    struct Case {
        uint32_t id;
        Vec3f position;
        Vec3f work;
        Vec3f spot;
    };
    // Identity 1 is a security guard, identity 7 a mechanic (works at the
    // nearest of the three garages in 3-D, however far).
    const std::vector<Case> cases = {
        {1, {2000.0f, -1700.0f, 13.0f}, {2105.0f, -1806.0f, 13.5f}, {2105.0f, -1806.0f, 13.5f}},
        {7, {-1900.0f, 100.0f, 30.0f}, {-2025.0f, 143.0f, 28.8f}, {-2240.0f, 128.0f, 35.3f}},
        {7, {0.0f, 0.0f, 0.0f}, {1041.0f, -1025.0f, 31.7f}, {-2240.0f, 128.0f, 35.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id));
        PersonRecord p = Person(c.id, 0, 1);
        p.journal = 1;
        p.present = 1;
        p.position = c.position;
        AssignRoutinePlaces(p, 0);  // no player: home is where the person stands
        EXPECT_EQ(p.routineAssigned, 1);
        EXPECT_EQ(p.home, c.position);
        EXPECT_EQ(p.work, c.work);
        EXPECT_EQ(p.socialSpot, c.spot);
        // Set once.
        p.position = {1.0f, 2.0f, 3.0f};
        AssignRoutinePlaces(p, 0);
        EXPECT_EQ(p.home, c.position);
    }
    PersonRecord stranger = Person(1, 0, 1);
    stranger.present = 1;
    AssignRoutinePlaces(stranger, 0);
    EXPECT_EQ(stranger.routineAssigned, 0);
}

TEST(RoutinePlaces, WhereThePersonIsByTheHour) {
    PersonRecord p = Person(1, 0, 1);
    p.home = {1, 1, 1};
    p.work = {2, 2, 2};
    p.socialSpot = {3, 3, 3};
    struct Case {
        uint32_t minuteOfDay;
        uint64_t clock;
        uint32_t busyUntil, lifeState;
        uint64_t lifeUntil;
        Vec3f expected;
    };
    const std::vector<Case> cases = {
        {7 * 60 + 59, 100, 0, 0, 0, p.home},        {8 * 60, 100, 0, 0, 0, p.work},
        {16 * 60 + 59, 100, 0, 0, 0, p.work},       {17 * 60, 100, 0, 0, 0, p.socialSpot},
        {21 * 60 + 59, 100, 0, 0, 0, p.socialSpot}, {22 * 60, 100, 0, 0, 0, p.home},
        {10 * 60, 100, 101, 0, 0, p.home},          {10 * 60, 100, 100, 0, 0, p.work},
        {10 * 60, 100, 0, 2, 101, p.home},          {10 * 60, 100, 0, 3, 101, p.work},
        {10 * 60, 100, 0, 4, 100, p.work},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minuteOfDay) + " " + std::to_string(c.lifeState));
        p.busyUntil = c.busyUntil;
        p.lifeState = c.lifeState;
        p.lifeUntil = c.lifeUntil;
        EXPECT_EQ(PersonRoutinePosition(p, c.minuteOfDay, c.clock), c.expected);
    }
}

TEST(PedsIde, TheFemaleWordsAreCaseSensitiveButTheAnimationGroupIsNot) {
    ResetHouseholdsForNewProcess();
    const std::string ide =
        "20, a, a, civfemale, x, man\n"
        "21, b, b, CIVMALE, x, BigWoMaN\n"
        "22, c, c, CIVMALE, x, females\n";
    LoadPedGenderTable(&ide);
    EXPECT_EQ(femaleByModel[20], 0);
    EXPECT_EQ(femaleByModel[21], 1);
    EXPECT_EQ(femaleByModel[22], 0);
    ResetHouseholdsForNewProcess();
}

}  // namespace
