// Writing archive files whole: the checkpoint (SaveWorldFileAtomic) and the
// live file (SaveArchive), their steps, a failure at each step and a crash
// between any two.
#include "world/archive_files.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "live_file_faults.h"
#include "sim_fixture.h"
#include "world_builders.h"
#include "runtime/settings.h"
#include "world/archive.h"
#include "world/legacy_import.h"
#include "world/profiles.h"
#include "sim/sim_files.h"

namespace {

// The folder as the game names it; the simulated host maps it to a place on the real disk. The
// expected messages below spell it again as narrow strings, so a change here has to be made there
// as well.
const WidePath kFolder = u"C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\0123456789abcdef0123456789abcdef";
const WidePath kCheckpoint = kFolder + u"\\checkpoint.dat";

// A World told apart by its honor.
World WorldWithHonor(int32_t honor) {
    // Everything except honor comes from the sample World. No range is checked here:
    // WorldWithHonor(101) builds a World that is refused when it is written, which a test below
    // relies on.
    World w = world_builders::SampleWorld();
    w.honor = honor;
    return w;
}

std::string Archive(const World& w, ArchiveLineEnd lineEnd = ArchiveLineEnd::Lf) {
    std::string text;
    WriteArchive(w, text, lineEnd);
    return text;
}

class ArchiveFiles : public SimTest {
protected:
    // The honor of the World a file holds, none when it is missing or unreadable.
    std::optional<int32_t> HonorIn(const WidePath& path) {
        try {
            return ReadCheckpointFile(path).honor;
        } catch (const std::runtime_error&) {
            return std::nullopt;
        }
    }
    std::string Message(const std::function<void()>& call) {
        try {
            call();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        // A call that was meant to fail and did not gives this text, which matches no expected
        // message, so the comparison fails instead of passing unseen. Exceptions other than
        // std::runtime_error pass through and fail the test.
        return "(no error)";
    }
};

TEST_F(ArchiveFiles, CheckpointGoesThroughATemporaryFileAndKeepsTheOldOneAsBackup) {
    SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(10));
    EXPECT_EQ(ReadHostFile(kCheckpoint), Archive(WorldWithHonor(10)));  // binary: LF
    EXPECT_FALSE(HostFileExists(kCheckpoint + u".bak"));
    sim::FilesState().stepLog.clear();
    SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(20));
    EXPECT_EQ(HonorIn(kCheckpoint), 20);
    EXPECT_EQ(HonorIn(kCheckpoint + u".bak"), 10);
    EXPECT_FALSE(HostFileExists(kCheckpoint + u".tmp"));
    // The order keeps a World readable. The new text is written, flushed and closed under a
    // temporary name before an old file is touched. The backup too is copied to its own temporary
    // name and then moved, so a copy that stops halfway cannot damage the previous .bak. The move
    // over checkpoint.dat comes last, when the old content already stands in the backup.
    const std::vector<std::string> steps = {"open checkpoint.dat.tmp",
                                            "write checkpoint.dat.tmp",
                                            "flush checkpoint.dat.tmp",
                                            "close checkpoint.dat.tmp",
                                            "copy checkpoint.dat -> checkpoint.dat.bak.tmp",
                                            "replace checkpoint.dat.bak.tmp -> checkpoint.dat.bak",
                                            "replace checkpoint.dat.tmp -> checkpoint.dat"};
    EXPECT_EQ(sim::FilesState().stepLog, steps);
}

TEST_F(ArchiveFiles, ARefusedWorldTouchesNoFile) {
    SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(10));
    sim::FilesState().stepLog.clear();
    EXPECT_EQ(Message([] { SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(101)); }), "Invalid world state");
    EXPECT_TRUE(sim::FilesState().stepLog.empty());
    EXPECT_EQ(HonorIn(kCheckpoint), 10);
    EXPECT_FALSE(HostFileExists(kCheckpoint + u".tmp"));
}

