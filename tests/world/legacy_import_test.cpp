// The import of the single world file of earlier versions.
#include "world/legacy_import.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bound_world_fixture.h"
#include "runtime/settings.h"
#include "world/archive_files.h"
#include "world/profiles.h"
#include "phone/phone_state.h"
#include "plugin/profile_switch.h"
#include "sim/sim_files.h"
#include "sim/sim_saves.h"

namespace {

// Reads the named file from the fixtures folder beside this source file, in binary mode so that
// its bytes can be compared with what the import writes. A name that cannot be opened gives an
// empty string and no error, so a mistyped name shows up only in the expectations that follow.
std::string Fixture(const char* name) {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "fixtures" / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class LegacyImport : public BoundWorldTest {
protected:
    // The base set-up comes first because both paths are built from stateDirectory as it stands
    // afterwards.
    void SetUp() override {
        BoundWorldTest::SetUp();
        legacy_ = PathJoin(stateDirectory, u"mirevale.dat");
        copy_ = PathJoin(stateDirectory, u"mirevale.pre-save-profiles.dat");
    }
    WidePath legacy_;
    WidePath copy_;
};

TEST_F(LegacyImport, AvailableOnlyWithAFileAndAProfileKey) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    EXPECT_FALSE(LegacyFileAvailable(stateDirectory, key));
    EXPECT_FALSE(IsLegacyImportAvailable());
    WriteHostFile(legacy_, Fixture("v05.arc"));
    EXPECT_TRUE(LegacyFileAvailable(stateDirectory, key));
    // An empty key is accepted because it stands for the new-game World; only a non-empty string
    // that is no key is refused.
    EXPECT_TRUE(LegacyFileAvailable(stateDirectory, ""));
    EXPECT_FALSE(LegacyFileAvailable(stateDirectory, "not-a-key"));
    EXPECT_TRUE(IsLegacyImportAvailable());
    // The file is still there, so this refusal comes from the World being inactive alone.
    worldActive = 0;
    EXPECT_FALSE(IsLegacyImportAvailable());
}

TEST_F(LegacyImport, ReadsAnyVersionKeepsOneCopyAndWritesTheProfilesCheckpoint) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    World out = ConstructWorld();
    EXPECT_FALSE(ImportLegacyFile(stateDirectory, key, true, out));  // no file yet
    WriteHostFile(legacy_, Fixture("v05.arc"));
    // A refused import must leave nothing behind, not even the copy, although the file can be read
    // by now.
    EXPECT_FALSE(ImportLegacyFile(stateDirectory, key, false, out));  // not enabled
    EXPECT_FALSE(HostFileExists(copy_));

    ASSERT_TRUE(ImportLegacyFile(stateDirectory, key, true, out));
    EXPECT_EQ(out.persons.size(), 2u);
    EXPECT_EQ(out.persons[0].helpBits, 32u);
    // The copy holds the file's bytes as they were, not the World written out again.
    EXPECT_EQ(ReadHostFile(copy_), Fixture("v05.arc"));
    EXPECT_EQ(ReadCheckpointFile(CheckpointPathForKey(stateDirectory, key)).persons.size(), 2u);
    EXPECT_TRUE(HostFileExists(legacy_));  // the legacy file stays

    // A second import reads the file again but keeps the first copy.
    WriteHostFile(legacy_, Fixture("v09.arc"));
    ASSERT_TRUE(ImportLegacyFile(stateDirectory, key, true, out));
    EXPECT_EQ(out.persons.size(), 4u);
    EXPECT_EQ(ReadHostFile(copy_), Fixture("v05.arc"));

    // Into the new-game World: no checkpoint anywhere.
    std::filesystem::remove_all(sim::HostPathOnDisk(PathJoin(stateDirectory, u"worlds")));
    // The worlds folder made by the keyed imports has just been removed, so its absence afterwards
    // proves that an import under the empty key writes no checkpoint.
    ASSERT_TRUE(ImportLegacyFile(stateDirectory, "", true, out));
    EXPECT_FALSE(HostFileExists(PathJoin(stateDirectory, u"worlds")));
}

TEST_F(LegacyImport, ThePhonesConfirmationBindsSavesAndReports) {
    // With no file the import ends with its own notice, distinct from the one for a file that
    // fails to read.
    ImportLegacyWorld();
    EXPECT_EQ(phoneState.notice, "PROFILE_IMPORT_UNAVAILABLE");

    WriteHostFile(legacy_, Fixture("v07.arc"));
    ImportLegacyWorld();
    // Three records, and the missing relatives of the named, present person 1
    // (household kind 0 keeps a spouse): mother, father and spouse; the sibling
    // and the child are records 2 and 3 already.
    EXPECT_EQ(world.persons.size(), 6u);
    EXPECT_EQ(worldActive, 1);
    EXPECT_EQ(worldDirty, 0);  // saved at once
    EXPECT_EQ(ReadCheckpointFile(livePath).persons.size(), 6u);
    EXPECT_EQ(phoneOpen, 1);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_SETTINGS));
    EXPECT_EQ(phoneState.cursor, 0u);
    EXPECT_EQ(phoneState.notice, "PROFILE_IMPORTED");
    EXPECT_TRUE(LogHas("PROFILE legacy world explicitly imported into key="));

    // This text is rejected while it is being read, after the file was found. The bound World must
    // therefore be replaced only once the whole file has been read.
    WriteHostFile(legacy_, "MIREVALE 7\n1\n1 0 0\n");
    ClosePhone();
    ImportLegacyWorld();
    EXPECT_EQ(phoneState.notice, "PROFILE_READ_FAILED");
    EXPECT_TRUE(LogHas("PROFILE import: Corrupt presence record"));
    EXPECT_EQ(world.persons.size(), 6u);  // the bound World is untouched
}

TEST_F(LegacyImport, AFileTheSystemCannotLookAtIsAFailureNotAMissingFile) {
    WriteHostFile(legacy_, Fixture("v05.arc"));
    // The simulated system refuses to give this file's status. LegacyFileAvailable passes that on
    // as an exception, IsLegacyImportAvailable turns it into false, and ImportLegacyWorld reports
    // a failed read and logs the reason.
    sim::FilesState().statusDenied = {"mirevale.dat"};
    const std::string reason = "status: C:\\Games\\GTA San Andreas\\Mirevale\\mirevale.dat: Access is denied.";
    try {
        LegacyFileAvailable(stateDirectory, "");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), reason);
    }
    EXPECT_FALSE(IsLegacyImportAvailable());  // the phone offers only what is surely there
    ImportLegacyWorld();
    EXPECT_EQ(phoneState.notice, "PROFILE_READ_FAILED");
    EXPECT_TRUE(LogHas("PROFILE import: " + reason));
    // The failure comes before the copy is made, so none is left behind.
    EXPECT_FALSE(HostFileExists(copy_));
}

}  // namespace
