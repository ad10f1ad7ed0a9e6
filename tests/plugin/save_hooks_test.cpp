// The game's save, load and restart through the hooked call sites of the
// simulated game: checkpoints keyed by the save file, the profile bound on
// the next frame, and what failures leave behind.
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "bound_world_fixture.h"
#include "world_builders.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/text_encoding.h"
#include "world/archive.h"
#include "world/archive_files.h"
#include "world/autosave_writer.h"
#include "world/held_checkpoints.h"
#include "world/profiles.h"
#include "plugin/profile_switch.h"
#include "plugin/render_frame.h"
#include "sim/sim_files.h"
#include "sim/sim_saves.h"

namespace {

class SaveHooks : public BoundWorldTest {
protected:
    void SetUp() override {
        BoundWorldTest::SetUp();
        ASSERT_TRUE(activeProfileKey.empty());
    }
    static std::string SlotKey(int slot) { return ComputeSaveFingerprint(sim::SaveSlotPath(slot)); }
    static WidePath Checkpoint(const std::string& key) { return CheckpointPathForKey(stateDirectory, key); }
    // A World of `count` persons as the features would leave it.
    static void FillWorld(int count, int32_t honor) {
        World w = ConstructWorld();
        for (int i = 0; i < count; ++i) AddPersonRecord(w, static_cast<uint8_t>(i & 1));
        w.honor = honor;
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
    worldDirty = 1;
    ASSERT_TRUE(SaveArchive());
    EXPECT_EQ(ReadCheckpointFile(LiveSavePath(stateDirectory, key)).honor, 13);
}

TEST_F(SaveHooks, LoadingASlotBindsItsCheckpointOnTheNextFrame) {
    FillWorld(4, -30);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    const std::string key = SlotKey(1);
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
        std::filesystem::remove(sim::HostPathOnDisk(Checkpoint(key)));
        if (c.checkpoint != nullptr) WriteHostFile(Checkpoint(key), c.checkpoint);
        WriteHostFile(Checkpoint(key) + u".bak", c.backupGood ? good : std::string("MIREVALE 99\n"));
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
    sim::FilesState().stepLog.clear();
    ASSERT_EQ(sim::SaveToSlot(1), 1);  // the game's own save still works
    EXPECT_TRUE(LogHas("PROFILE checkpoint failed: No isolated world is active"));
    EXPECT_EQ(statusMessage, "PROFILE_WRITE_FAILED");
    // Only the empty pending file that says this save has no World.
    for (const std::string& step : sim::FilesState().stepLog) EXPECT_NE(step.find("pending.dat"), std::string::npos);
    EXPECT_EQ(ReadHostFile(sim::StateFolder() + u"\\worlds\\pending.dat"), "");
    EXPECT_FALSE(HostFileExists(Checkpoint(SlotKey(1))));
    // Loaded, that save starts empty, as a save without a checkpoint does.
    sim::GameState().loadResult = 1;
    ASSERT_EQ(sim::LoadFromSlot(1), 1);
    ApplyPendingProfile();
    EXPECT_EQ(worldActive, 1);
    EXPECT_TRUE(world.persons.empty());
    EXPECT_EQ(statusMessage, "PROFILE_FRESH");
}

TEST_F(SaveHooks, ALoadWhoseNameCannotBeReadIsRefusedOnTheNextFrame) {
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
    // Each save writes the slot anew, so each has a key of its own and no
    // checkpoint to back up.
    const char* messages[] = {
        "Mod save flush failed: %tmp: Access is denied.", "Mod save flush failed: %tmp: Access is denied.",
        "Mod save flush failed: %tmp: Access is denied.", "Mod save flush failed: %tmp: Access is denied.",
        "Mod save replacement failed: %tmp -> %dat: Access is denied."};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(messages[i]);
        sim::FilesState().failing = {steps[i]};
        const std::string before = activeProfileKey;
        EXPECT_EQ(sim::SaveToSlot(1), 1);
        const std::string file = WideToUtf8(Checkpoint(SlotKey(1)));
        std::string message = messages[i];
        message.replace(message.find("%tmp"), 4, file + ".tmp");
        if (message.find("%dat") != std::string::npos) message.replace(message.find("%dat"), 4, file);
        EXPECT_TRUE(LogHas("PROFILE checkpoint failed: " + message));
        EXPECT_EQ(statusMessage, "PROFILE_WRITE_FAILED");
        EXPECT_EQ(activeProfileKey, before);
        EXPECT_TRUE(HostFileExists(sim::SaveSlotPath(1)));
        sim::FilesState().failing.clear();
    }
}

TEST_F(SaveHooks, AFailedGameSaveWritesNothing) {
    sim::GameState().saveResult = 0;
    sim::FilesState().stepLog.clear();
    EXPECT_EQ(sim::SaveToSlot(1), 0);
    // The World written as the save began, then removed again when the game
    // failed; no other file was touched.
    const std::vector<std::string> steps = {"open pending.dat.tmp",
                                            "write pending.dat.tmp",
                                            "flush pending.dat.tmp",
                                            "close pending.dat.tmp",
                                            "replace pending.dat.tmp -> pending.dat",
                                            "remove pending.dat"};
    EXPECT_EQ(sim::FilesState().stepLog, steps);
    // The worlds folder is left empty: no pending file, no key folder, no checkpoint.
    EXPECT_FALSE(HostFileExists(sim::StateFolder() + u"\\worlds\\pending.dat"));
    std::vector<std::string> left;
    std::error_code error;  // a worlds folder never made holds nothing either
    for (std::filesystem::recursive_directory_iterator
             entry(sim::HostPathOnDisk(sim::StateFolder() + u"\\worlds"), error),
         end;
         entry != end; entry.increment(error)) {
        left.push_back(entry->path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{});
    // No checkpoint was tried for a save the game did not make.
    EXPECT_EQ(LogCount("PROFILE checkpoint failed: No isolated world is active"), 0u);
    for (const std::string& line : sim::MainLogTexts())
        EXPECT_EQ(line.rfind("PROFILE checkpoint", 0), std::string::npos) << line;
    EXPECT_NE(statusMessage, "PROFILE_WRITE_FAILED");
    EXPECT_TRUE(activeProfileKey.empty());
}

TEST_F(SaveHooks, LoadAndRestartFlushADirtyWorldToItsLiveFileFirst) {
    FillWorld(2, 44);
    sim::CallRestartSite();
    EXPECT_EQ(ReadCheckpointFile(LiveSavePath(stateDirectory, "")).honor, 44);
    EXPECT_EQ(pendingProfile, PENDING_NEW_GAME);
    sim::RunFrames(1);
    EXPECT_TRUE(world.persons.empty());
    FillWorld(3, -44);
    ASSERT_EQ(sim::GameSaveRoutine(0), 1);
    ASSERT_EQ(sim::LoadFromSlot(1), 1);
    EXPECT_EQ(ReadCheckpointFile(LiveSavePath(stateDirectory, "")).honor, -44);
}

TEST_F(SaveHooks, ACheckpointWriteStoppedBeforeItsMoveIsRecoveredFromItsTemporaryFile) {
    // The World written as the save began is refused, so the checkpoint is
    // written from the World after the game's save: open, write, flush and
    // close checkpoint.dat.tmp, then its move onto checkpoint.dat. The game
    // dies just before the move; the next process loads that slot.
    struct Case {
        const char* name;
        bool cutShort;       // the temporary file lost its last byte (its final line feed)
        bool corruptOthers;  // a broken checkpoint.dat and .bak lie beside it
        const char* notice;
        size_t persons;
    };
    const Case cases[] = {
        {"only the temporary file", false, false, "SAVE_RECOVERED", 5},
        {"checkpoint and backup unreadable", false, true, "SAVE_RECOVERED", 5},
        {"temporary file cut short", true, false, "PROFILE_FRESH", 0},
        {"all three unreadable", true, true, "PROFILE_READ_FAILED", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path root = root_ / ("crash" + std::to_string(n++));
        sim::StartProcess(root);
        sim::StartStockPlugin();
        sim::RunFrames(1);
        FillWorld(5, 7);
        sim::FilesState().failingSteps = {"open pending.dat.tmp"};
        sim::FilesState().crashBeforeStep = "replace checkpoint.dat.tmp -> checkpoint.dat";
        ASSERT_EQ(sim::SaveToSlot(3), 1);
        ASSERT_EQ(sim::FilesState().stepLog.back(), "close checkpoint.dat.tmp");

        sim::StartProcess(root);
        sim::StartStockPlugin();
        const std::string key = SlotKey(3);
        const WidePath temporary = Checkpoint(key) + u".tmp";
        ASSERT_TRUE(HostFileExists(temporary));
        ASSERT_FALSE(HostFileExists(Checkpoint(key)));
        if (c.cutShort) {
            const std::string bytes = ReadHostFile(temporary);
            WriteHostFile(temporary, bytes.substr(0, bytes.size() - 1));
        }
        if (c.corruptOthers) {
            WriteHostFile(Checkpoint(key), "MIREVALE 18\n1\n");
            WriteHostFile(Checkpoint(key) + u".bak", "garbage");
        }
        sim::RunFrames(1);
        ASSERT_EQ(sim::LoadFromSlot(3), 1);
        ApplyPendingProfile();
        EXPECT_EQ(statusMessage, c.notice);
        EXPECT_EQ(world.persons.size(), c.persons);
        const bool recovered = c.persons != 0;
        EXPECT_EQ(LogHas("PROFILE SAVE_RECOVERED key=" + key + " from=checkpoint.dat.tmp"), recovered);
        if (recovered) {
            EXPECT_EQ(world.honor, 7);
            EXPECT_TRUE(LogHas("PROFILE active key=" + key + " records=5"));
        }
    }
}

TEST_F(SaveHooks, ACheckpointTheDiskRefusedIsWrittenByTheNextAutosaves) {
    FillWorld(4, 9);
    sim::FilesState().diskFull = true;
    ASSERT_EQ(sim::SaveToSlot(2), 1);
    const std::string key = SlotKey(2);
    const std::string failed = "PROFILE checkpoint failed: Mod save flush failed: " + WideToUtf8(Checkpoint(key)) +
                               ".tmp: There is not enough space on the disk.";
    const std::string landed = "PROFILE checkpoint saved key=" + key;
    EXPECT_EQ(LogCount(failed), 1u);
    EXPECT_EQ(statusMessage, "PROFILE_WRITE_FAILED");

    FillWorld(7, -5);     // play goes on after the save
    sim::RunFrames(940);  // 15040 ms: one autosave, the disk still full
    // The disk's state changes only between writes: the autosave's and the
    // retry the writer runs after it.
    ASSERT_TRUE(WaitForAutosaveWrite(10000));
    ASSERT_TRUE(WaitForWriterTask(10000));
    sim::RunFrames(1);  // the retry's outcome is collected
    EXPECT_FALSE(CheckpointRetryInFlight());
    EXPECT_FALSE(HostFileExists(Checkpoint(key)));
    EXPECT_EQ(LogCount(failed), 1u);
    EXPECT_EQ(LogCount(landed), 0u);

    sim::FilesState().diskFull = false;  // room again
    const size_t stepsBefore = sim::FilesState().stepThreads.size();
    sim::RunFrames(940);
    ASSERT_TRUE(WaitForAutosaveWrite(10000));
    ASSERT_TRUE(WaitForWriterTask(10000));
    sim::RunFrames(1);
    EXPECT_EQ(LogCount(landed), 1u);
    // The retry's file steps are the writer's, the save note landing before
    // the checkpoint it describes.
    size_t checkpointReplaced = 0, noteReplaced = 0, onThisThread = 0;
    const auto& steps = sim::FilesState().stepThreads;
    for (size_t i = stepsBefore; i < steps.size(); ++i) {
        const std::string& what = steps[i].first;
        if (what.find("checkpoint.dat") == std::string::npos && what.find("save.txt") == std::string::npos) continue;
        onThisThread += steps[i].second == std::this_thread::get_id();
        if (what == "replace checkpoint.dat.tmp -> checkpoint.dat") checkpointReplaced = i;
        if (what == "replace save.txt.tmp -> save.txt") noteReplaced = i;
    }
    EXPECT_EQ(onThisThread, 0u);
    EXPECT_NE(noteReplaced, 0u);
    EXPECT_GT(checkpointReplaced, noteReplaced);
    World checkpoint = ReadCheckpointFile(Checkpoint(key));
    EXPECT_EQ(checkpoint.persons.size(), 4u);  // the World as it was at that save
    EXPECT_EQ(checkpoint.honor, 9);
    sim::RunFrames(1880);  // two more autosaves: nothing more to write for it
    EXPECT_EQ(LogCount(landed), 1u);

    ASSERT_EQ(sim::LoadFromSlot(2), 1);
    ApplyPendingProfile();
    EXPECT_EQ(statusMessage, "PROFILE_LOADED");
    EXPECT_EQ(world.persons.size(), 4u);
    EXPECT_EQ(world.honor, 9);
}

TEST_F(SaveHooks, LoadingASaveWhoseCheckpointIsStillRefusedBindsTheWorldOfThatSave) {
    FillWorld(3, 21);
    sim::FilesState().failing = {sim::FileStep::Replace};
    ASSERT_EQ(sim::SaveToSlot(4), 1);
    const std::string file = WideToUtf8(Checkpoint(SlotKey(4)));
    EXPECT_TRUE(LogHas("PROFILE checkpoint failed: Mod save replacement failed: " + file + ".tmp -> " + file +
                       ": Access is denied."));
    FillWorld(8, 0);
    ASSERT_EQ(sim::LoadFromSlot(4), 1);
    ApplyPendingProfile();
    EXPECT_EQ(statusMessage, "PROFILE_LOADED");
    EXPECT_EQ(world.persons.size(), 3u);
    EXPECT_EQ(world.honor, 21);
    EXPECT_FALSE(HostFileExists(Checkpoint(SlotKey(4))));
}

TEST_F(SaveHooks, AFileTheSystemCannotLookAtFailsTheStepInsteadOfCountingAsMissing) {
    FillWorld(2, 3);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    const std::string key = SlotKey(1);
    const std::string folder = "C:\\Games\\GTA San Andreas\\Mirevale\\worlds\\";
    sim::FilesState().statusDenied = {"checkpoint.dat", "live.dat"};

    // The live file: one log line, the file kept as it was.
    FillWorld(6, 4);
    EXPECT_FALSE(SaveArchive());
    EXPECT_TRUE(LogHas("exists: " + folder + key + "\\live.dat: Access is denied."));
    // The game's save into another slot: reported, no checkpoint written.
    ASSERT_EQ(sim::SaveToSlot(2), 1);
    const std::string other = SlotKey(2);
    EXPECT_TRUE(LogHas("PROFILE checkpoint failed: exists: " + folder + other + "\\checkpoint.dat: Access is denied."));
    EXPECT_EQ(statusMessage, "PROFILE_WRITE_FAILED");
    // The load of the first slot: refused, not bound to an empty World.
    ASSERT_EQ(sim::LoadFromSlot(1), 1);
    ApplyPendingProfile();
    EXPECT_EQ(worldActive, 0);
    EXPECT_EQ(statusMessage, "PROFILE_READ_FAILED");
    EXPECT_TRUE(LogHas("PROFILE load refused: exists: " + folder + key + "\\checkpoint.dat: Access is denied."));

    sim::FilesState().statusDenied.clear();
    EXPECT_FALSE(HostFileExists(Checkpoint(other)));
    EXPECT_EQ(ReadCheckpointFile(Checkpoint(key)).persons.size(), 2u);
    EXPECT_EQ(ReadCheckpointFile(LiveSavePath(stateDirectory, key)).persons.size(), 2u);
}

TEST_F(SaveHooks, ALoadOrNewGameDuringAStuckCheckpointRetryGoesOnAndTheRetriedSaveKeepsItsWorld) {
    FillWorld(2, 1);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    SetWriterWaitLimitMs(300);
    struct Case {
        const char* name;
        bool load;  // else a new game
    };
    const Case cases[] = {{"a load", true}, {"a new game", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A save of slot 2 whose checkpoint the disk refuses: held.
        FillWorld(4, 9);
        sim::FilesState().diskFull = true;
        ASSERT_EQ(sim::SaveToSlot(2), 1);
        sim::FilesState().diskFull = false;
        const std::string retried = SlotKey(2);
        // The writer's retry of it stops at its first file step.
        sim::FilesState().holdAtStep = sim::FilesState().steps + 1;
        RetryHeldCheckpoints();
        ASSERT_TRUE(sim::WaitForHeldStep());
        worldDirty = 1;
        // The hook runs on a helper thread so that one which waits for the
        // held step without limit fails here instead of hanging the run.
        std::future<uint8_t> hook = std::async(std::launch::async, [&c] {
            if (c.load) return sim::LoadFromSlot(1);
            sim::CallRestartSite();
            return uint8_t{1};
        });
        if (hook.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the " << (c.load ? "load" : "new game")
                          << " still waits for the stuck checkpoint retry after 20 s";
            sim::ReleaseHeldStep();
            hook.wait();
            return;
        }
        ASSERT_EQ(hook.get(), 1);
        EXPECT_TRUE(LogHas("PROFILE live file still writing after 300 ms; going on without it."));
        sim::ReleaseHeldStep();
        ASSERT_TRUE(WaitForWriterTask(10000));
        sim::RunFrames(1);
        EXPECT_EQ(worldActive, 1);
        EXPECT_EQ(world.persons.size(), c.load ? 2u : 0u);
        EXPECT_TRUE(LogHas("PROFILE checkpoint saved key=" + retried));
        // The retried save loads its World, and its next save, cut off
        // after the game's file, brings back that save's own World.
        ASSERT_EQ(sim::LoadFromSlot(2), 1);
        ApplyPendingProfile();
        EXPECT_EQ(statusMessage, "PROFILE_LOADED");
        EXPECT_EQ(world.honor, 9);
        world.honor = 10;
        sim::CrashAfterNextGameSave();
        ASSERT_EQ(sim::SaveToSlot(2), 1);
        const uint32_t saves = sim::SavesState().savesWritten;  // the game's files go on differing
        sim::StartProcess(root_);
        sim::SavesState().savesWritten = saves;
        sim::StartStockPlugin();
        sim::RunFrames(1);
        ASSERT_EQ(sim::LoadFromSlot(2), 1);
        ApplyPendingProfile();
        EXPECT_EQ(statusMessage, "SAVE_RECOVERED");
        EXPECT_EQ(world.persons.size(), 4u);
        EXPECT_EQ(world.honor, 10);
        SetWriterWaitLimitMs(300);
    }
    SetWriterWaitLimitMs(kAutosaveWaitMs);
}

TEST_F(SaveHooks, EveryTestEndsByAskingTheWriterAboutItsWorld) {
    // The check that ends every test and scenario: the writer's message, or
    // nothing when it takes the World.
    FillWorld(3, 100);
    EXPECT_EQ(sim::WorldWriterRefusal(), "");
    world.honor = 101;
    EXPECT_EQ(sim::WorldWriterRefusal(), "Invalid world state");
    world.persons[1].anger = 101;
    EXPECT_EQ(sim::WorldWriterRefusal(), "Invalid social state");
    world.persons[1].anger = 100;
    world.honor = -100;
    EXPECT_EQ(sim::WorldWriterRefusal(), "");
}

}  // namespace