TEST_F(ArchiveFiles, AFailedCheckpointStepNamesItselfItsFileAndTheReasonAndKeepsTheOldFiles) {
    const std::string folder = "C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\0123456789abcdef0123456789abcdef\\";
    struct Case {
        const char* step;  // the step that fails
        std::string message;
        bool backupIsOldCheckpoint;  // the old checkpoint had already become the backup
    };
    // A step is matched by its text in the step log, so these names must agree with the list in
    // the first test. The four steps on the temporary file share one message. A failed move onto
    // .bak is reported as a copy from checkpoint.dat, without the .bak.tmp name it moved from.
    const Case cases[] = {
        {"open checkpoint.dat.tmp", "Mod save flush failed: " + folder + "checkpoint.dat.tmp: Access is denied.",
         false},
        {"write checkpoint.dat.tmp", "Mod save flush failed: " + folder + "checkpoint.dat.tmp: Access is denied.",
         false},
        {"flush checkpoint.dat.tmp", "Mod save flush failed: " + folder + "checkpoint.dat.tmp: Access is denied.",
         false},
        {"close checkpoint.dat.tmp", "Mod save flush failed: " + folder + "checkpoint.dat.tmp: Access is denied.",
         false},
        {"copy checkpoint.dat -> checkpoint.dat.bak.tmp",
         "copy_file: " + folder + "checkpoint.dat -> " + folder + "checkpoint.dat.bak.tmp: Access is denied.", false},
        {"replace checkpoint.dat.bak.tmp -> checkpoint.dat.bak",
         "copy_file: " + folder + "checkpoint.dat -> " + folder + "checkpoint.dat.bak: Access is denied.", false},
        {"replace checkpoint.dat.tmp -> checkpoint.dat",
         "Mod save replacement failed: " + folder + "checkpoint.dat.tmp -> " + folder +
             "checkpoint.dat: Access is denied.",
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // A fresh root gives each case an empty disk, and the new process drops the failing step
        // of the case before; with that still set, the two preparing saves would throw.
        sim::StartProcess(root_ / std::to_string(n++));
        SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(10));
        SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(20));
        sim::FilesState().failingSteps = {c.step};
        EXPECT_EQ(Message([] { SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(30)); }), c.message);
        EXPECT_EQ(HonorIn(kCheckpoint), 20);
        // Before the last step the backup is still the old 10. When only the final move fails, the
        // backup has already been replaced, so 20 stands in both files and 10 is gone.
        EXPECT_EQ(HonorIn(kCheckpoint + u".bak"), c.backupIsOldCheckpoint ? 20 : 10);
    }
}

TEST_F(ArchiveFiles, AFullDiskKeepsTheOldFileAndBackupWholeAndSaysWhy) {
    const std::string folder = "C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\0123456789abcdef0123456789abcdef\\";
    const std::string noRoom = ": There is not enough space on the disk.";
    struct Case {
        const char* name;
        uint32_t fullFromStep;  // the disk is full from this step of the third write on
        std::string message;
    };
    // Steps of the third write: open, write, flush and close the temporary
    // file, copy the checkpoint to the backup's temporary name, move that
    // over the backup, move the temporary file over the checkpoint.
    const Case cases[] = {
        {"full before the write", 1, "Mod save flush failed: " + folder + "checkpoint.dat.tmp" + noRoom},
        {"full before the backup copy", 5,
         "copy_file: " + folder + "checkpoint.dat -> " + folder + "checkpoint.dat.bak.tmp" + noRoom},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::StartProcess(root_ / ("full" + std::to_string(n++)));
        SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(10));
        SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(20));
        // The two preparing saves were counted as well, so the count starts again from 0; step 1
        // is then the opening of the third save's temporary file and step 5 the backup copy.
        sim::FilesState().steps = 0;
        sim::FilesState().diskFullFromStep = c.fullFromStep;
        EXPECT_EQ(Message([] { SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(30)); }), c.message);
        EXPECT_EQ(HonorIn(kCheckpoint), 20);
        EXPECT_EQ(HonorIn(kCheckpoint + u".bak"), 10);  // the old backup, whole
    }
}

// The outcome a reader of the profile sees: the checkpoint, else its backup.
std::optional<int32_t> Readable(const std::optional<int32_t>& file, const std::optional<int32_t>& backup) {
    return file ? file : backup;
}

