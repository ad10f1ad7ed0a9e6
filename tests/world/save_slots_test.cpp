// A game save never comes back as an empty World: a save whose checkpoint
// never landed loads its slot's last one, and the state folder keeps only
// what a slot may still load.
#include <filesystem>
#include <string>
#include <vector>

#include "plugin/profile_switch.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/text_encoding.h"
#include "sim/sim_files.h"
#include "sim/sim_saves.h"
#include "bound_world_fixture.h"
#include "world/archive.h"
#include "world/archive_files.h"
#include "world/profiles.h"
#include "world/save_slots.h"
#include "world_builders.h"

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

TEST_F(SaveSlots, ASaveWhoseCheckpointNeverLandedLoadsTheSlotsLastSavedWorld) {
    struct Case {
        const char* name;
        uint32_t crashAtStep;  // the game dies before this step of the second save (0: no crash)
        bool diskRefuses;      // the disk refuses the second checkpoint; the game is closed
        const char* why;       // what the save's own key had
    };
    // The second save's checkpoint steps: open, write, flush and close
    // checkpoint.dat.tmp, then its move (its key is new: no backup).
    const Case cases[] = {
        {"killed before its checkpoint was opened", 1, false, "no checkpoint was written for it"},
        {"killed with an empty temporary file", 2, false,
         "checkpoint.dat: missing; checkpoint.dat.bak: missing; checkpoint.dat.tmp: Unsupported or corrupt archive"},
        {"the disk was full, then the game was closed", 0, true,
         "checkpoint.dat: missing; checkpoint.dat.bak: missing; checkpoint.dat.tmp: Unsupported or corrupt archive"},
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
        sim::FilesState().steps = 0;
        sim::FilesState().crashAtStep = c.crashAtStep;
        if (c.diskRefuses) sim::FilesState().diskFull = true;
        ASSERT_EQ(sim::SaveToSlot(2), 1);  // the game's own save stands
        const std::string second = SlotKey(2);
        ASSERT_NE(first, second);

        Restart();
        Load(2);
        EXPECT_EQ(worldActive, 1);
        EXPECT_EQ(world.persons.size(), 5u);  // the first save's World, not an empty one
        EXPECT_EQ(world.honor, 7);
        EXPECT_EQ(statusMessage, "SAVE_RECOVERED");
        EXPECT_EQ(activeProfileKey, second);  // bound under the slot's own key
        EXPECT_TRUE(LogHas("PROFILE SAVE_RECOVERED key=" + second + " from=" + first +
                           ": this save has no readable checkpoint (" + c.why +
                           "), so the slot's last saved World is loaded"));
        EXPECT_TRUE(LogHas("PROFILE active key=" + second + " records=5"));
        // The next save of the slot lands as usual.
        world.honor = 8;
        ASSERT_EQ(sim::SaveToSlot(2), 1);
        EXPECT_EQ(ReadCheckpointFile(Checkpoint(SlotKey(2))).honor, 8);
        root_ = root_.parent_path();
    }
}

TEST_F(SaveSlots, EarlierSavesAreTriedNewestFirstAndOnlyTheSlotsOwn) {
    FillWorld(3, 1);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    const std::string oldest = SlotKey(1);
    FillWorld(4, 2);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    const std::string newer = SlotKey(1);
    FillWorld(6, 60);
    ASSERT_EQ(sim::SaveToSlot(3), 1);  // another slot's newer save
    // The newer checkpoint of slot 1 is cut; its backup never existed.
    const std::string text = ReadHostFile(Checkpoint(newer));
    WriteHostFile(Checkpoint(newer), text.substr(0, text.size() - 1));
    FillWorld(8, 3);
    sim::FilesState().steps = 0;
    sim::FilesState().crashAtStep = 1;
    ASSERT_EQ(sim::SaveToSlot(1), 1);

    Restart();
    Load(1);
    EXPECT_EQ(world.persons.size(), 3u);  // slot 1's oldest, never slot 3's
    EXPECT_EQ(world.honor, 1);
    EXPECT_EQ(statusMessage, "SAVE_RECOVERED");
    EXPECT_TRUE(LogHas("PROFILE SAVE_RECOVERED key=" + SlotKey(1) + " from=" + oldest +
                       ": this save has no readable checkpoint (no checkpoint was written for it), so the slot's "
                       "last saved World is loaded"));
}

TEST_F(SaveSlots, WithoutAnEarlierReadableCheckpointThePartsOutcomesStay) {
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
        EXPECT_TRUE(LogHas("PROFILE removed key=" + keys[static_cast<size_t>(i)] +
                           " files=2: no save file maps to it and no slot has it among its last 3 saves"));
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

TEST_F(SaveSlots, NothingIsRemovedWhileTheSlotListCannotBeRead) {
    FillWorld(2, 1);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    const std::string first = SlotKey(1);
    FillWorld(2, 2);
    ASSERT_EQ(sim::SaveToSlot(1), 1);
    const WidePath list = SlotListPath(sim::StateFolder());
    WriteHostFile(list, "MIREVALE SLOTS 1\n1 zz\n");
    WriteHostFile(list + u".bak", "MIREVALE SLOTS 1\n1 ");  // cut short
    const std::string orphan = "00000000000000000000000000000abc";
    WriteHostFile(Checkpoint(orphan), ReadHostFile(Checkpoint(first)));
    // A save of another slot: its list is written anew, nothing removed this time.
    FillWorld(2, 3);
    ASSERT_EQ(sim::SaveToSlot(3), 1);
    EXPECT_TRUE(LogHas("PROFILE slot list failed: Save slot list cannot be read; it is written anew"));
    EXPECT_TRUE(LogHas("PROFILE cleanup skipped: the slot list was written anew; earlier saves are kept this time"));
    EXPECT_TRUE(HostFileExists(Checkpoint(orphan)));
    EXPECT_TRUE(HostFileExists(Checkpoint(first)));
    // A list the system cannot read at all when it tidies: nothing goes.
    WriteHostFile(list, "MIREVALE SLOTS 1\n1 zz\n");
    WriteHostFile(list + u".bak", "garbage\n");
    EXPECT_TRUE(SaveArchive());
    RemoveUnusedSaves(sim::StateFolder(), {});
    EXPECT_TRUE(LogHas("PROFILE cleanup skipped: Save slot list cannot be read"));
    EXPECT_TRUE(HostFileExists(Checkpoint(orphan)));
}

}  // namespace
