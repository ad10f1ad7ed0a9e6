// The 15-second autosave through the running tick: the World is copied in
// the frame the autosave comes due and a writer thread writes the copy to the
// live file with the same steps, messages and crash safety as every archive
// file; a save due while a write runs is merged into the next one, and the
// game's save, load and restart wait for the write in flight.
#include <array>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bound_world_fixture.h"
#include "live_file_faults.h"
#include "world_builders.h"
#include "runtime/ped_refs.h"
#include "runtime/settings.h"
#include "world/archive.h"
#include "world/archive_files.h"
#include "world/autosave_writer.h"
#include "world/connections.h"
#include "world/encounters.h"
#include "world/mailbox.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "society/street_life.h"
#include "plugin/frame_schedule.h"
#include "sim/sim_files.h"
#include "sim/sim_input.h"
#include "sim/sim_saves.h"

namespace {

// A World told apart by its honor.
World WorldWithHonor(int32_t honor) {
    World w = world_builders::SampleWorld();
    w.honor = honor;
    return w;
}

std::string Archive(const World& w, ArchiveLineEnd lineEnd) {
    std::string text;
    WriteArchive(w, text, lineEnd);
    return text;
}

class Autosave : public BoundWorldTest {
protected:
    void SetUp() override {
        BoundWorldTest::SetUp();
        live_ = livePath;
        ASSERT_FALSE(live_.empty());
    }
    void TearDown() override {
        sim::ReleaseHeldStep();
        FinishAutosave();
        BoundWorldTest::TearDown();
    }
    std::optional<int32_t> HonorIn(const WidePath& path) {
        try {
            return ReadCheckpointFile(path).honor;
        } catch (const std::runtime_error&) {
            return std::nullopt;
        }
    }
    // A World with this honor, changed and due for its autosave in the next frame.
    void DueWorld(int32_t honor) {
        world = WorldWithHonor(honor);
        worldDirty = 1;
        frameSchedule.nextWorldFlushTick = sim::OsState().tick;
    }
    // The next counted file step waits until ReleaseHeldStep.
    void HoldNextStep(uint32_t later = 1) { sim::FilesState().holdAtStep = sim::FilesState().steps + later; }
    // The two files the profile holds now.
    void StartFrom(int32_t liveHonor, int32_t backupHonor) {
        WriteHostFile(live_, Archive(WorldWithHonor(liveHonor), ArchiveLineEnd::CrLf));
        WriteHostFile(live_ + u".bak", Archive(WorldWithHonor(backupHonor), ArchiveLineEnd::CrLf));
    }
    // Steps on live files taken by this (the game's) thread.
    static size_t LiveStepsOnThisThread() {
        size_t count = 0;
        for (const auto& [what, thread] : sim::FilesState().stepThreads) {
            count += thread == std::this_thread::get_id() && what.find("live.dat") != std::string::npos;
        }
        return count;
    }
    size_t Replacements() {
        size_t count = 0;
        for (const std::string& step : sim::FilesState().stepLog) count += step == "replace live.dat.tmp -> live.dat";
        return count;
    }
    WidePath live_;
};

TEST_F(Autosave, WritesTheWorldAsItWasInItsFrameOffTheGameThread) {
    StartFrom(20, 10);
    DueWorld(30);
    sim::AdvanceTicks(7000);
    frameSchedule.nextWorldFlushTick = sim::OsState().tick;
    HoldNextStep();
    sim::RunFrames(1);
    // The writer stands before its first step while the game's frame is over.
    ASSERT_TRUE(sim::WaitForHeldStep());
    EXPECT_EQ(worldDirty, 1);  // dirty until the copy is on disk
    EXPECT_EQ(HonorIn(live_), 20);
    World copied = world;
    copied.honor = 30;
    // What the game changes after the copy waits for the next autosave.
    world.honor = 31;
    worldDirty = 1;
    sim::ReleaseHeldStep();
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(copied.savedAt, sim::FilesState().unixTimeBase + sim::OsState().tick / 1000);
    EXPECT_EQ(ReadHostFile(live_), Archive(copied, ArchiveLineEnd::CrLf));
    EXPECT_EQ(HonorIn(live_ + u".bak"), 20);
    EXPECT_FALSE(HostFileExists(live_ + u".tmp"));
    EXPECT_EQ(worldDirty, 1);
}

// The copy takes only the connections made since the last one; a World put
// in place of the live one, by a load or otherwise, is copied whole.
TEST_F(Autosave, NewConnectionsAndAWorldPutInPlaceReachTheFile) {
    auto connectionsIn = [this]() {
        std::vector<std::array<uint32_t, 3>> out;
        for (const Connection& c : ReadCheckpointFile(live_).connections) out.push_back({c.a, c.b, c.kind});
        return out;
    };
    auto autosave = [] {
        worldDirty = 1;
        frameSchedule.nextWorldFlushTick = sim::OsState().tick;
        sim::RunFrames(1);
        ASSERT_TRUE(FinishAutosave());
    };
    DueWorld(30);  // connections 1-2 6, 1-6 5, 2-3 0, 3-5 2
    sim::RunFrames(1);
    ASSERT_TRUE(FinishAutosave());
    ASSERT_TRUE(AddConnection(world, 4, 6, CONN_RIVAL));
    autosave();
    using Row = std::array<uint32_t, 3>;
    EXPECT_EQ(connectionsIn(), (std::vector<Row>{{1, 2, 6}, {1, 6, 5}, {2, 3, 0}, {3, 5, 2}, {4, 6, 2}}));
    // Another World moved in: the same first connection, then others.
    World other = world_builders::SampleWorld();
    other.connections = {{1, 2, 6}, {2, 4, 0}, {3, 4, 0}, {4, 5, 0}, {5, 6, 0}, {1, 3, 0}};
    world = std::move(other);
    autosave();
    EXPECT_EQ(connectionsIn(), (std::vector<Row>{{1, 2, 6}, {2, 4, 0}, {3, 4, 0}, {4, 5, 0}, {5, 6, 0}, {1, 3, 0}}));
    // A World loaded in its place, whose sixth connection is the last one
    // copied: its second one differs all the same.
    World loaded = world_builders::SampleWorld();
    loaded.connections = {{1, 2, 6}, {2, 4, 0}, {3, 4, 0}, {4, 5, 0}, {5, 6, 0}, {1, 3, 0}, {2, 6, 0}};
    loaded.connections[1] = Connection{2, 5, 0};
    MoveAssignWorld(world, loaded);
    autosave();
    EXPECT_EQ(connectionsIn(),
              (std::vector<Row>{{1, 2, 6}, {2, 5, 0}, {3, 4, 0}, {4, 5, 0}, {5, 6, 0}, {1, 3, 0}, {2, 6, 0}}));
}

// The persons are copied in runs, some by the game's thread and some by the
// writer: a World of many records reaches the file whole and exact, whether
// its records overwrite the last copy's, add to them or are fewer.
TEST_F(Autosave, AWorldOfManyRecordsReachesTheFileWholeAndExact) {
    struct Marks {
        uint32_t meetings;
        float x;
    };
    struct Case {
        const char* name;
        uint32_t persons;
        uint32_t encounters;        // of every record: none is the last copy's
        Marks first, middle, last;  // records 1, persons / 2 + 1 and persons
    };
    const Case cases[] = {
        {"into an empty copy", 3000, 1, {101, 1500.5f}, {202, -250.25f}, {303, 17.75f}},
        {"over the last copy", 3000, 2, {404, -1024.5f}, {505, 2048.25f}, {606, -3.125f}},
        {"one record more", 3001, 3, {707, 640.5f}, {808, -960.75f}, {909, 1.5f}},
        {"fewer records", 2600, 4, {111, -77.25f}, {222, 333.5f}, {444, 2999.75f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = ConstructWorld();
        w.clock = 50000;
        for (uint32_t i = 0; i < c.persons; ++i) {
            AddPersonRecord(w, static_cast<uint8_t>(i & 1)).encounters = c.encounters;
        }
        const size_t marked[] = {0, c.persons / 2, c.persons - 1};
        const Marks* marks[] = {&c.first, &c.middle, &c.last};
        for (int i = 0; i < 3; ++i) {
            w.persons[marked[i]].meetings = marks[i]->meetings;
            w.persons[marked[i]].position = {marks[i]->x, -marks[i]->x, 12.5f};
        }
        world = std::move(w);
        worldDirty = 1;
        frameSchedule.nextWorldFlushTick = sim::OsState().tick;
        sim::RunFrames(1);
        ASSERT_TRUE(FinishAutosave());
        const World written = ReadCheckpointFile(live_);
        ASSERT_EQ(written.persons.size(), c.persons);
        for (int i = 0; i < 3; ++i) {
            const PersonRecord& p = written.persons[marked[i]];
            EXPECT_EQ(p.id, marked[i] + 1);
            EXPECT_EQ(p.meetings, marks[i]->meetings);
            EXPECT_EQ(p.position, (Vec3f{marks[i]->x, -marks[i]->x, 12.5f}));
        }
        size_t stale = 0;
        for (const PersonRecord& p : written.persons) stale += p.encounters != c.encounters;
        EXPECT_EQ(stale, 0u);
    }
}

TEST_F(Autosave, AFailedStepIsLoggedOncePerRunKeepsTheOldFilesAndTheWorldDirty) {
    for (const LiveFileFault& c : kLiveFileFaults) {
        SCOPED_TRACE(c.message);
        StartFrom(20, 10);
        const size_t before = LogCount(c.message);
        sim::FilesState().failingSteps = {c.step};
        for (int attempt = 0; attempt < 2; ++attempt) {
            DueWorld(30);
            sim::RunFrames(1);  // copied and handed to the writer
            EXPECT_EQ(worldDirty, 1);
            ASSERT_TRUE(WaitForAutosaveWrite(kAutosaveWaitMs));
            sim::RunFrames(1);  // the outcome is collected in a later frame
            EXPECT_EQ(worldDirty, 1);
        }
        EXPECT_EQ(LogCount(c.message), before + 1);  // the same run of failures: logged once
        EXPECT_EQ(HonorIn(live_), 20);
        EXPECT_EQ(HonorIn(live_ + u".bak"), c.backupIsOldLive ? 20 : 10);
        // One success ends the run, so the next case's failure is logged again.
        sim::FilesState().failingSteps.clear();
        DueWorld(30);
        sim::RunFrames(1);
        ASSERT_TRUE(FinishAutosave());
        EXPECT_EQ(HonorIn(live_), 30);
        EXPECT_EQ(worldDirty, 0);  // nothing changed since the copy: the file holds the World
    }
}

TEST_F(Autosave, AWorldUnchangedSinceItsCopyIsCleanAndNotWrittenAgain) {
    StartFrom(20, 10);
    // The persons' own lives and sightings would change the World as it idles.
    freeRoamSettings.personalStories = 0;
    DueWorld(30);
    sim::RunFrames(1);
    ASSERT_TRUE(WaitForAutosaveWrite(kAutosaveWaitMs));
    // The first frames give the World's journal persons their routines, after
    // the copy: the World stays dirty and the next autosave writes them.
    sim::RunFrames(1000);
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(Replacements(), 2u);
    EXPECT_EQ(worldDirty, 0);  // collected: nothing changed since the second copy
    EXPECT_EQ(HonorIn(live_), 30);
    sim::RunFrames(2000);  // 32 s: two autosave periods of an idle World
    EXPECT_FALSE(AutosaveWriteInFlight());
    EXPECT_EQ(Replacements(), 2u);
    // A change made while a write runs keeps the World dirty for the next one.
    DueWorld(40);
    HoldNextStep();
    sim::RunFrames(1);
    ASSERT_TRUE(sim::WaitForHeldStep());
    world.honor = 41;
    worldDirty = 1;
    sim::ReleaseHeldStep();
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(HonorIn(live_), 40);
    EXPECT_EQ(worldDirty, 1);
    frameSchedule.nextWorldFlushTick = sim::OsState().tick;
    sim::RunFrames(1);
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(HonorIn(live_), 41);
    EXPECT_EQ(worldDirty, 0);
    EXPECT_EQ(Replacements(), 4u);
}

TEST_F(Autosave, TheHonorCodeIsWrittenOffTheGameThread) {
    StartFrom(20, 10);
    const auto press = [](char key) {
        sim::SetKeyDown(key, true);
        sim::RunFrames(1);
        sim::SetKeyDown(key, false);
        sim::RunFrames(1);
    };
    for (char key : std::string("QUILLBATONWIS")) press(key);
    ASSERT_FALSE(AutosaveWriteInFlight());
    HoldNextStep();
    press('P');
    // The frames are over while the writer stands before its first step.
    ASSERT_TRUE(sim::WaitForHeldStep());
    EXPECT_EQ(world.honor, 100);
    EXPECT_EQ(HonorIn(live_), 20);
    sim::ReleaseHeldStep();
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(HonorIn(live_), 100);
    EXPECT_EQ(HonorIn(live_ + u".bak"), 20);
}

TEST_F(Autosave, ACrashAtAnyStepOfTheWriterLeavesTheOldOrTheNewWorld) {
    for (uint32_t step = 1; step <= 6; ++step) {
        SCOPED_TRACE("crash before step " + std::to_string(step));
        StartFrom(20, 10);
        sim::FilesState().steps = 0;
        sim::FilesState().crashAtStep = step;
        DueWorld(30);
        sim::RunFrames(1);
        ASSERT_TRUE(WaitForAutosaveWrite(kAutosaveWaitMs));
        EXPECT_TRUE(sim::FilesState().crashed);
        std::optional<int32_t> seen = HonorIn(live_);
        if (!seen) seen = HonorIn(live_ + u".bak");
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(*seen, 20);  // the move is the last step: before it the old file stands
        sim::FilesState() = sim::Files{};
        sim::RunFrames(1);
    }
}

TEST_F(Autosave, ASaveDueWhileAWriteRunsIsMergedIntoTheNextInOrder) {
    StartFrom(20, 10);
    DueWorld(30);
    HoldNextStep(2);  // the writer stops before its first write
    sim::RunFrames(1);
    ASSERT_TRUE(sim::WaitForHeldStep());
    // Two more autosaves come due while the first is held: one write follows.
    for (int32_t honor : {31, 32}) {
        world.honor = honor;
        worldDirty = 1;
        frameSchedule.nextWorldFlushTick = sim::OsState().tick;
        sim::RunFrames(1);
        EXPECT_TRUE(AutosaveWriteInFlight());  // still the first write: nothing new starts
    }
    EXPECT_EQ(HonorIn(live_), 20);
    sim::ReleaseHeldStep();
    ASSERT_TRUE(WaitForAutosaveWrite(kAutosaveWaitMs));
    EXPECT_EQ(HonorIn(live_), 30);
    sim::RunFrames(1);  // collects the first write and copies the World for the merged one
    EXPECT_EQ(worldDirty, 1);
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(HonorIn(live_), 32);
    EXPECT_EQ(HonorIn(live_ + u".bak"), 30);
    EXPECT_EQ(Replacements(), 2u);
}

TEST_F(Autosave, RestartLoadAndTheSaveKeyWaitForTheWriteInFlight) {
    struct Case {
        const char* name;
        void (*save)();
    };
    const Case cases[] = {
        {"restart", [] { sim::CallRestartSite(); }},
        {"load", [] { sim::LoadFromSlot(3); }},
        {"save archive", [] { EXPECT_TRUE(SaveArchive()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::StartProcess(root_ / c.name);
        sim::StartStockPlugin();
        sim::RunFrames(1);
        ASSERT_EQ(worldActive, 1);
        live_ = livePath;
        StartFrom(20, 10);
        DueWorld(40);
        HoldNextStep(2);
        sim::RunFrames(1);
        ASSERT_TRUE(sim::WaitForHeldStep());
        world.honor = 41;
        worldDirty = 1;
        // Let the writer go a little later, while the game's thread waits.
        std::thread release([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            sim::ReleaseHeldStep();
        });
        c.save();
        release.join();
        EXPECT_FALSE(AutosaveWriteInFlight());
        EXPECT_EQ(HonorIn(live_), 41);  // the later save lands last
        EXPECT_EQ(HonorIn(live_ + u".bak"), 40);
        EXPECT_EQ(Replacements(), 2u);
        // The waiting save too is written by the writer.
        EXPECT_EQ(LiveStepsOnThisThread(), 0u);
    }
}

// Saves asked for in play (a street action, a service, a story start...)
// cost their frame no copy: the next frame copies the World once for all of
// them, and an ask made while a write runs is written after it.
TEST_F(Autosave, SavesAskedInPlayAreCopiedByTheNextFrameAndWrittenInOrder) {
    StartFrom(20, 10);
    frameSchedule.nextWorldFlushTick = sim::OsState().tick + 600000;  // no autosave comes due
    sim::RunFrames(1);                                                // play, past the frame that bound the World
    world.honor = 30;
    SaveArchiveSoon();
    SaveArchiveSoon();
    EXPECT_FALSE(AutosaveWriteInFlight());
    EXPECT_EQ(worldDirty, 1);
    HoldNextStep();
    sim::RunFrames(1);
    ASSERT_TRUE(sim::WaitForHeldStep());
    EXPECT_FALSE(SaveArchiveAsked());
    world.honor = 31;
    SaveArchiveSoon();
    sim::RunFrames(1);
    EXPECT_TRUE(SaveArchiveAsked());  // kept while the first write runs
    world.honor = 32;
    SaveArchiveSoon();
    EXPECT_EQ(HonorIn(live_), 20);
    sim::ReleaseHeldStep();
    ASSERT_TRUE(WaitForAutosaveWrite(kAutosaveWaitMs));
    EXPECT_EQ(HonorIn(live_), 30);
    sim::RunFrames(1);  // collects the first write and copies the World for the asks since
    EXPECT_FALSE(SaveArchiveAsked());
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(HonorIn(live_), 32);
    EXPECT_EQ(HonorIn(live_ + u".bak"), 30);
    EXPECT_EQ(Replacements(), 2u);
    EXPECT_EQ(LiveStepsOnThisThread(), 0u);
    EXPECT_EQ(worldDirty, 0);
}

// The autosave that comes due in a frame whose start copied the World for an
// ask waits for the next frame, even when the first write is done by then.
TEST_F(Autosave, AFrameCopiesTheWorldOnce) {
    StartFrom(20, 10);
    ServiceAutosave();  // a frame of play after the one that bound the World
    world.honor = 30;
    SaveArchiveSoon();
    ServiceAutosave();  // a frame's start: the asked save is copied
    ASSERT_TRUE(AutosaveWriteInFlight());
    ASSERT_TRUE(WaitForAutosaveWrite(kAutosaveWaitMs));
    world.honor = 31;
    worldDirty = 1;
    StartAutosave();  // the 15-second autosave in the same frame
    EXPECT_FALSE(AutosaveWriteInFlight());
    EXPECT_EQ(HonorIn(live_), 30);
    ServiceAutosave();  // the next frame's start
    EXPECT_TRUE(AutosaveWriteInFlight());
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(HonorIn(live_), 31);
    EXPECT_EQ(Replacements(), 2u);
}

// The copy is kept from one write to the next: a copy takes the records
// changed since the last one (also those changed while a write ran) and the
// records added, and a World put in place of the copied one is copied whole.
TEST_F(Autosave, ACopyTakesTheRecordsChangedSinceTheLastAndAWorldPutInPlaceWhole) {
    frameSchedule.nextWorldFlushTick = sim::OsState().tick + 600000;  // only asked saves
    World w = ConstructWorld();
    for (uint32_t i = 0; i < 3000; ++i) AddPersonRecord(w, static_cast<uint8_t>(i & 1));
    MoveAssignWorld(world, w);
    PrepareAutosaveCopy();  // as a load does
    const AutosaveCopyFigures loaded = AutosaveCopies();
    EXPECT_EQ(loaded.lastRecords, 3000u);
    sim::RunFrames(1);  // play, past the load's frame
    world.persons[4].encounters = 9;
    world.persons[2999].meetings = 3;
    AddPersonRecord(world, 1);  // record 3001
    SaveArchiveSoon();
    HoldNextStep();
    sim::RunFrames(1);
    ASSERT_TRUE(sim::WaitForHeldStep());
    AutosaveCopyFigures figures = AutosaveCopies();
    EXPECT_EQ(figures.copies, loaded.copies + 1);
    EXPECT_EQ(figures.wholeCopies, loaded.wholeCopies);
    EXPECT_EQ(figures.lastRecords, 3u);  // records 5, 3000 and 3001
    // A record changed while that write runs waits for the next copy.
    world.persons[6].encounters = 4;
    SaveArchiveSoon();
    sim::RunFrames(1);
    sim::ReleaseHeldStep();
    ASSERT_TRUE(WaitForAutosaveWrite(kAutosaveWaitMs));
    EXPECT_EQ(ReadCheckpointFile(live_).persons[6].encounters, 0u);
    sim::RunFrames(1);  // collects the write and copies record 7
    ASSERT_TRUE(FinishAutosave());
    figures = AutosaveCopies();
    EXPECT_EQ(figures.wholeCopies, loaded.wholeCopies);
    EXPECT_EQ(figures.lastRecords, 1u);
    World written = ReadCheckpointFile(live_);
    ASSERT_EQ(written.persons.size(), 3001u);
    EXPECT_EQ(written.persons[4].encounters, 9u);
    EXPECT_EQ(written.persons[6].encounters, 4u);
    EXPECT_EQ(written.persons[2999].meetings, 3u);
    EXPECT_EQ(written.persons[3000].id, 3001u);
    EXPECT_EQ(written.persons[3000].female, 1);
    // Another World in its place, with fewer records: copied whole.
    World other = ConstructWorld();
    for (uint32_t i = 0; i < 2000; ++i) AddPersonRecord(other, 0);
    other.persons[10].meetings = 5;
    MoveAssignWorld(world, other);
    SaveArchiveSoon();
    sim::RunFrames(1);
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(AutosaveCopies().wholeCopies, loaded.wholeCopies + 1);
    EXPECT_EQ(AutosaveCopies().lastRecords, 2000u);
    written = ReadCheckpointFile(live_);
    ASSERT_EQ(written.persons.size(), 2000u);
    EXPECT_EQ(written.persons[10].meetings, 5u);
    EXPECT_EQ(written.persons[4].encounters, 0u);
}

// A save asked in the frame that bound the World is copied at once, while
// the feature that asked may still write through the record it holds: that
// write reaches the next copy.
TEST_F(Autosave, AWriteAfterASaveAskedInTheLoadsFrameReachesTheNextCopy) {
    frameSchedule.nextWorldFlushTick = sim::OsState().tick + 600000;  // only asked saves
    World w = ConstructWorld();
    for (uint32_t i = 0; i < 50; ++i) AddPersonRecord(w, 0);
    MoveAssignWorld(world, w);
    PrepareAutosaveCopy();  // the load's frame
    PersonRecord& held = world.persons[9];
    held.encounters = 1;
    SaveArchiveSoon();
    ASSERT_TRUE(AutosaveWriteInFlight());  // copied at once
    held.meetings = 77;
    ASSERT_TRUE(FinishAutosave());
    World written = ReadCheckpointFile(live_);
    EXPECT_EQ(written.persons[9].encounters, 1u);
    EXPECT_EQ(written.persons[9].meetings, 0u);
    sim::RunFrames(1);
    SaveArchiveSoon();
    sim::RunFrames(1);
    ASSERT_TRUE(FinishAutosave());
    written = ReadCheckpointFile(live_);
    EXPECT_EQ(written.persons[9].encounters, 1u);
    EXPECT_EQ(written.persons[9].meetings, 77u);
}

// Play in which nothing happens to most persons: the passes that run in
// ordinary frames (the contacts' routines, plans, birthdays, life states and
// contact list, the partners' consistency) read their records, and the next
// copy takes only the records something wrote to.
TEST_F(Autosave, QuietPlayCopiesOnlyTheRecordsSomethingWroteTo) {
    frameSchedule.nextWorldFlushTick = sim::OsState().tick + 600000;  // only asked saves
    World w = ConstructWorld();
    // 1500 named contacts with their routine places, away from the street,
    // their next life event far ahead; then 20 partners who are not
    // contacts.
    for (uint32_t i = 0; i < 1520; ++i) {
        PersonRecord& p = AddPersonRecord(w, static_cast<uint8_t>(i & 1));
        p.knowledge = kKnowsName;
        p.nextLifeEvent = 100000;
        if (i < 1500) {
            p.journal = 1;
            p.routineAssigned = 1;
        } else {
            p.romanceLevel = 3;
            p.partnerSince = 5;
        }
    }
    w.persons[11].nextLifeEvent = 0;   // its first life event is not planned yet
    w.persons[1509].partnerSince = 0;  // a partner whose start was not noted
    MoveAssignWorld(world, w);
    PrepareAutosaveCopy();    // as a load does
    ResetSocialStreetLife();  // the contact list is read afresh
    const AutosaveCopyFigures loaded = AutosaveCopies();
    sim::RunFrames(700);  // 11.2 s: every pass has been over every member
    world.persons[299].encounters = 2;
    SaveArchiveSoon();
    sim::RunFrames(1);
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(AutosaveCopies().copies, loaded.copies + 1);
    EXPECT_EQ(AutosaveCopies().wholeCopies, loaded.wholeCopies);
    EXPECT_EQ(AutosaveCopies().lastRecords, 3u);  // records 12, 300 and 1510
    const World written = ReadCheckpointFile(live_);
    EXPECT_NE(written.persons[11].nextLifeEvent, 0u);
    EXPECT_EQ(written.persons[299].encounters, 2u);
    EXPECT_NE(written.persons[1509].partnerSince, 0u);
    EXPECT_EQ(written.persons[1508].partnerSince, 5u);
    // Nothing happens in the next seconds: the next copy takes nothing.
    sim::RunFrames(200);
    SaveArchiveSoon();
    sim::RunFrames(1);
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(AutosaveCopies().copies, loaded.copies + 2);
    EXPECT_EQ(AutosaveCopies().lastRecords, 0u);
}

// The presence sync reads every bound ped a few times a second: a ped
// standing still leaves its record out of the next copy, a ped that moved
// puts it in.
TEST_F(Autosave, APedStandingStillLeavesItsRecordOutOfTheCopy) {
    frameSchedule.nextWorldFlushTick = sim::OsState().tick + 600000;  // only asked saves
    const int32_t slot = sim::SpawnAmbientPed(7, 4, 10.0f, 10.0f, 0.0f);
    sim::RunFrames(30);  // bound, and its record read
    const std::optional<PedRef> ref = RefOfLivePed(host::HostPedPool(), sim::PedAddress(slot));
    ASSERT_TRUE(ref.has_value());
    const uint32_t id = PersonIdForPed(*ref);
    ASSERT_NE(id, 0u);
    SaveArchiveSoon();
    sim::RunFrames(1);
    ASSERT_TRUE(FinishAutosave());
    sim::RunFrames(125);  // 2 s: eight registration passes and their sweeps
    SaveArchiveSoon();
    sim::RunFrames(1);
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(AutosaveCopies().lastRecords, 0u);
    sim::GameState().peds[static_cast<size_t>(slot)].position.x = 14.0f;
    sim::RunFrames(30);
    SaveArchiveSoon();
    sim::RunFrames(1);
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(AutosaveCopies().lastRecords, 1u);
    EXPECT_EQ(ReadCheckpointFile(live_).persons[id - 1].position[0], 14.0f);
}

// A save the frame's own steps ask for (here the start of a story mission)
// is copied at the end of that frame, and that copy clears the marks of the
// records it took: the next copy takes only what was written after it.
TEST_F(Autosave, ASaveAskedWithinTheFrameIsCopiedInItAndClearsTheMarks) {
    frameSchedule.nextWorldFlushTick = sim::OsState().tick + 600000;  // only asked saves
    const int32_t slot = sim::SpawnAmbientPed(7, 4, 10.0f, 10.0f, 0.0f);
    sim::RunFrames(30);  // bound, and its record read
    SaveArchiveSoon();
    sim::RunFrames(1);
    ASSERT_TRUE(FinishAutosave());
    sim::GameState().peds[static_cast<size_t>(slot)].position.x = 14.0f;
    sim::RunFrames(30);  // the move reaches the record
    const uint64_t copies = AutosaveCopies().copies;
    sim::GameState().missionFlag = true;
    sim::RunFrames(1);
    EXPECT_FALSE(SaveArchiveAsked());
    EXPECT_EQ(AutosaveCopies().copies, copies + 1);
    EXPECT_EQ(AutosaveCopies().lastRecords, 1u);
    ASSERT_TRUE(FinishAutosave());
    SaveArchiveSoon();
    sim::RunFrames(1);
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(AutosaveCopies().copies, copies + 2);
    EXPECT_EQ(AutosaveCopies().lastRecords, 0u);
}

// A World the archive refuses, asked to be written in play: the refusal is
// logged once when the write is collected, and the files stay as they were.
TEST_F(Autosave, ARefusedAskedSaveIsReportedWhenCollected) {
    StartFrom(20, 10);
    const size_t before = LogCount("Invalid world state");
    frameSchedule.nextWorldFlushTick = sim::OsState().tick + 600000;  // no autosave comes due
    sim::RunFrames(1);                                                // play, past the frame that bound the World
    world.honor = 500;
    SaveArchiveSoon();
    sim::RunFrames(1);
    ASSERT_TRUE(WaitForAutosaveWrite(kAutosaveWaitMs));
    EXPECT_EQ(LogCount("Invalid world state"), before);
    sim::RunFrames(1);
    EXPECT_EQ(LogCount("Invalid world state"), before + 1);
    EXPECT_EQ(worldDirty, 1);
    EXPECT_EQ(HonorIn(live_), 20);
    EXPECT_EQ(HonorIn(live_ + u".bak"), 10);
    EXPECT_FALSE(SaveArchive());  // the save key: the same run of failures
    EXPECT_EQ(LogCount("Invalid world state"), before + 1);
    world.honor = 40;
    EXPECT_TRUE(SaveArchive());
    EXPECT_EQ(HonorIn(live_), 40);
    EXPECT_EQ(worldDirty, 0);
}

// A full mailbox: a copy takes the messages stored since the last one with
// their texts, and of the others only their read flags; the file is the one a
// whole copy writes. A World put in its place, with the same message ids but
// other texts, is copied whole.
TEST_F(Autosave, ACopyTakesTheNewMessagesWithTheirTextsAndTheOthersReadFlags) {
    frameSchedule.nextWorldFlushTick = sim::OsState().tick + 600000;  // only asked saves
    const auto fullMailbox = [](const std::string& words) {
        World w = ConstructWorld();
        for (uint32_t i = 0; i < 4; ++i) AddPersonRecord(w, 0);
        for (uint32_t i = 1; i <= 256; ++i)
            AddMessage(w, i % 4 + 1, words + std::to_string(i), false, MSG_PLAIN, 0, false);
        return w;
    };
    World w = fullMailbox("text ");
    ASSERT_EQ(w.mailbox.size(), 256u);
    MoveAssignWorld(world, w);
    PrepareAutosaveCopy();  // as a load does
    EXPECT_EQ(AutosaveCopies().lastMessages, 256u);
    sim::RunFrames(1);
    // Messages 257 to 259 push 1 to 3 out; 10 and 200 are read.
    AddMessage(world, 1, "text 257", false, MSG_PLAIN, 0, false);
    AddMessage(world, 2, "text 258", true, MSG_PLAIN, 0, false);
    AddMessage(world, 3, "text 259", false, MSG_PLAIN, 0, false);
    world.mailbox[6].unread = false;    // id 10
    world.mailbox[196].unread = false;  // id 200
    SaveArchiveSoon();
    sim::RunFrames(1);
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(AutosaveCopies().lastMessages, 3u);
    const std::string kept = ReadHostFile(live_);
    World written = ReadCheckpointFile(live_);
    ASSERT_EQ(written.mailbox.size(), 256u);
    EXPECT_EQ(written.mailbox.front().id, 4u);
    EXPECT_EQ(written.mailbox.front().text, "text 4");
    EXPECT_EQ(written.mailbox[6].id, 10u);
    EXPECT_FALSE(written.mailbox[6].unread);
    EXPECT_TRUE(written.mailbox[7].unread);
    EXPECT_FALSE(written.mailbox[196].unread);
    EXPECT_EQ(written.mailbox[254].text, "text 258");
    EXPECT_FALSE(written.mailbox[254].unread);  // sent by CJ
    EXPECT_EQ(written.mailbox.back().id, 259u);
    EXPECT_EQ(written.mailbox.back().text, "text 259");
    EXPECT_EQ(written.nextMessageId, 260u);
    // Nothing new: no message copied, the same file.
    SaveArchiveSoon();
    sim::RunFrames(1);
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(AutosaveCopies().lastMessages, 0u);
    EXPECT_EQ(ReadHostFile(live_), kept);
    // The same World copied whole writes the same bytes.
    ReleaseAutosaveSnapshot();
    SaveArchiveSoon();
    sim::RunFrames(1);
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(AutosaveCopies().lastMessages, 256u);
    EXPECT_EQ(ReadHostFile(live_), kept);
    // Another World in its place: ids 1 to 256 again, other texts.
    World other = fullMailbox("other ");
    MoveAssignWorld(world, other);
    SaveArchiveSoon();
    sim::RunFrames(1);
    ASSERT_TRUE(FinishAutosave());
    EXPECT_EQ(AutosaveCopies().lastMessages, 256u);
    written = ReadCheckpointFile(live_);
    ASSERT_EQ(written.mailbox.size(), 256u);
    EXPECT_EQ(written.mailbox.front().text, "other 1");
    EXPECT_EQ(written.mailbox[9].text, "other 10");
    EXPECT_TRUE(written.mailbox[9].unread);
}

// The writer, once it has written, looks for the next write by itself: the
// saves of play do not wake it. After a quiet spell it sleeps, and the next
// save wakes it and is written.
TEST_F(Autosave, TheWritesOfPlayFindTheWriterAwakeAndAQuietSpellLetsItSleep) {
    StartFrom(20, 10);
    frameSchedule.nextWorldFlushTick = sim::OsState().tick + 600000;  // only asked saves
    sim::RunFrames(1);
    const uint64_t wakesBefore = AutosaveCopies().wakes;
    for (int32_t honor : {30, 31, 32}) {
        world.honor = honor;
        SaveArchiveSoon();
        sim::RunFrames(1);
        ASSERT_TRUE(FinishAutosave());
        EXPECT_EQ(HonorIn(live_), honor);
    }
    EXPECT_EQ(AutosaveCopies().wakes, wakesBefore);
    SetWriterAwakeMs(0);  // it sleeps as soon as it has nothing to do
    for (int32_t honor : {40, 41}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the writer goes to sleep
        world.honor = honor;
        SaveArchiveSoon();
        sim::RunFrames(1);
        ASSERT_TRUE(FinishAutosave());
        EXPECT_EQ(HonorIn(live_), honor);
    }
    SetWriterAwakeMs(60000);
    EXPECT_EQ(AutosaveCopies().wakes, wakesBefore + 2);
}

TEST_F(Autosave, ALargeWorldReachesItsFileInBoundedPieces) {
    const World large = world_builders::FullWorld(2000);
    const WidePath checkpoint = stateDirectory + u"\\worlds\\0123456789abcdef0123456789abcdef\\checkpoint.dat";
    sim::FilesState().stepLog.clear();
    SaveWorldFileAtomic(checkpoint, large);
    const std::string whole = Archive(large, ArchiveLineEnd::Lf);
    EXPECT_EQ(ReadHostFile(checkpoint), whole);
    size_t writes = 0;
    for (const std::string& step : sim::FilesState().stepLog) writes += step == "write checkpoint.dat.tmp";
    // 64 KiB pieces at most (a piece ends at the last whole line that fits).
    EXPECT_GE(writes, whole.size() / 65536 + 1);
    EXPECT_GT(writes, 1u);
}

}  // namespace