TEST_F(ArchiveFiles, ACrashBetweenAnyTwoCheckpointStepsLeavesTheOldOrTheNewWorld) {
    uint32_t crashes = 0;
    // No upper bound: the crash moves one step later each round until a save gets through without
    // one. That is round 8, since a save over an old file takes seven steps. A step added to the
    // save is covered without a change here, but the count at the end must then follow.
    for (uint32_t step = 1;; ++step) {
        SCOPED_TRACE("crash before step " + std::to_string(step));
        const std::filesystem::path root = root_ / ("crash" + std::to_string(step));
        sim::StartProcess(root);
        SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(10));
        SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(20));
        sim::FilesState().steps = 0;
        sim::FilesState().crashAtStep = step;
        try {
            SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(30));
        } catch (const std::runtime_error&) {
            // The process is gone at this point; only the files matter.
        }
        const bool crashed = sim::FilesState().crashed;
        sim::StartProcess(root);  // the game starts again over the same disk
        std::optional<int32_t> seen = Readable(HonorIn(kCheckpoint), HonorIn(kCheckpoint + u".bak"));
        ASSERT_TRUE(seen.has_value());
        EXPECT_TRUE(*seen == 20 || *seen == 30) << *seen;
        if (!crashed) {
            EXPECT_EQ(*seen, 30);
            break;
        }
        ++crashes;
    }
    EXPECT_EQ(crashes, 7u);  // one before each of the seven steps
}

TEST_F(ArchiveFiles, ACrashWhileTheFirstCheckpointIsWrittenLeavesNoPartOfAFile) {
    // With no old checkpoint the backup copy and the backup move fall away, which leaves five
    // steps: open, write, flush, close and the move to the real name. A crash before step 5 leaves
    // only the temporary file.
    for (uint32_t step = 1; step <= 5; ++step) {
        SCOPED_TRACE("crash before step " + std::to_string(step));
        const std::filesystem::path root = root_ / ("first" + std::to_string(step));
        sim::StartProcess(root);
        sim::FilesState().crashAtStep = step;
        EXPECT_THROW(SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(30)), std::runtime_error);
        sim::StartProcess(root);
        EXPECT_FALSE(HostFileExists(kCheckpoint));  // no part of a file under the real name
        EXPECT_FALSE(HostFileExists(kCheckpoint + u".bak"));
    }
}

TEST_F(ArchiveFiles, AFileLargerThanAnyArchiveIsRefusedBeforeItIsRead) {
    // An empty World's archive padded with zero bytes to the size: 64 MiB
    // (67108864 bytes) is still read (and refused for its padding), one byte
    // more is refused with the reader's message before a byte is read.
    const std::string empty =
        "MIREVALE 18\n0\nMEETINGS 0\nWORLD 0 0 0\nLIFE 0 1 0\nMAIL 0\nLATER 0\nCOMMUNITY 1 0\n"
        "BONDS 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\nRELATIONSHIPS 0\nSTORIES 0 1 0 0\n";
    // The size is checked first, which bytesRead proves: 64 * 1024 * 1024 = 67108864 bytes are
    // read to the end and then refused for the padding, while 67108865 stops at 0 bytes.
    struct Case {
        uint64_t size;
        const char* message;
        uint64_t bytesRead;
    };
    const Case cases[] = {
        {67108864, "Unexpected archive data", 67108864},
        {67108865, "Unsupported or corrupt archive", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The unpadded text must read first, so the refusal below can only come from the padding
        // or the size. Writing it anew also undoes the resize of the round before.
        WriteHostFile(kCheckpoint, empty);
        EXPECT_EQ(ReadCheckpointFile(kCheckpoint).persons.size(), 0u);
        std::filesystem::resize_file(sim::HostPathOnDisk(kCheckpoint), c.size);
        sim::FilesState().bytesRead = 0;
        EXPECT_EQ(Message([] { ReadCheckpointFile(kCheckpoint); }), c.message);
        EXPECT_EQ(sim::FilesState().bytesRead, c.bytesRead);
    }
    std::filesystem::remove(sim::HostPathOnDisk(kCheckpoint));
}

TEST_F(ArchiveFiles, ACheckpointThatCannotBeLookedAtIsNeitherBackedUpNorReplaced) {
    SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(10));
    // With the status of checkpoint.dat denied, the save cannot know whether there is an old World
    // to back up. It has to stop: taking the file for missing would skip the backup and then
    // replace it.
    sim::FilesState().statusDenied = {"checkpoint.dat"};
    EXPECT_EQ(Message([] { SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(20)); }),
              "exists: C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\0123456789abcdef0123456789abcdef\\checkpoint.dat: "
              "Access is denied.");
    sim::FilesState().statusDenied.clear();
    EXPECT_EQ(HonorIn(kCheckpoint), 10);
    EXPECT_FALSE(HostFileExists(kCheckpoint + u".bak"));
}

