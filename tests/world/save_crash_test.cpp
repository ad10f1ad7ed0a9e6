// The game killed at every step of a game save (and, in a longer run, of
// random sessions of saves, loads, autosaves, new games and save files copied
// over others): after the restart every slot loads the World of its last save
// that completed or of the save being made, never an empty one and never
// another game's or another slot's.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sim_fixture.h"
#include "runtime/status_banner.h"
#include "world/archive.h"
#include "world/autosave_writer.h"
#include "world/profiles.h"
#include "plugin/profile_switch.h"
#include "sim/sim_files.h"
#include "sim/sim_saves.h"

namespace {

constexpr int kSlots = 3;
// Persons in each World besides its honor: with them a checkpoint is two
// chunks of text, so a kill can fall between two writes of one file.
constexpr int kPersons = 800;

enum class Op { Save, Play, Load, NewGame, Copy };
struct Step {
    Op op;
    int slot;      // Save, Load, and the file copied over for Copy
    int from = 0;  // Copy: the slot whose file is copied
};

// What each slot may load after the restart: the World of its last completed
// save, or of the save the game died in. Once the game died after writing a
// slot's file for another play-through than the one the slot held, the old
// World is not that file's: only the interrupted save's World is, or an
// empty World when that World never reached the disk.
struct Expected {
    std::map<int, int32_t> completed;
    std::map<int, int32_t> inFlight;
    std::set<int> emptyAllowed;     // slots whose interrupted save's World never reached the disk
    std::map<int, int> generation;  // saves made into each slot so far
    uint32_t gameSaves = 0;         // the game's save counter, which makes each save file differ
    // The play-through whose save each slot's file holds, the one being
    // played, and how many have been started: each process start and each
    // new game starts one, a load goes on with the loaded slot's.
    std::map<int, int> gameOf;
    int playing = 0;
    int games = 0;
};

struct Outcomes {
    uint32_t kills = 0;
    uint32_t loadsOfTheCompletedSave = 0;
    uint32_t loadsOfTheInterruptedSave = 0;
    uint32_t loadsRecovered = 0;    // from a backup, a complete temporary file or the pending World
    uint32_t loadsFromPending = 0;  // of those, the World written as the save began
    uint32_t loadsOfCopies = 0;     // the World of the save a copied file is a copy of
};

size_t LinesStarting(const std::string& start, const std::string& with) {
    size_t count = 0;
    for (const std::string& line : sim::MainLogTexts()) {
        count += line.rfind(start, 0) == 0 && line.find(with) != std::string::npos;
    }
    return count;
}

class SaveCrash : public SimTest {
protected:
    // A World told apart by its honor; its size gives two chunks of text.
    static void FillWorld(int32_t honor) {
        World w = ConstructWorld();
        for (int i = 0; i < kPersons + honor; ++i) AddPersonRecord(w, static_cast<uint8_t>(i & 1));
        w.honor = honor;
        MoveAssignWorld(world, w);
        worldDirty = 1;
    }
    static int32_t HonorFor(int slot, int generation) { return slot * 20 + generation; }
    // The bytes of a slot's save file ("" when there is none).
    static std::string SlotFileBytes(int slot) {
        std::ifstream in(sim::HostPathOnDisk(sim::SaveSlotPath(slot)), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Whether a step since the `from`th put a whole World file in place: the
    // pending file or a checkpoint.
    static bool WorldFileLandedSince(size_t from) {
        const std::vector<std::string>& log = sim::FilesState().stepLog;
        for (size_t i = from; i < log.size(); ++i) {
            const std::string& step = log[i];
            if (step.rfind("replace ", 0) != 0) continue;
            for (const std::string target : {"-> pending.dat", "-> checkpoint.dat"}) {
                if (step.size() >= target.size() &&
                    step.compare(step.size() - target.size(), target.size(), target) == 0)
                    return true;
            }
        }
        return false;
    }

    void StartGame() {
        const uint32_t saves = sim::SavesState().savesWritten;
        sim::StartProcess(root_);
        sim::SavesState().savesWritten = saves;
        sim::GameState().gameMs = 1000 + saves;
        sim::StartStockPlugin();
        sim::RunFrames(1);
    }

    // Plays `steps` with the game killed before its `crashAt`th file step
    // (0: never); false when the kill did not come.
    bool Play(const std::vector<Step>& steps, uint32_t crashAt, Expected& expected) {
        std::map<int, int>& generation = expected.generation;
        sim::FilesState().steps = 0;
        sim::FilesState().crashAtStep = crashAt;
        for (const Step& step : steps) {
            if (step.op == Op::Save) {
                const int32_t honor = HonorFor(step.slot, ++generation[step.slot]);
                FillWorld(honor);
                expected.inFlight[step.slot] = honor;
                const std::string fileBefore = SlotFileBytes(step.slot);
                const size_t stepsBefore = sim::FilesState().stepLog.size();
                sim::SaveToSlot(step.slot);
                if (sim::FilesState().crashed) {
                    if (SlotFileBytes(step.slot) == fileBefore) {
                        // Killed before the game wrote its file: the slot
                        // still holds its earlier save, and only its World.
                        expected.inFlight.erase(step.slot);
                    } else if (expected.gameOf.at(step.slot) != expected.playing) {
                        // The file is this play-through's now: the World of
                        // the other one it replaced is not its own.
                        expected.completed.erase(step.slot);
                        if (!WorldFileLandedSince(stepsBefore)) expected.emptyAllowed.insert(step.slot);
                    }
                    return true;
                }
                expected.completed[step.slot] = honor;
                expected.inFlight.erase(step.slot);
                expected.gameOf[step.slot] = expected.playing;
            } else if (step.op == Op::NewGame) {
                // Another play-through starts; its saves replace the slots' games.
                sim::CallRestartSite();
                sim::RunFrames(1);
                expected.playing = ++expected.games;
            } else if (step.op == Op::Copy) {
                // The player copies a save file over another, as Explorer
                // does: bytes and time of the file.
                const auto from = sim::HostPathOnDisk(sim::SaveSlotPath(step.from));
                const auto to = sim::HostPathOnDisk(sim::SaveSlotPath(step.slot));
                std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
                std::filesystem::last_write_time(to, std::filesystem::last_write_time(from));
                expected.completed[step.slot] = expected.completed.at(step.from);
                expected.gameOf[step.slot] = expected.gameOf.at(step.from);
                expected.inFlight.erase(step.slot);
            } else if (step.op == Op::Play) {
                // Play changes the World; the autosave writes it on its thread.
                world.persons[0].meetings += 1;
                worldDirty = 1;
                StartAutosave();
                WaitForAutosaveWrite(kAutosaveWaitMs);
                sim::RunFrames(1);
            } else {
                sim::LoadFromSlot(step.slot);
                sim::RunFrames(1);
                expected.playing = expected.gameOf.at(step.slot);
            }
            if (sim::FilesState().crashed) return true;
        }
        return false;
    }

    // Restarts the game and loads every slot.
    void CheckEverySlot(const Expected& expected, Outcomes& outcomes) {
        StartGame();
        for (int slot = 1; slot <= kSlots; ++slot) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            const size_t pendingBefore = LinesStarting("PROFILE SAVE_RECOVERED key=", " from=pending");
            const size_t copiesBefore = LinesStarting("PROFILE copy key=", " from=");
            ASSERT_EQ(sim::LoadFromSlot(slot), 1);
            ApplyPendingProfile();
            ASSERT_EQ(worldActive, 1) << statusMessage;
            if (world.persons.empty()) {
                EXPECT_EQ(expected.emptyAllowed.count(slot), 1u) << "an empty World while a World of that save exists";
                continue;
            }
            auto done = expected.completed.find(slot);
            auto flying = expected.inFlight.find(slot);
            const bool ofCompleted = done != expected.completed.end() && world.honor == done->second;
            const bool ofInterrupted = flying != expected.inFlight.end() && world.honor == flying->second;
            EXPECT_TRUE(ofCompleted || ofInterrupted)
                << world.honor << " after "
                << (done != expected.completed.end() ? std::to_string(done->second) : std::string("another game's"))
                << (flying != expected.inFlight.end() ? " or " + std::to_string(flying->second) : std::string());
            EXPECT_EQ(world.persons.size(), static_cast<size_t>(kPersons + world.honor));
            if (ofInterrupted) {
                ++outcomes.loadsOfTheInterruptedSave;
            } else {
                ++outcomes.loadsOfTheCompletedSave;
            }
            if (statusMessage == "SAVE_RECOVERED") ++outcomes.loadsRecovered;
            if (LinesStarting("PROFILE SAVE_RECOVERED key=", " from=pending") > pendingBefore)
                ++outcomes.loadsFromPending;
            if (LinesStarting("PROFILE copy key=", " from=") > copiesBefore) ++outcomes.loadsOfCopies;
        }
    }

    // A disk whose three slots each have a completed save, and then what
    // `before` made, in its own folder; the game ended.
    Expected Prepare(const std::filesystem::path& folder, const std::vector<Step>& before) {
        const std::filesystem::path base = root_;
        root_ = folder;
        Expected expected;
        StartGame();
        for (int slot = 1; slot <= kSlots; ++slot) {
            FillWorld(HonorFor(slot, 1));
            EXPECT_EQ(sim::SaveToSlot(slot), 1);
            expected.completed[slot] = HonorFor(slot, 1);
            expected.generation[slot] = 1;
            expected.gameOf[slot] = expected.playing;
        }
        EXPECT_FALSE(Play(before, 0, expected));
        expected.gameSaves = sim::SavesState().savesWritten;
        sim::EndProcess();
        root_ = base;
        return expected;
    }

    // One kill: the prepared disk copied, the game started on it, `steps`
    // killed at `crashAt`, the check.
    bool KillAt(const std::filesystem::path& prepared, Expected expected, const std::vector<Step>& steps,
                uint32_t crashAt, uint32_t run, Outcomes& outcomes) {
        const std::filesystem::path base = root_;
        root_ = base / ("run" + std::to_string(run));
        std::filesystem::copy(prepared, root_, std::filesystem::copy_options::recursive);
        sim::SavesState().savesWritten = expected.gameSaves;
        StartGame();
        expected.playing = ++expected.games;  // a new game until a slot is loaded
        const bool killed = Play(steps, crashAt, expected);
        if (killed) {
            ++outcomes.kills;
            CheckEverySlot(expected, outcomes);
        }
        sim::EndProcess();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        root_ = base;
        return killed;
    }

    void Report(const char* name, const Outcomes& o) {
        std::cout << name << ": kills=" << o.kills << " loads of the last completed save=" << o.loadsOfTheCompletedSave
                  << " loads of the save being made=" << o.loadsOfTheInterruptedSave
                  << " recovered (backup, temporary file or pending World)=" << o.loadsRecovered
                  << " of those the World written as the save began=" << o.loadsFromPending
                  << " loads of a copied file=" << o.loadsOfCopies << "\n";
    }
};

TEST_F(SaveCrash, KilledAtEveryStepOfAGameSaveEverySlotLoadsItsLastCompletedSaveOrTheNewOne) {
    // Slot 1 has three saves, so the next one also removes the oldest's
    // folder; an autosave wrote the live file. The game then saves into slot
    // 1 and loads slot 3 (whose list entry the load moves to the front).
    const std::filesystem::path prepared = root_ / "prepared";
    const Expected start = Prepare(prepared, {{Op::Save, 1}, {Op::Save, 1}, {Op::Play, 0}});
    ASSERT_FALSE(HasFailure());
    // Then a new game is saved into slot 2, which held the first game, and
    // slot 3's file is copied over slot 1's, loaded and played.
    const std::vector<Step> steps = {{Op::Save, 1},    {Op::Load, 3}, {Op::NewGame, 0}, {Op::Save, 2},
                                     {Op::Copy, 1, 3}, {Op::Load, 1}, {Op::Play, 0}};
    Outcomes outcomes;
    uint32_t crashAt = 1;
    while (KillAt(prepared, start, steps, crashAt, crashAt, outcomes)) {
        if (HasFatalFailure()) return;
        ++crashAt;
    }
    EXPECT_GT(outcomes.kills, 40u);            // every file step of the session, each a kill
    EXPECT_GT(outcomes.loadsFromPending, 0u);  // kills between the slot file and its checkpoint
    EXPECT_GT(outcomes.loadsOfCopies, 0u);     // kills after the copy
    Report("every step", outcomes);
}

// A longer run of random sessions killed at random steps: MIREVALE_CRASH_KILLS
// sets how many (none in the test command).
TEST_F(SaveCrash, RandomSessionsKilledAtRandomSteps) {
    const char* wanted = std::getenv("MIREVALE_CRASH_KILLS");
    const uint32_t kills = wanted != nullptr ? static_cast<uint32_t>(std::strtoul(wanted, nullptr, 10)) : 0;
    if (kills == 0) GTEST_SKIP() << "MIREVALE_CRASH_KILLS not set";
    std::mt19937 random(20261217);
    const std::filesystem::path prepared = root_ / "prepared";
    const Expected start = Prepare(prepared, {});
    ASSERT_FALSE(HasFailure());
    Outcomes outcomes;
    uint32_t run = 0;
    while (outcomes.kills < kills) {
        std::vector<Step> steps;
        const int count = 3 + static_cast<int>(random() % 8);
        for (int i = 0; i < count; ++i) {
            const uint32_t pick = random() % 8;
            const int slot = 1 + static_cast<int>(random() % kSlots);
            const int other = 1 + (slot % kSlots);
            steps.push_back(pick < 4   ? Step{Op::Save, slot}
                            : pick < 5 ? Step{Op::Play, 0}
                            : pick < 6 ? Step{Op::Load, slot}
                            : pick < 7 ? Step{Op::NewGame, 0}
                                       : Step{Op::Copy, slot, other});
        }
        KillAt(prepared, start, steps, 1 + random() % 200, ++run, outcomes);
        if (HasFatalFailure()) return;
    }
    Report("random", outcomes);
}

}  // namespace
