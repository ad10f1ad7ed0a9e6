// The autosave's copy after random play: the copy kept from write to write,
// brought up to date with the records marked changed, is written to the same
// bytes as a whole copy of the World; a write that leaves its record
// unmarked makes the two differ.
#include <string>

#include "sim_fixture.h"
#include "world/autosave_writer.h"
#include "world/profiles.h"
#include "world/world.h"
#include "tools/play.h"

namespace {

struct PlayCase {
    const char* name;
    uint32_t seed;
    const char* world;
    bool unmarkedWrite;  // the deliberate fault
};

class AutosaveCopyTest : public SimTest, public ::testing::WithParamInterface<PlayCase> {
protected:
    void SetUp() override {
        SimTest::SetUp();
        sim::StartStockPlugin();
    }
    void TearDown() override {
        SetAutosaveCopyCheck(false);
        SimTest::TearDown();
    }
    // The live file after a save asked and copied by the autosave step that
    // starts a frame (the rest of the frame left out: nothing changes the
    // World or reads a record between two of these).
    std::string SavedBytes() {
        SaveArchiveSoon();
        ServiceAutosave();
        EXPECT_TRUE(FinishAutosave());
        return ReadHostFile(livePath);
    }
};

TEST_P(AutosaveCopyTest, AfterRandomPlayTheKeptCopyWritesTheBytesOfAWholeCopy) {
    const PlayCase& c = GetParam();
    ASSERT_EQ(PlayHere(c.seed, c.world, 1.0), "");
    ASSERT_EQ(worldActive, 1);
    ASSERT_TRUE(FinishAutosave());
    if (world.persons.empty()) AddPersonRecord(world, 0);
    SetAutosaveCopyCheck(true);
    if (c.unmarkedWrite) {
        PersonRecord& held = world.persons[world.persons.size() - 1];
        SavedBytes();  // a copy while the record is held
        held.encounters = held.encounters == 7 ? 8 : 7;
    }
    const AutosaveCopyFigures before = AutosaveCopies();
    const std::string kept = SavedBytes();
    EXPECT_EQ(AutosaveCopies().wholeCopies, before.wholeCopies);  // brought up to date, not copied whole
    const std::string fault = TakeAutosaveCopyFault();
    ReleaseAutosaveSnapshot();
    const std::string whole = SavedBytes();
    EXPECT_EQ(AutosaveCopies().wholeCopies, before.wholeCopies + 1);
    ASSERT_FALSE(whole.empty());
    if (c.unmarkedWrite) {
        EXPECT_NE(kept, whole);
        EXPECT_EQ(fault, "the autosave's copy of record " + std::to_string(world.persons.size()) +
                             " differs from the World's");
    } else {
        EXPECT_EQ(kept, whole);
        EXPECT_EQ(fault, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Play, AutosaveCopyTest,
    ::testing::Values(PlayCase{"CrowdedWorld", 11, "crowd", false}, PlayCase{"EmptyWorld", 12, "empty", false},
                      PlayCase{"CrowdedWorldAndAWriteThatLeavesItsRecordUnmarked", 13, "crowd", true}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

}  // namespace