TEST_F(ArchiveFiles, AFileCutShortIsRefusedOnEveryPathThatReadsOne) {
    // The sample World's text ends with its last sighting's height, 13: a
    // file cut inside that number would read as 1.
    const std::string lf = Archive(WorldWithHonor(10));
    const std::string crlf = Archive(WorldWithHonor(10), ArchiveLineEnd::CrLf);
    // The cuts below count bytes back from this ending. In LF text, 2 bytes off leave " 1" and 1
    // byte off leaves " 13"; in CRLF text, 3 bytes off leave " 1" and 1 byte off leaves a lone CR
    // at the end. If the sample's last number changes, work the cuts out again.
    ASSERT_EQ(lf.substr(lf.size() - 4), " 13\n");
    const WidePath legacy = sim::StateFolder() + u"\\mirevale.dat";
    struct Case {
        const char* name;
        WidePath path;
        std::string bytes;
    };
    const Case cases[] = {
        {"checkpoint cut inside its last number", kCheckpoint, lf.substr(0, lf.size() - 2)},
        {"checkpoint without its last line end", kCheckpoint, lf.substr(0, lf.size() - 1)},
        {"backup cut inside its last number", kCheckpoint + u".bak", lf.substr(0, lf.size() - 2)},
        {"live file without its last LF", kFolder + u"\\live.dat", crlf.substr(0, crlf.size() - 1)},
        {"live backup cut inside its last number", kFolder + u"\\live.dat.bak", crlf.substr(0, crlf.size() - 3)},
        {"legacy file cut inside its last number", legacy, lf.substr(0, lf.size() - 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteHostFile(c.path, c.bytes);
        // A 13 cut down to 1 is still a number, so the missing line end is the sign that gives the
        // cut away.
        EXPECT_EQ(Message([&] { ReadCheckpointFile(c.path); }), "Mod checkpoint cannot be read");
        // The same path with whole text must read, which shows that the cut and not the place
        // caused the refusal. The checkpoint's backup comes back with CRLF although it was cut
        // from LF text; the reader takes both.
        WriteHostFile(c.path, c.path == kCheckpoint || c.path == legacy ? lf : crlf);  // whole again
        EXPECT_EQ(HonorIn(c.path), 10);
    }
    // The legacy import refuses the cut file and imports nothing.
    WriteHostFile(legacy, lf.substr(0, lf.size() - 2));
    World imported = ConstructWorld();
    EXPECT_EQ(Message([&] { ImportLegacyFile(sim::StateFolder(), "", true, imported); }),
              "Mod checkpoint cannot be read");
    EXPECT_TRUE(imported.persons.empty());
}

TEST_F(ArchiveFiles, AByteOrderMarkInFrontIsSkippedAndNeverWritten) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string text = Archive(WorldWithHonor(-12));
    WriteHostFile(kCheckpoint, bom + text);
    EXPECT_EQ(HonorIn(kCheckpoint), -12);
    EXPECT_EQ(ReadArchive(bom + Archive(WorldWithHonor(-12), ArchiveLineEnd::CrLf)).honor, -12);
    const WidePath legacy = sim::StateFolder() + u"\\mirevale.dat";
    WriteHostFile(legacy, bom + text);
    World imported = ConstructWorld();
    ASSERT_TRUE(ImportLegacyFile(sim::StateFolder(), "", true, imported));
    EXPECT_EQ(imported.honor, -12);
    // Only one mark, only at the start.
    EXPECT_EQ(Message([&] { ReadArchive(bom + bom + text); }), "Unsupported or corrupt archive");
    // At the end the mark counts as data after the archive; a second one at the front stands where
    // the magic word belongs. Hence the two different messages.
    EXPECT_EQ(Message([&] { ReadArchive(text + bom); }), "Unexpected archive data");
    // Written files begin with the magic word.
    SaveWorldFileAtomic(kCheckpoint, WorldWithHonor(3));
    EXPECT_EQ(ReadHostFile(kCheckpoint).substr(0, 12), "MIREVALE 18\n");
}

// These tests work on the plugin's globals: world, worldActive, worldDirty and livePath.
// SaveArchive takes no arguments and reports failure by returning false, where SaveWorldFileAtomic
// throws.
class LiveFile : public ArchiveFiles {
protected:
    // The base sets up the simulation before the plugin starts, and the first frame binds the
    // new-game World and its livePath. If an assertion fails here, gtest does not run the test
    // body.
    void SetUp() override {
        ArchiveFiles::SetUp();
        sim::StartStockPlugin();
        sim::RunFrames(1);
        ASSERT_EQ(worldActive, 1);  // the new-game World, bound as after a game's first frame
        live_ = livePath;
    }
    WidePath live_;
};

TEST_F(LiveFile, WritesTheBoundWorldAsTextWithItsTime) {
    world = WorldWithHonor(40);
    worldDirty = 1;
    // Ticks are milliseconds: 5000 of them move the saved time on by 5 seconds, because savedAt is
    // the base time plus tick / 1000.
    sim::AdvanceTicks(5000);
    ASSERT_TRUE(SaveArchive());
    EXPECT_EQ(worldDirty, 0);
    EXPECT_EQ(world.savedAt, sim::FilesState().unixTimeBase + sim::OsState().tick / 1000);
    // SaveArchive has put savedAt into world, so the expected text must be built after the save;
    // text made beforehand would hold the old time.
    EXPECT_EQ(ReadHostFile(live_), Archive(world, ArchiveLineEnd::CrLf));
    EXPECT_EQ(live_, sim::StateFolder() + u"\\worlds\\new-game\\live.dat");
    worldActive = 0;
    // Two conditions are tried one at a time: no active World, then no path. worldActive goes back
    // to 1 in between, so the second refusal can only come from the empty livePath.
    EXPECT_FALSE(SaveArchive());
    worldActive = 1;
    livePath.clear();
    EXPECT_FALSE(SaveArchive());
}

TEST_F(LiveFile, FailuresAreLoggedOncePerRunAndKeepTheOldFiles) {
    for (const LiveFileFault& c : kLiveFileFaults) {
        SCOPED_TRACE(c.message);
        // The files are written directly, not by a save, so each fault starts from 20 in the live
        // file and 10 in the backup, whatever the last round left.
        WriteHostFile(live_, Archive(WorldWithHonor(20), ArchiveLineEnd::CrLf));
        WriteHostFile(live_ + u".bak", Archive(WorldWithHonor(10), ArchiveLineEnd::CrLf));
        world = WorldWithHonor(30);
        worldDirty = 1;
        // Faults at different steps may share a message, so the log is compared with its count at
        // this point and not with 1.
        const size_t before = LogCount(c.message);
        sim::FilesState().failingSteps = {c.step};
        EXPECT_FALSE(SaveArchive());
        EXPECT_FALSE(SaveArchive());  // the same run of failures: logged once
        EXPECT_EQ(LogCount(c.message), before + 1);
        EXPECT_EQ(worldDirty, 1);
        EXPECT_EQ(HonorIn(live_), 20);
        EXPECT_EQ(HonorIn(live_ + u".bak"), c.backupIsOldLive ? 20 : 10);
        // One success ends the run, so the next case's failure is logged again.
        sim::FilesState().failingSteps.clear();
        ASSERT_TRUE(SaveArchive());
        EXPECT_EQ(HonorIn(live_), 30);
    }
}

TEST_F(LiveFile, ACrashBetweenAnyTwoStepsLeavesTheOldOrTheNewWorld) {
    for (uint32_t step = 1; step <= 7; ++step) {
        SCOPED_TRACE("crash before step " + std::to_string(step));
        // Each round starts from the same two files.
        sim::FilesState() = sim::Files{};
        WriteHostFile(live_, Archive(WorldWithHonor(20), ArchiveLineEnd::CrLf));
        WriteHostFile(live_ + u".bak", Archive(WorldWithHonor(10), ArchiveLineEnd::CrLf));
        sim::FilesState().crashAtStep = step;
        world = WorldWithHonor(30);
        EXPECT_FALSE(SaveArchive());
        // SaveArchive also returns false for other reasons, such as an empty path; the flag proves
        // that this round ended in the crash.
        EXPECT_TRUE(sim::FilesState().crashed);
        std::optional<int32_t> seen = Readable(HonorIn(live_), HonorIn(live_ + u".bak"));
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(*seen, 20);  // the move is the last step: before it the old file stands
    }
}

}  // namespace
