// The sets of contacts and romances that the recurring passes walk.
#include "world/person_sets.h"

#include <gtest/gtest.h>

#include "sim_fixture.h"
#include "world/record_sweep.h"
#include "world/registry.h"
#include "world/world.h"

namespace {

class PersonSetsTest : public SimTest {
protected:
    // A big World (more than one share of records) of strangers CJ knows
    // by name, so that any of them may be in the journal.
    static void Strangers(int count) {
        for (int i = 0; i < count; ++i) AddPersonRecord(world, 0).knowledge = 1;
    }
    static std::vector<uint32_t> Members(const World& w, PersonSetKind set) {
        std::vector<uint32_t> ids;
        for (uint32_t id = NextPersonInSet(w, set, 1); id != 0; id = NextPersonInSet(w, set, id + 1)) ids.push_back(id);
        return ids;
    }
};

TEST_F(PersonSetsTest, MembersComeInIdOrderAndLeaveWhenTheyNoLongerFit) {
    Strangers(3000);
    world.persons[9].journal = 1;
    world.persons[1999].routineAssigned = 1;
    world.persons[2999].lastRelationshipTalk = 5;
    RefreshPersonSets(world);
    EXPECT_EQ(Members(world, PERSONS_CONTACTS), (std::vector<uint32_t>{10, 2000}));
    EXPECT_EQ(Members(world, PERSONS_ROMANCES), (std::vector<uint32_t>{3000}));
    // Records added since the refresh are looked at too.
    PersonRecord& added = AddPersonRecord(world, 1);
    added.knowledge = 1;
    added.journal = 1;
    EXPECT_EQ(Members(world, PERSONS_CONTACTS), (std::vector<uint32_t>{10, 2000, 3001}));
    // A member whose record no longer fits is passed over.
    world.persons[9].journal = 0;
    EXPECT_EQ(Members(world, PERSONS_CONTACTS), (std::vector<uint32_t>{2000, 3001}));
    // A noted change joins the set.
    world.persons[499].romanceLevel = 2;
    world.persons[499].lastRelationshipTalk = 7;
    NotePersonChanged(world, 500);
    EXPECT_EQ(Members(world, PERSONS_ROMANCES), (std::vector<uint32_t>{500, 3000}));
}

// A pass over a set's members passes over the ones whose records no longer
// fit and takes them out of the set, so that the next pass does not read
// them again (a World whose romances were put right by the hundred would
// otherwise have every pass read all of them in one frame).
TEST_F(PersonSetsTest, APassTakesOutTheMembersThatNoLongerFit) {
    Strangers(3000);
    for (int i = 0; i < 40; ++i) world.persons[100 + 50 * i].lastRelationshipTalk = 5;  // ids 101, 151 ... 2051
    RefreshPersonSets(world);
    for (int i = 0; i < 40; ++i) {
        if (i != 20) world.persons[100 + 50 * i].lastRelationshipTalk = 0;  // all but 1101 put right, unnoted
    }
    const auto inBits = [](uint32_t id) {
        size_t last = 0;
        const uint64_t* bits = PersonSetBits(world, PERSONS_ROMANCES, last);
        return bits != nullptr && id <= last && ((bits[id / 64] >> (id % 64)) & 1u) != 0;
    };
    ASSERT_TRUE(inBits(101));
    ASSERT_TRUE(inBits(2051));
    RecordSweep sweep;
    StartRecordSweep(sweep);
    std::vector<uint32_t> visited;
    while (!ContinueRecordSweep(sweep, world, PERSONS_ROMANCES, [&visited](const PersonRecord& p) {
        visited.push_back(p.id);
        return true;
    })) {
    }
    EXPECT_EQ(visited, (std::vector<uint32_t>{1101}));
    for (uint32_t id : {101u, 151u, 1051u, 1151u, 2051u}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(inBits(id));
    }
    EXPECT_TRUE(inBits(1101));
}

TEST_F(PersonSetsTest, AWorldPutInPlaceIsReadAfreshAndOtherWorldsAreWalked) {
    Strangers(2000);
    world.persons[4].journal = 1;
    RefreshPersonSets(world);
    World loaded = ConstructWorld();
    for (int i = 0; i < 2000; ++i) AddPersonRecord(loaded, 0).knowledge = 1;
    loaded.persons[1499].journal = 1;
    World other = loaded;
    MoveAssignWorld(world, loaded);
    ResetPedBindings();  // as a load does
    RefreshPersonSets(world);
    EXPECT_EQ(Members(world, PERSONS_CONTACTS), (std::vector<uint32_t>{1500}));
    other.persons[6].partnerSince = 9;
    EXPECT_EQ(Members(other, PERSONS_ROMANCES), (std::vector<uint32_t>{7}));
}

TEST_F(PersonSetsTest, ASmallWorldIsReadWholeAtEveryRefresh) {
    Strangers(50);
    RefreshPersonSets(world);
    world.persons[19].journal = 1;  // no note
    RefreshPersonSets(world);
    EXPECT_EQ(Members(world, PERSONS_CONTACTS), (std::vector<uint32_t>{20}));
}

}  // namespace
