// The game's save, load and restart through the hooked call sites of the
// simulated game: checkpoints keyed by the save file, the profile bound on
// the next frame, and what failures leave behind.
#include <string>

#include "plugin/render_frame.h"
#include "runtime/settings.h"
#include "sim/sim_files.h"
#include "sim/sim_saves.h"
#include "bound_world_fixture.h"
#include "world/archive.h"
#include "world/archive_files.h"
#include "world/profiles.h"
#include "world_builders.h"

namespace {

// Drives the simulated game's save, load and restart sites and checks the globals, files and log
// lines they leave. A save that succeeds writes the World to a checkpoint under the key of the
// slot's file and binds that key. A load only marks a profile as pending and leaves the World
// inactive; ApplyPendingProfile, called directly or reached through a frame, then binds or refuses
// it. The tests share the global World, so they fill it with values that tell a loaded World from
// a leftover one.
class SaveHooks : public BoundWorldTest {
protected:
    // The base fixture must run first. An empty key means each test starts in an unsaved new game;
    // if that fails, the fatal assertion keeps the test body from running.
    void SetUp() override {
        BoundWorldTest::SetUp();
        ASSERT_TRUE(activeProfileKey.empty());
    }
    // The key is computed from the slot's file as it is on disk now, so take it after the save
    // whose checkpoint is wanted.
    static std::string SlotKey(int slot) { return ComputeSaveFingerprint(sim::SaveSlotPath(slot)); }
    static WidePath Checkpoint(const std::string& key) { return CheckpointPathForKey(stateDirectory, key); }
    // A World of `count` persons as the features would leave it.
    static void FillWorld(int count, int32_t honor) {
        World w = ConstructWorld();
        for (int i = 0; i < count; ++i) AddPersonRecord(w, static_cast<uint8_t>(i & 1));
        w.honor = honor;
        // The World is replaced whole, so nothing of the previous one survives, and it is marked
        // dirty by hand so that a load or restart has something to flush.
        MoveAssignWorld(world, w);
        worldDirty = 1;
    }
};

TEST_F(SaveHooks, SavingANewGameMakesTheSlotItsProfile) {
    FillWorld(3, 12);
    ASSERT_EQ(sim::SaveToSlot(2), 1);
    const std::string key = SlotKey(2);
    EXPECT_EQ(activeProfileKey, key);
    EXPECT_EQ(livePath, LiveSavePath(stateDirectory, key));
    EXPECT_TRUE(LogHas("PROFILE checkpoint saved key=" + key));
    World checkpoint = ReadCheckpointFile(Checkpoint(key));
    EXPECT_EQ(checkpoint.persons.size(), 3u);
    EXPECT_EQ(checkpoint.honor, 12);
    EXPECT_EQ(ReadHostFile(Checkpoint(key)).find('\r'), std::string::npos);  // binary
    EXPECT_NE(ReadHostFile(livePath).find("\r\n"), std::string::npos);       // text mode
    EXPECT_EQ(worldDirty, 0);
    // From now on the live file is the slot's, not the new game's.
    world.honor = 13;
    // The checkpoint save cleared the flag, so the change to honor has to be marked again.
    worldDirty = 1;
    ASSERT_TRUE(SaveArchive());
    EXPECT_EQ(ReadCheckpointFile(LiveSavePath(stateDirectory, key)).honor, 13);
}

TEST_F(SaveHooks, LoadingASlotBindsItsCheckpointOnTheNextFrame) {
    FillWorld(4, -30);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    const std::string key = SlotKey(1);
    // Both the count and the honor differ from the saved World, so 4 persons and -30 can only come
    // from the checkpoint.
    FillWorld(9, 50);  // play on after the save
    ASSERT_EQ(sim::LoadFromSlot(1), 1);
    EXPECT_EQ(worldActive, 0);
    EXPECT_EQ(pendingProfile, PENDING_LOADED_SAVE);
    EXPECT_EQ(pendingSavePath, sim::SaveSlotPath(1));
    ApplyPendingProfile();
    EXPECT_EQ(worldActive, 1);
    EXPECT_EQ(world.persons.size(), 4u);
    EXPECT_EQ(world.honor, -30);
    EXPECT_EQ(activeProfileKey, key);
    EXPECT_EQ(statusMessage, "PROFILE_LOADED");
    EXPECT_TRUE(LogHas("PROFILE active key=" + key + " records=4"));
}

TEST_F(SaveHooks, ASlotWithoutCheckpointStartsAFreshWorldUnderItsKey) {
    // A save made before the plug-in was installed.
    ASSERT_EQ(sim::GameSaveRoutine(4), 1);
    FillWorld(2, 0);
    ASSERT_EQ(sim::LoadFromSlot(5), 1);
    ApplyPendingProfile();
    EXPECT_EQ(worldActive, 1);
    EXPECT_TRUE(world.persons.empty());
    EXPECT_EQ(activeProfileKey, SlotKey(5));
    EXPECT_EQ(statusMessage, "PROFILE_FRESH");
}

TEST_F(SaveHooks, AnUnreadableCheckpointFallsBackToItsBackup) {
    FillWorld(5, 7);
    ASSERT_EQ(sim::SaveToSlot(3), 1);
    const std::string key = SlotKey(3);
    // Kept in memory because every case below overwrites or removes both files.
    const std::string good = ReadHostFile(Checkpoint(key));
    struct Case {
        const char* name;
        const char* checkpoint;  // null: missing
        bool backupGood;
        const char* notice;
    };
    const Case cases[] = {
        {"corrupt checkpoint, good backup", "MIREVALE 18\n1\n", true, "SAVE_RECOVERED"},
        {"missing checkpoint, good backup", nullptr, true, "SAVE_RECOVERED"},
        {"both corrupt", "garbage", false, "PROFILE_READ_FAILED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first so that a null checkpoint really means a missing file, whatever the
        // previous case left there.
        std::filesystem::remove(sim::HostPathOnDisk(Checkpoint(key)));
        if (c.checkpoint != nullptr) WriteHostFile(Checkpoint(key), c.checkpoint);
        WriteHostFile(Checkpoint(key) + u".bak", c.backupGood ? good : std::string("MIREVALE 99\n"));
        // One person matches neither outcome: 5 when the backup is read, 0 when the load is
        // refused.
        FillWorld(1, 0);
        ASSERT_EQ(sim::LoadFromSlot(3), 1);
        ApplyPendingProfile();
        EXPECT_EQ(statusMessage, c.notice);
        if (c.backupGood) {
            EXPECT_EQ(worldActive, 1);
            EXPECT_EQ(world.persons.size(), 5u);
            EXPECT_EQ(activeProfileKey, key);
        } else {
            EXPECT_EQ(worldActive, 0);
            EXPECT_TRUE(world.persons.empty());
            // With both files unreadable no profile stays bound, neither the slot's nor the one
            // played before.
            EXPECT_TRUE(livePath.empty() && activeProfileKey.empty());
            EXPECT_EQ(pendingProfile, PENDING_NONE);
            EXPECT_TRUE(LogHas("PROFILE load refused: Matched checkpoint and backup are unreadable"));
        }
    }
}

TEST_F(SaveHooks, AFailedGameLoadLeavesTheWorldInactiveAndSavesNoCheckpoint) {
    FillWorld(6, 3);
    sim::GameState().loadResult = 0;
    EXPECT_EQ(sim::LoadFromSlot(1), 0);
    EXPECT_TRUE(LogHas("PROFILE native load failed; social gameplay paused until a successful load or new game."));
    EXPECT_EQ(pendingProfile, PENDING_NONE);
    EXPECT_EQ(worldActive, 0);
    EXPECT_EQ(world.persons.size(), 6u);  // kept, but not in play
    sim::RunFrames(3);
    EXPECT_EQ(worldActive, 0);
    // Emptied so that the check below sees only file steps made by the coming save.
    sim::FilesState().stepLog.clear();
    ASSERT_EQ(sim::SaveToSlot(1), 1);  // the game's own save still works
    EXPECT_TRUE(LogHas("PROFILE checkpoint failed: No isolated world is active"));
    EXPECT_EQ(statusMessage, "PROFILE_WRITE_FAILED");
    EXPECT_TRUE(sim::FilesState().stepLog.empty());
    EXPECT_FALSE(HostFileExists(Checkpoint(SlotKey(1))));
}

TEST_F(SaveHooks, ALoadWhoseNameCannotBeReadIsRefusedOnTheNextFrame) {
    // Writes slot 1's file, so the game itself has something to load while only the name is
    // unusable.
    ASSERT_EQ(sim::GameSaveRoutine(0), 1);
    FillWorld(2, 5);
    struct Case {
        const char* name;
        char fill;  // the whole buffer: no terminator at all, or empty
    };
    const Case cases[] = {{"no terminator", 'x'}, {"empty name", '\0'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SavesState().loadFileName.fill(c.fill);
        ASSERT_EQ(sim::CallLoadSite(0), 1);  // the game loads its slot all the same
        EXPECT_TRUE(LogHas("PROFILE before load: Native save filename unavailable"));
        // The load is still recorded, with an empty path; the refusal comes when the pending
        // profile is applied.
        EXPECT_EQ(pendingProfile, PENDING_LOADED_SAVE);
        EXPECT_TRUE(pendingSavePath.empty());
        ApplyPendingProfile();
        EXPECT_EQ(worldActive, 0);
        EXPECT_EQ(statusMessage, "PROFILE_READ_FAILED");
        EXPECT_TRUE(LogHas("PROFILE load refused: GTA save file cannot be read"));
    }
}

TEST_F(SaveHooks, EveryFailedCheckpointStepIsReportedAndTheGameSaveStands) {
    const sim::FileStep steps[] = {sim::FileStep::Open, sim::FileStep::Write, sim::FileStep::Flush,
                                   sim::FileStep::Close, sim::FileStep::Replace};
    // Paired with the steps by index: the first four share one message, and only Replace, the
    // fifth, has its own.
    const char* messages[] = {"Mod save flush failed", "Mod save flush failed", "Mod save flush failed",
                              "Mod save flush failed", "Mod save replacement failed"};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(messages[i]);
        sim::FilesState().failing = {steps[i]};
        const std::string before = activeProfileKey;
        EXPECT_EQ(sim::SaveToSlot(1), 1);
        EXPECT_TRUE(LogHas(std::string("PROFILE checkpoint failed: ") + messages[i]));
        EXPECT_EQ(statusMessage, "PROFILE_WRITE_FAILED");
        // A save whose checkpoint failed must not bind the slot's key; the profile stays what it
        // was before the attempt.
        EXPECT_EQ(activeProfileKey, before);
        EXPECT_TRUE(HostFileExists(sim::SaveSlotPath(1)));
        sim::FilesState().failing.clear();
    }
}

TEST_F(SaveHooks, AFailedGameSaveWritesNothing) {
    sim::GameState().saveResult = 0;
    EXPECT_EQ(sim::SaveToSlot(1), 0);
    EXPECT_TRUE(sim::FilesState().stepLog.empty());
    // An empty step log alone would not prove the checkpoint was skipped, since one refused for
    // want of an active World writes nothing either; the missing log line tells the two apart.
    EXPECT_EQ(LogCount("PROFILE checkpoint failed: No isolated world is active"), 0u);
    EXPECT_TRUE(activeProfileKey.empty());
}

TEST_F(SaveHooks, LoadAndRestartFlushADirtyWorldToItsLiveFileFirst) {
    FillWorld(2, 44);
    sim::CallRestartSite();
    // The empty key names the new game's live file. It is read before any frame runs, so the flush
    // belongs to the restart call itself.
    EXPECT_EQ(ReadCheckpointFile(LiveSavePath(stateDirectory, "")).honor, 44);
    EXPECT_EQ(pendingProfile, PENDING_NEW_GAME);
    sim::RunFrames(1);
    EXPECT_TRUE(world.persons.empty());
    // The sign is flipped so that the second flush cannot be mistaken for the 44 already in the
    // same file.
    FillWorld(3, -44);
    // A hooked save would bind slot 1's key and move the live file there; the bare routine leaves
    // the new game bound, so the load flushes to the empty key's file again.
    ASSERT_EQ(sim::GameSaveRoutine(0), 1);
    ASSERT_EQ(sim::LoadFromSlot(1), 1);
    EXPECT_EQ(ReadCheckpointFile(LiveSavePath(stateDirectory, "")).honor, -44);
}

}  // namespace
