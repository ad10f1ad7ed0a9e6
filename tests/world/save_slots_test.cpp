// An interrupted game save brings back the World it was made from, never
// another game's: the World written as the save began, or the checkpoint of
// the same save bytes under another name; and the state folder keeps only
// what a save file may still load.
#include "world/save_slots.h"

#include <filesystem>
#include <string>
#include <vector>

#include "bound_world_fixture.h"
#include "world_builders.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/text_encoding.h"
#include "world/archive.h"
#include "world/archive_files.h"
#include "world/profiles.h"
#include "plugin/profile_switch.h"
#include "sim/sim_files.h"
#include "sim/sim_saves.h"

namespace {

class SaveSlots : public BoundWorldTest {
protected:
    static std::string SlotKey(int slot) { return ComputeSaveFingerprint(sim::SaveSlotPath(slot)); }
    static WidePath KeyFolder(const std::string& key) { return sim::StateFolder() + u"\\worlds\\" + Utf8ToWide(key); }
    static WidePath Checkpoint(const std::string& key) { return KeyFolder(key) + u"\\checkpoint.dat"; }
    static void FillWorld(int count, int32_t honor) {
        World w = ConstructWorld();
        for (int i = 0; i < count; ++i) AddPersonRecord(w, static_cast<uint8_t>(i & 1));
        w.honor = honor;
        MoveAssignWorld(world, w);
        worldDirty = 1;
    }
    // The game starts again over the same disk, its save counter going on.
    void Restart() {
        const uint32_t saves = sim::SavesState().savesWritten;
        sim::StartProcess(root_);
        sim::SavesState().savesWritten = saves;
        sim::StartStockPlugin();
        sim::RunFrames(1);
    }
    void Load(int slot) {
        ASSERT_EQ(sim::LoadFromSlot(slot), 1);
        ApplyPendingProfile();
    }
};

TEST_F(SaveSlots, ASaveWhoseCheckpointNeverLandedLoadsTheWorldItWasMadeFrom) {
    struct Case {
        const char* name;
        bool killedAfterTheGameSave;  // the game dies as soon as its file is written
        const char* killedBefore;     // else the game dies before this step
        bool diskRefuses;             // else the disk refuses every write of the save; the game is closed
        size_t persons;               // the World loaded
        int32_t honor;
        const char* notice;
    };
    // The second save writes the World as pending.dat before the game's file,
    // then the save note of its key, then moves pending.dat under its key.
    const Case cases[] = {
        {"killed right after the game's file", true, "", false, 9, 30, "SAVE_RECOVERED"},
        {"killed before its note landed", false, "replace save.txt.tmp -> save.txt", false, 9, 30, "SAVE_RECOVERED"},
        {"killed before its World was moved", false, "replace pending.dat -> checkpoint.dat", false, 9, 30,
         "SAVE_RECOVERED"},
        // Nothing of that save reached the disk: which game it was of cannot
        // be told, so it starts empty as a save without a checkpoint does.
        {"the disk was full, then the game was closed", false, "", true, 0, 0, "PROFILE_FRESH"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::StartProcess(root_ / std::to_string(n++));
        root_ = root_ / std::to_string(n - 1);
        sim::StartStockPlugin();
        sim::RunFrames(1);
        FillWorld(5, 7);
        ASSERT_EQ(sim::SaveToSlot(2), 1);
        const std::string first = SlotKey(2);
        FillWorld(9, 30);
        if (c.killedAfterTheGameSave) sim::CrashAfterNextGameSave();
        sim::FilesState().crashBeforeStep = c.killedBefore;
        if (c.diskRefuses) sim::FilesState().diskFull = true;
        ASSERT_EQ(sim::SaveToSlot(2), 1);  // the game's own save stands
        ASSERT_EQ(sim::FilesState().crashed, !c.diskRefuses);
        const std::string second = SlotKey(2);
        ASSERT_NE(first, second);

        Restart();
        Load(2);
        EXPECT_EQ(worldActive, 1);
        EXPECT_EQ(world.persons.size(), c.persons);
        EXPECT_EQ(world.honor, c.honor);
        EXPECT_EQ(statusMessage, c.notice);
        EXPECT_EQ(activeProfileKey, second);  // bound under the slot's own key
        EXPECT_FALSE(LogHas("from=" + first));
        EXPECT_EQ(LogHas("PROFILE SAVE_RECOVERED key=" + second +
                         " from=pending.dat: this save has no checkpoint (no checkpoint was written for it), so the "
                         "World written as it began is loaded"),
                  c.persons != 0);
        if (c.persons != 0) {
            // Moved under its key: the next load finds it there.
            EXPECT_EQ(ReadCheckpointFile(Checkpoint(second)).honor, 30);
            EXPECT_FALSE(HostFileExists(sim::StateFolder() + u"\\worlds\\pending.dat"));
        }
        // The next save of the slot lands as usual.
        world.honor = 8;
        ASSERT_EQ(sim::SaveToSlot(2), 1);
        EXPECT_EQ(ReadCheckpointFile(Checkpoint(SlotKey(2))).honor, 8);
        root_ = root_.parent_path();
    }
}

TEST_F(SaveSlots, ANewGamesInterruptedSaveIntoAUsedSlotNeverBringsBackTheOldGame) {
    // Slot 2 holds an earlier play-through of 12 persons; slot 1 another.
    FillWorld(12, 50);
    ASSERT_EQ(sim::SaveToSlot(2), 1);
    const std::string oldGame = SlotKey(2);
    FillWorld(4, -20);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    // A new game, three persons met, saved into slot 2; the game dies as
    // soon as its file is written.
    sim::CallRestartSite();
    sim::RunFrames(1);
    ASSERT_TRUE(activeProfileKey.empty());
    FillWorld(3, 5);
    sim::CrashAfterNextGameSave();
    ASSERT_EQ(sim::SaveToSlot(2), 1);
    Restart();
    Load(2);
    EXPECT_EQ(world.persons.size(), 3u);
    EXPECT_EQ(world.honor, 5);
    EXPECT_EQ(statusMessage, "SAVE_RECOVERED");
    EXPECT_FALSE(LogHas("from=" + oldGame));
    // Its next save stores the new game's persons, not the old ones.
    ASSERT_EQ(sim::SaveToSlot(2), 1);
    EXPECT_EQ(ReadCheckpointFile(Checkpoint(SlotKey(2))).persons.size(), 3u);
    // A later load of the other slot is not confused by the adopted World.
    Load(1);
    EXPECT_EQ(world.persons.size(), 4u);
    EXPECT_EQ(statusMessage, "PROFILE_LOADED");
}

TEST_F(SaveSlots, ASaveFileCopiedOverAnotherLoadsTheWorldOfTheSaveItIsACopyOf) {
    FillWorld(4, 11);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    const std::string original = SlotKey(1);
    FillWorld(6, 22);
    ASSERT_EQ(sim::SaveToSlot(2), 1);
    const std::string slot2 = SlotKey(2);
    FillWorld(1, 0);
    ASSERT_EQ(sim::SaveToSlot(3), 1);
    struct Case {
        const char* name;
        int target;  // the slot the player copies slot 1's file over
    };
    // The copy's name differs, so its key does; its bytes are slot 1's.
    const Case cases[] = {{"over a used slot", 2}, {"into an empty slot", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteHostFile(sim::SaveSlotPath(c.target), ReadHostFile(sim::SaveSlotPath(1)));
        Load(c.target);
        EXPECT_EQ(world.persons.size(), 4u);
        EXPECT_EQ(world.honor, 11);
        EXPECT_EQ(statusMessage, "PROFILE_LOADED");
        EXPECT_EQ(activeProfileKey, SlotKey(c.target));
        EXPECT_TRUE(LogHas("PROFILE copy key=" + SlotKey(c.target) + " from=" + original +
                           ": the same save under another name"));
        EXPECT_FALSE(LogHas("from=" + slot2));
    }
}

TEST_F(SaveSlots, AFailedNoteNeverMakesAnInterruptedSaveLoadAnOlderWorld) {
    FillWorld(2, 1);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    // This save's bookkeeping beside its checkpoint is refused.
    sim::FilesState().failingSteps = {"replace slots.txt.tmp -> slots.txt", "replace save.txt.tmp -> save.txt"};
    FillWorld(3, 2);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    sim::FilesState().failingSteps.clear();
    FillWorld(4, 3);
    sim::CrashAfterNextGameSave();
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    Restart();
    Load(1);
    EXPECT_EQ(world.honor, 3);  // the save being made, never the first save's World
    EXPECT_EQ(world.persons.size(), 4u);
    EXPECT_EQ(statusMessage, "SAVE_RECOVERED");
}

TEST_F(SaveSlots, AnInterruptedSaveIntoOneSlotNeverBringsBackAnotherSlotsWorld) {
    // Killed as soon as the game's file is written, or later, just before
    // its World moves under its key.
    struct Case {
        const char* name;
        bool killedAfterTheGameSave;
        const char* killedBefore;
    };
    const Case cases[] = {{"killed right after the game's file", true, ""},
                          {"killed before its World was moved", false, "replace pending.dat -> checkpoint.dat"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root_ = root_ / std::to_string(n++);
        sim::StartProcess(root_);
        sim::StartStockPlugin();
        sim::RunFrames(1);
        // One game saved into three slots, each with a World of its own.
        FillWorld(4, 10);
        ASSERT_EQ(sim::SaveToSlot(1), 1);
        FillWorld(5, 20);
        ASSERT_EQ(sim::SaveToSlot(2), 1);
        FillWorld(6, 30);
        ASSERT_EQ(sim::SaveToSlot(3), 1);
        // Played on and saved into slot 2; the game dies before its checkpoint lands.
        FillWorld(7, 40);
        if (c.killedAfterTheGameSave) sim::CrashAfterNextGameSave();
        sim::FilesState().crashBeforeStep = c.killedBefore;
        ASSERT_EQ(sim::SaveToSlot(2), 1);
        ASSERT_TRUE(sim::FilesState().crashed);
        // The game goes on with slot 3, played on and saved there whole.
        Restart();
        Load(3);
        ASSERT_EQ(world.persons.size(), 6u);
        FillWorld(8, 50);
        ASSERT_EQ(sim::SaveToSlot(3), 1);
        ASSERT_FALSE(sim::FilesState().crashed);

        Load(2);
        EXPECT_EQ(worldActive, 1);
        EXPECT_EQ(world.persons.size(), 7u);  // the interrupted save's own World
        EXPECT_EQ(world.honor, 40);
        EXPECT_EQ(statusMessage, "SAVE_RECOVERED");
        Load(3);
        EXPECT_EQ(world.persons.size(), 8u);
        EXPECT_EQ(world.honor, 50);
        EXPECT_EQ(statusMessage, "PROFILE_LOADED");
        Load(1);
        EXPECT_EQ(world.persons.size(), 4u);
        EXPECT_EQ(world.honor, 10);
        root_ = root_.parent_path();
    }
}

TEST_F(SaveSlots, WithoutAnEarlierReadableCheckpointTheUsualOutcomesStay) {
    // A slot whose only checkpoint is unreadable: refused as before.
    FillWorld(2, 4);
    ASSERT_EQ(sim::SaveToSlot(4), 1);
    const std::string key = SlotKey(4);
    WriteHostFile(Checkpoint(key), "garbage\n");
    WriteHostFile(Checkpoint(key) + u".bak", "garbage\n");
    Load(4);
    EXPECT_EQ(worldActive, 0);
    EXPECT_EQ(statusMessage, "PROFILE_READ_FAILED");
    EXPECT_TRUE(LogHas("PROFILE load refused: Matched checkpoint and backup are unreadable"));
    // A slot never saved with the plug-in: a fresh World under its key.
    ASSERT_EQ(sim::GameSaveRoutine(5), 1);
    Load(6);
    EXPECT_EQ(worldActive, 1);
    EXPECT_TRUE(world.persons.empty());
    EXPECT_EQ(statusMessage, "PROFILE_FRESH");
}

TEST_F(SaveSlots, ACutCheckpointIsRefusedAndTheNextCandidateRead) {
    FillWorld(4, 20);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    const std::string key = SlotKey(1);
    const std::string whole = ReadHostFile(Checkpoint(key));
    WriteHostFile(Checkpoint(key) + u".bak", whole);
    WriteHostFile(Checkpoint(key), whole.substr(0, whole.size() - 1));  // only its last line end lost
    Load(1);
    EXPECT_EQ(statusMessage, "SAVE_RECOVERED");
    EXPECT_EQ(world.persons.size(), 4u);
    EXPECT_EQ(world.honor, 20);
}

TEST_F(SaveSlots, EachSlotKeepsItsLastThreeSavesAndWhatItsFileMapsTo) {
    FillWorld(1, 0);
    ASSERT_TRUE(SaveArchive());  // the new game's live file
    std::vector<std::string> keys;
    for (int i = 0; i < 5; ++i) {
        FillWorld(2 + i, i);
        ASSERT_EQ(sim::SaveToSlot(1), 1);
        keys.push_back(SlotKey(1));
    }
    FillWorld(3, 50);
    ASSERT_EQ(sim::SaveToSlot(2), 1);
    const std::string slot2 = SlotKey(2);
    // A save made before slots were remembered, its checkpoint written then,
    // and a folder no save maps to.
    ASSERT_EQ(sim::GameSaveRoutine(6), 1);
    const std::string unlisted = SlotKey(7);
    WriteHostFile(Checkpoint(unlisted), ReadHostFile(Checkpoint(slot2)));
    const std::string orphan = "00000000000000000000000000000abc";
    WriteHostFile(Checkpoint(orphan), ReadHostFile(Checkpoint(slot2)));
    WriteHostFile(sim::StateFolder() + u"\\worlds\\notes\\mine.txt", "kept\n");

    FillWorld(4, 51);
    ASSERT_EQ(sim::SaveToSlot(2), 1);  // the save that tidies
    const std::string slot2Now = SlotKey(2);
    // Slot 1's two oldest went when its later saves landed; one line each.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(HostFileExists(KeyFolder(keys[static_cast<size_t>(i)])));
        // Its checkpoint, its save note and its live file.
        EXPECT_TRUE(LogHas("PROFILE removed key=" + keys[static_cast<size_t>(i)] +
                           " files=3: no save file maps to it and no slot has it among its last 3 saves"));
    }
    for (size_t i = 2; i < 5; ++i) EXPECT_TRUE(HostFileExists(Checkpoint(keys[i])));
    EXPECT_TRUE(HostFileExists(Checkpoint(slot2)));
    EXPECT_TRUE(HostFileExists(Checkpoint(slot2Now)));
    EXPECT_TRUE(HostFileExists(Checkpoint(unlisted)));  // slot 7's file maps to it
    EXPECT_FALSE(HostFileExists(KeyFolder(orphan)));
    EXPECT_TRUE(LogHas("PROFILE removed key=" + orphan +
                       " files=1: no save file maps to it and no slot has it among its last 3 saves"));
    EXPECT_TRUE(HostFileExists(sim::StateFolder() + u"\\worlds\\notes\\mine.txt"));
    EXPECT_TRUE(HostFileExists(sim::StateFolder() + u"\\worlds\\new-game\\live.dat"));
}

TEST_F(SaveSlots, AnOlderCopyOfASaveFilePutBackLoadsItsWorld) {
    std::vector<std::string> copies;
    for (int i = 0; i < 3; ++i) {
        FillWorld(2 + i, 10 + i);
        ASSERT_EQ(sim::SaveToSlot(1), 1);
        copies.push_back(ReadHostFile(sim::SaveSlotPath(1)));
    }
    for (int i = 0; i < 3; ++i) {
        FillWorld(1, 0);
        ASSERT_EQ(sim::SaveToSlot(8), 1);  // saves elsewhere tidy the folder
    }
    WriteHostFile(sim::SaveSlotPath(1), copies[0]);  // the player's backup copy
    Load(1);
    EXPECT_EQ(statusMessage, "PROFILE_LOADED");
    EXPECT_EQ(world.persons.size(), 2u);
    EXPECT_EQ(world.honor, 10);
}

TEST_F(SaveSlots, StaleTemporaryFilesBesideACompleteFileGo) {
    FillWorld(3, 5);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    const std::string key = SlotKey(1);
    const std::string whole = ReadHostFile(Checkpoint(key));
    WriteHostFile(Checkpoint(key) + u".tmp", whole.substr(0, 40));              // an interrupted save's
    WriteHostFile(KeyFolder(key) + u"\\live.dat.bak.tmp", whole.substr(0, 9));  // no live.dat.bak beside it
    FillWorld(3, 6);
    ASSERT_EQ(sim::SaveToSlot(2), 1);
    const std::string shown = key + "\\checkpoint.dat.tmp";
    EXPECT_FALSE(HostFileExists(Checkpoint(key) + u".tmp"));
    EXPECT_TRUE(LogHas("PROFILE removed stale " + shown + ": checkpoint.dat beside it is complete"));
    EXPECT_TRUE(HostFileExists(KeyFolder(key) + u"\\live.dat.bak.tmp"));
    EXPECT_EQ(ReadCheckpointFile(Checkpoint(key)).honor, 5);
}

TEST_F(SaveSlots, KeyFoldersOfEarlierVersionsAreKeptWhileTheirListCannotBeRead) {
    FillWorld(2, 1);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    const std::string first = SlotKey(1);
    const WidePath list = SlotListPath(sim::StateFolder());
    WriteHostFile(list, "MIREVALE SLOTS 1\n1 zz\n");
    WriteHostFile(list + u".bak", "MIREVALE SLOTS 1\n1 ");  // cut short
    // A folder an earlier version made (no save note), which no save maps to.
    const std::string unnoted = "00000000000000000000000000000abc";
    WriteHostFile(Checkpoint(unnoted), ReadHostFile(Checkpoint(first)));
    for (int i = 0; i < 4; ++i) {
        FillWorld(2, 2 + i);
        ASSERT_EQ(sim::SaveToSlot(1), 1);
    }
    EXPECT_TRUE(LogHas("PROFILE cleanup kept every key folder without a save note: Save slot list cannot be read"));
    EXPECT_TRUE(HostFileExists(Checkpoint(unnoted)));
    // The noted saves are tidied all the same: slot 1's first save is its
    // fifth newest.
    EXPECT_FALSE(HostFileExists(KeyFolder(first)));
    // With a readable list that does not name it, the old folder goes.
    WriteHostFile(list, "MIREVALE SLOTS 1\n");
    FillWorld(2, 9);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    EXPECT_FALSE(HostFileExists(KeyFolder(unnoted)));
    EXPECT_TRUE(LogHas("PROFILE removed key=" + unnoted +
                       " files=1: no save file maps to it and no slot has it among its last 3 saves"));
}

TEST_F(SaveSlots, ABackupCopyInTheSaveFolderKeepsItsWorldUnderAnyName) {
    FillWorld(5, 10);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    const std::string kept = SlotKey(1);
    const std::string bytes = ReadHostFile(sim::SaveSlotPath(1));
    const WidePath copy = sim::SavesState().userFilesFolder + u"\\GTASAsf1 - Copy.b";
    WriteHostFile(copy, bytes);
    std::vector<std::string> later;
    for (int i = 0; i < 3; ++i) {
        FillWorld(2, 20 + i);
        ASSERT_EQ(sim::SaveToSlot(1), 1);  // each tidies
        later.push_back(SlotKey(1));
    }
    FillWorld(2, 30);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    EXPECT_TRUE(HostFileExists(Checkpoint(kept)));
    EXPECT_FALSE(LogHas("PROFILE removed key=" + kept));
    EXPECT_FALSE(HostFileExists(KeyFolder(later[0])));  // a plain older save goes
    // The copy put back under its slot's name loads the World of its save.
    WriteHostFile(sim::SaveSlotPath(1), bytes);
    Load(1);
    EXPECT_EQ(statusMessage, "PROFILE_LOADED");
    EXPECT_EQ(world.persons.size(), 5u);
    EXPECT_EQ(world.honor, 10);
    // Once the copy is gone too, a later save lets the World go.
    std::filesystem::remove(sim::HostPathOnDisk(copy));
    for (int i = 0; i < 3; ++i) {
        FillWorld(1, i);
        ASSERT_EQ(sim::SaveToSlot(1), 1);
    }
    EXPECT_FALSE(HostFileExists(KeyFolder(kept)));
}

TEST_F(SaveSlots, ASaveFolderThatCannotBeReadKeepsItsWorldsAndTheRestIsTidied) {
    // Another account's save folder, beside the player's, which this account
    // cannot read.
    const std::u16string mine = sim::SavesState().userFilesFolder;
    sim::SavesState().userFilesFolder = u"C:\\Users\\Other\\Documents\\Other Saves";
    FillWorld(3, 60);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    const std::string theirs = SlotKey(1);
    FillWorld(3, 61);
    ASSERT_EQ(sim::SaveToSlot(2), 1);
    const std::string theirsToo = SlotKey(2);
    sim::SavesState().userFilesFolder = mine;
    sim::FilesState().listDenied = {"Other Saves"};
    std::vector<std::string> keys;
    for (int i = 0; i < 5; ++i) {
        FillWorld(2, i);
        ASSERT_EQ(sim::SaveToSlot(1), 1);
        keys.push_back(SlotKey(1));
    }
    EXPECT_TRUE(
        LogHas("PROFILE cleanup kept the worlds of the saves in C:\\Users\\Other\\Documents\\Other Saves "
               "cannot be listed"));
    EXPECT_FALSE(LogHas("PROFILE cleanup failed"));
    EXPECT_TRUE(HostFileExists(Checkpoint(theirs)));
    EXPECT_TRUE(HostFileExists(Checkpoint(theirsToo)));
    // This account's slot keeps its last three saves only.
    EXPECT_FALSE(HostFileExists(KeyFolder(keys[0])));
    EXPECT_FALSE(HostFileExists(KeyFolder(keys[1])));
    for (size_t i = 2; i < 5; ++i) EXPECT_TRUE(HostFileExists(Checkpoint(keys[i])));
}

}  // namespace
