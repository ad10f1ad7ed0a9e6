// The sets of contacts and romances that the recurring passes walk.
#include <gtest/gtest.h>

#include "sim_fixture.h"
#include "world/person_sets.h"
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
