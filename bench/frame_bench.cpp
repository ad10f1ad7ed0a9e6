// Whole frames of the plug-in through the game's frame hook on this machine,
// by class: a plain frame, a frame with a person's line and a banner shown, a
// registration pass with nothing new, a share of the presence sweep that
// follows a pass, the game minute step, the world log line, the autosave's
// copy of the World (and the first one after a game load), one and five new
// peds, a full World where nothing can be recycled, the frames of play's
// events (a street action, a consequence delivered, a story's introduction, a
// story mission's start,
// an activity's start with a contact met, each with the frame after it that
// copies the save it asked for), the first frames after a game load, and a
// steady frame with the phone open. A street
// of 135 peds (the player and 134 others; the pool's other five slots take
// the arrivals) over Worlds of 0, 12000 and 32768 persons with up to 65536
// connections; every figure is the plug-in's part of a frame (the simulated
// game's own code left out), in microseconds (median, 99th percentile and
// the slowest). The game runs at 60 fps: a frame has 16.7 ms, and the
// plug-in's part of it must stay small.
//
// MemoryAtFullWorld reports the resident memory the plug-in's state adds to
// the process (a full World, after an autosave, a game save and a load) and
// the peak during that load, in MB, measured in a process of its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/controls.h"
#include "runtime/host/os.h"
#include "runtime/paths.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "world/autosave_writer.h"
#include "world/connections.h"
#include "world/encounters.h"
#include "world/households.h"
#include "world/ped_holds.h"
#include "world/person_sets.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/world.h"
#include "phone/activities.h"
#include "phone/appointments.h"
#include "phone/held_ped_tasks.h"
#include "phone/meetings.h"
#include "phone/phone_state.h"
#include "society/consequences.h"
#include "plugin/frame_schedule.h"
#include "plugin/render_frame.h"
#include "plugin/runtime_reset.h"
#include "plugin/tick.h"
#include "sim/sim.h"
#include "sim/sim_draw.h"
#include "sim/sim_input.h"
#include "sim/sim_saves.h"
#include "sim/sim_session.h"
#include "bench/allocations.h"
#include "tests/world/world_builders.h"

namespace {

// The pool's 140 slots: the player, the street, and room for five arrivals.
constexpr int32_t kArrivals = 5;
constexpr int32_t kStreetPeds = 139 - kArrivals;
constexpr uint32_t kFarAway = 0x40000000;

using Clock = std::chrono::steady_clock;

// The Worlds of the benchmark: `kEveryone` makes every person a contact
// with a routine and an engagement (every field at its cap: the archive's
// worst case, and the heaviest for every pass over the contacts; the
// families a load gives its named persons fill it to the cap, so the
// street's peds find no record); a played World has this many contacts with
// their families, and the rest of its persons are strangers CJ has met but
// does not know by name (each remembers something of him, so none can be
// recycled), with room left for the street.
constexpr int64_t kEveryone = -1;
constexpr int64_t kPlayedContacts = 1000;

World PlayedWorld(uint32_t persons, int64_t contacts) {
    World w = world_builders::FullWorld(persons);
    for (PersonRecord& p : w.persons.AllForWriting()) {
        if (p.id == 1) continue;  // CJ's wife
        p.commitment = 0;
        p.partnerSince = 0;
        p.engagedAt = 0;
        p.lastRelationshipTalk = 0;
        if (p.id <= contacts) continue;
        p.journal = 0;
        p.routineAssigned = 0;
        p.knowledge &= ~kKnowsName;
        p.home = p.work = p.socialSpot = Vec3f{};
    }
    RebuildHouseholds(w);  // the contacts' families, as a load adds them
    return w;
}

World BenchWorld(uint32_t persons, int64_t contacts) {
    if (contacts == kEveryone) return world_builders::FullWorld(persons);
    if (persons <= static_cast<uint32_t>(contacts)) return PlayedWorld(persons, persons);
    // As many strangers fewer as the contacts' families add (counted in a
    // World of the contacts alone, where they have room).
    const uint32_t alone = static_cast<uint32_t>(contacts) + 1;
    const size_t families = PlayedWorld(alone, contacts).persons.size() - alone;
    return PlayedWorld(persons - static_cast<uint32_t>(std::min<size_t>(families, persons - alone)), contacts);
}

// A started plug-in over a World of `records` persons, the street's peds
// among them, and a street of peds that all have their identity.
void PrepareStreet(uint32_t records, int64_t contacts) {
    static const std::filesystem::path root = std::filesystem::temp_directory_path() / "mirevale-frame-bench";
    sim::StartProcess(root);
    sim::StartStockPlugin();
    sim::RunFrames(1);
    World w = BenchWorld(records > kStreetPeds ? records - kStreetPeds : 0, contacts);
    MoveAssignWorld(world, w);
    ResetRuntimeAfterLoad();
    PrepareAutosaveCopy();  // as a load does
    for (int32_t i = 0; i < kStreetPeds; ++i) {
        sim::SpawnAmbientPed(static_cast<int16_t>(7 + i % 200), 4, static_cast<float>(i % 12) * 9.0f,
                             static_cast<float>(i / 12) * 9.0f, 10.0f);
    }
    sim::RunFrames(40);  // registration binds the street
    FinishAutosave();
}

// No timer of the schedule runs in the next frame.
void QuietNextFrame() {
    const uint32_t now = sim::OsState().tick + 16;
    tickState.nextRegistrationTick = now + kFarAway;
    tickState.nextNaturalRestoreTick = now + kFarAway;
    frameSchedule.nextWorldFlushTick = now + kFarAway;
    frameSchedule.nextWorldLogTick = now + kFarAway;
    frameSchedule.nextNightRequestTick = now + kFarAway;
    worldDirty = 0;
}

// CPU time of this thread in microseconds: what a frame cost without the
// time other programs of a busy machine took its core.
double ThreadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The CPU time of the last timed frame (the simulated game's wall time
// taken out, as below).
double lastFrameCpuUs = 0.0;

// The plug-in's part of one frame: the frame less the simulated game's own
// code (its frame step, render and pad update).
double TimedFrame() {
    const double stockBefore = sim::GameState().stockMicros;
    const double cpuBefore = ThreadCpuMicros();
    auto start = Clock::now();
    sim::RunFrames(1);
    const double frame = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    const double stock = sim::GameState().stockMicros - stockBefore;
    lastFrameCpuUs = ThreadCpuMicros() - cpuBefore - stock;
    return frame - stock;
}

// The 99th percentile of samples sorted in increasing order.
double P99(const std::vector<double>& sorted) { return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)]; }

// How many of the samples are over `us`.
double CountOver(const std::vector<double>& samples, double us) {
    return static_cast<double>(std::count_if(samples.begin(), samples.end(), [us](double s) { return s > us; }));
}

void Report(benchmark::State& state, std::vector<double>& samples) {
    if (samples.empty()) return;
    // The first frame of a class may touch memory for the first time (the
    // autosave's copy after a load).
    state.counters["first_us"] = samples.front();
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = P99(samples);
    state.counters["max_us"] = samples.back();
    state.counters["records"] = static_cast<double>(world.persons.size());
    state.counters["connections"] = static_cast<double>(world.connections.size());
}

// The frame of one class: `before` sets it up (untimed), the frame is timed,
// `after` puts things back (untimed).
template <typename Before, typename After>
void FrameClass(benchmark::State& state, Before before, After after) {
    PrepareStreet(static_cast<uint32_t>(state.range(0)), state.range(1));
    std::vector<double> samples;
    uint64_t allocations = 0;
    for (auto _ : state) {
        QuietNextFrame();
        before();
        const uint64_t allocationsBefore = AllocationCount();
        double us = TimedFrame();
        allocations += AllocationCount() - allocationsBefore;
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
        after();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    Report(state, samples);
}

// A contact on good terms with CJ: the played World's records hold every
// field at its cap, so an event class clears what would make one refuse.
PersonRecord& ContactOnGoodTerms(uint32_t id) {
    PersonRecord& p = world.persons[id - 1];
    p.alive = 1;
    p.journal = 1;
    p.blocked = 0;
    p.robbed = 0;
    p.feud = 0;
    p.anger = 0;
    return p;
}

void Nothing() {}

void PlainFrame(benchmark::State& state) { FrameClass(state, Nothing, Nothing); }

// A plain frame as the game has it: between two of the plug-in's frames the
// game runs its own 16 ms of work, which pushes the plug-in's state out of
// the processor's caches. Before each timed frame a buffer larger than the
// caches is walked (untimed), so the frame fetches what it touches from
// memory: its figure counts the cache lines a frame touches, which the warm
// classes above hide.
void ColdPlainFrame(benchmark::State& state) {
    static std::vector<uint8_t> evict(size_t{64} << 20);
    FrameClass(
        state,
        [] {
            for (size_t i = 0; i < evict.size(); i += 64) ++evict[i];
        },
        Nothing);
}

// A frame while a person's line shows as a subtitle and a banner shows: the
// overlay is drawn.
void TalkingFrame(benchmark::State& state) {
    FrameClass(
        state,
        [] {
            subtitle.speaker = "Marcus";
            subtitle.text = "ST_STREET_REMEMBER";
            subtitle.endTick = sim::OsState().tick + 5000;
            if (statusEnd < sim::OsState().tick + 100) ShowStatusMessage("MAIL_NEW_MESSAGE");
        },
        Nothing);
}

// Frames without a timer (the presence sweep of the last pass ends in
// them), then a registration pass due in the next frame: as play has it, 15
// frames after the last one.
void PassAfterQuietFrames() {
    for (int i = 0; i < 14; ++i) {
        QuietNextFrame();
        sim::RunFrames(1);
    }
    QuietNextFrame();
    tickState.nextRegistrationTick = sim::OsState().tick;
}

void RegistrationFrame(benchmark::State& state) { FrameClass(state, PassAfterQuietFrames, Nothing); }

// The frame after a pass: the first share of its presence sweep.
void PresenceSweepFrame(benchmark::State& state) {
    FrameClass(
        state,
        [] {
            PassAfterQuietFrames();
            sim::RunFrames(1);
            QuietNextFrame();
        },
        Nothing);
}

void MinuteStepFrame(benchmark::State& state) {
    FrameClass(
        state, [] { sim::ScreenState().minute = static_cast<uint8_t>((sim::ScreenState().minute + 1) % 60); }, Nothing);
}

void WorldLogFrame(benchmark::State& state) {
    FrameClass(
        state, [] { frameSchedule.nextWorldLogTick = sim::OsState().tick; }, Nothing);
}

// The frame that copies the World for the writer; the write itself runs on
// the writer thread and is waited for outside the timing.
void AutosaveFrame(benchmark::State& state) {
    FrameClass(
        state,
        [] {
            worldDirty = 1;
            frameSchedule.nextWorldFlushTick = sim::OsState().tick;
        },
        [] { FinishAutosave(); });
}

// The first autosave after a game load: the load binds the slot's World
// (and takes the memory of the autosave's copy in its own frame); the
// autosave's copy frame after it is timed.
void FirstAutosaveAfterLoad(benchmark::State& state) {
    PrepareStreet(static_cast<uint32_t>(state.range(0)), state.range(1));
    sim::SaveToSlot(1);
    std::vector<double> samples;
    for (auto _ : state) {
        sim::LoadFromSlot(1);
        sim::RunFrames(2);  // binds the slot's World
        FinishAutosave();
        QuietNextFrame();
        worldDirty = 1;
        frameSchedule.nextWorldFlushTick = sim::OsState().tick;
        double us = TimedFrame();
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
        FinishAutosave();
    }
    Report(state, samples);
}

// `count` new peds arrive at once: a World of N - 1 persons (the street
// included) gets them in one registration pass, 15 frames after the last
// one; in a World big enough to recycle records they get their records in
// the frame after the pass (also timed: next_median_us, next_max_us and its
// allocations). They leave again (untimed), so from the second round their
// stranger records are what recycling finds.
void NewPedsFrame(benchmark::State& state, int count) {
    std::vector<int32_t> arrivals;
    std::vector<double> next;
    uint64_t nextAllocations = 0;
    FrameClass(
        state,
        [&] {
            for (int i = 0; i < count; ++i) arrivals.push_back(sim::SpawnAmbientPed(9, 5, 40.0f + i, 60.0f, 10.0f));
            if (arrivals.back() < 0) state.SkipWithError("no free pool slot for an arrival");
            PassAfterQuietFrames();
        },
        [&] {
            QuietNextFrame();
            const uint64_t allocationsBefore = AllocationCount();
            next.push_back(TimedFrame());
            nextAllocations += AllocationCount() - allocationsBefore;
            for (int32_t ped : arrivals) sim::RemovePed(ped);
            arrivals.clear();
            tickState.nextRegistrationTick = sim::OsState().tick;
            sim::RunFrames(1);  // the pass that drops their bindings
        });
    if (next.empty()) return;
    std::sort(next.begin(), next.end());
    state.counters["next_median_us"] = next[next.size() / 2];
    state.counters["next_max_us"] = next.back();
    state.counters["next_allocations_per_frame"] =
        static_cast<double>(nextAllocations) / static_cast<double>(next.size());
}

void OneNewPed(benchmark::State& state) { NewPedsFrame(state, 1); }
void FiveNewPeds(benchmark::State& state) { NewPedsFrame(state, kArrivals); }

// A full World (32768 persons) where every record holds something or is
// bound: five newcomers wait for an identity pass after pass (15 frames
// apart). The first pass searches; the figures are of the passes after it.
void FullWorldNothingRecyclable(benchmark::State& state) {
    PrepareStreet(32768, state.range(0));
    for (int i = 0; i < kArrivals; ++i) sim::SpawnAmbientPed(9, 5, 40.0f + i, 60.0f, 10.0f);
    PassAfterQuietFrames();
    const double first = TimedFrame();
    std::vector<double> samples;
    for (auto _ : state) {
        PassAfterQuietFrames();
        double us = TimedFrame();
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
    }
    Report(state, samples);
    state.counters["first_attempt_us"] = first;
}

// Ordinary play for 60 s: every timer on its own cadence, the minute moving
// every second, the World dirty, a ped leaving and another arriving every
// 2 s. While a write is in flight the frames are paced at the game's 16 ms
// in real time (the wait untimed), so the writer thread finishes each write
// within the frames it has in the game, and every autosave's copy and every
// collection is in the figures. Figures over all frames.
void AllFramesOfPlay(benchmark::State& state) {
    PrepareStreet(static_cast<uint32_t>(state.range(0)), state.range(1));
    std::vector<double> samples;
    // The frames that copied the World for the writer, and the records each
    // copy took.
    std::vector<double> copyFrames;
    std::vector<double> copyRecords;
    std::vector<double> copyCpu;
    // The copies alone, inside their frames.
    std::vector<double> copyOwn;
    const uint64_t wholeBefore = AutosaveCopies().wholeCopies;
    const uint64_t wakesBefore = AutosaveCopies().wakes;
    double messagesMax = 0;  // the most messages a copy took with their texts
    int32_t slot = 1;
    size_t writingFrames = 0;
    // The frames that began while the writer worked (the frames before them
    // spent 16 ms waiting, as in the game, so they run with cold caches:
    // see ColdPlainFrame), and the others.
    std::vector<double> whileWriting;
    std::vector<double> noWrite;
    // Frames with an event that costs the platform time the plug-in cannot
    // leave out: a line appended to the log (opened, written and closed for
    // that line), a new text rasterised into a new texture, or the World
    // copied for the writer; and the frames without one.
    const std::filesystem::path log = sim::HostPathOnDisk(PathJoin(stateDirectory, u"Mirevale.log"));
    const auto logSize = [&log] {
        std::error_code error;
        const auto size = std::filesystem::file_size(log, error);
        return error ? uintmax_t{0} : size;
    };
    size_t logFrames = 0;
    size_t textFrames = 0;
    std::vector<double> withoutEvent;
    for (auto _ : state) {
        Clock::time_point next = Clock::now();
        for (int frame = 0; frame < 3750; ++frame) {
            // While the writer works, real time passes at the game's pace
            // (16 ms a frame, untimed), as it does in the game during a
            // write; the other frames follow each other at once.
            if (AutosaveWriteInFlight()) {
                next += std::chrono::milliseconds(16);
                // Spun, not slept: a sleeping thread would give its core,
                // and its caches, to other programs, which the game does not.
                while (Clock::now() < next) {
                }
                ++writingFrames;
            } else {
                next = Clock::now();
            }
            if (frame % 62 == 0) {
                sim::ScreenState().minute = static_cast<uint8_t>((sim::ScreenState().minute + 1) % 60);
            }
            if (frame % 125 == 0) {
                sim::RemovePed(slot);
                sim::SpawnAmbientPed(9, 5, 40.0f, 60.0f, 10.0f);
                slot = slot % kStreetPeds + 1;
            }
            worldDirty = 1;
            const uint64_t copiesBefore = AutosaveCopies().copies;
            const bool writing = AutosaveWriteInFlight();
            const uintmax_t logBefore = logSize();
            const uint32_t texturesBefore = sim::ScreenState().texturesCreated;
            samples.push_back(TimedFrame());
            (writing ? whileWriting : noWrite).push_back(samples.back());
            const bool logged = logSize() != logBefore;
            const bool newText = sim::ScreenState().texturesCreated != texturesBefore;
            logFrames += logged;
            textFrames += newText;
            if (!logged && !newText && AutosaveCopies().copies == copiesBefore) withoutEvent.push_back(samples.back());
            if (AutosaveCopies().copies != copiesBefore) {
                copyFrames.push_back(samples.back());
                copyCpu.push_back(lastFrameCpuUs);
                copyOwn.push_back(AutosaveCopies().lastCopyMicros);
                copyRecords.push_back(static_cast<double>(AutosaveCopies().lastRecords));
                messagesMax = std::max(messagesMax, static_cast<double>(AutosaveCopies().lastMessages));
            }
        }
        FinishAutosave();
    }
    if (!copyFrames.empty()) {
        std::sort(copyFrames.begin(), copyFrames.end());
        std::sort(copyRecords.begin(), copyRecords.end());
        state.counters["copy_frames"] = static_cast<double>(copyFrames.size());
        state.counters["copy_median_us"] = copyFrames[copyFrames.size() / 2];
        state.counters["copy_max_us"] = copyFrames.back();
        std::sort(copyCpu.begin(), copyCpu.end());
        state.counters["copy_cpu_median_us"] = copyCpu[copyCpu.size() / 2];
        state.counters["copy_cpu_max_us"] = copyCpu.back();
        state.counters["copy_records_median"] = copyRecords[copyRecords.size() / 2];
        std::sort(copyOwn.begin(), copyOwn.end());
        state.counters["copy_alone_median_us"] = copyOwn[copyOwn.size() / 2];
        state.counters["copy_alone_max_us"] = copyOwn.back();
        state.counters["copy_records_max"] = copyRecords.back();
    }
    state.counters["whole_copies"] = static_cast<double>(AutosaveCopies().wholeCopies - wholeBefore);
    state.counters["copy_messages_max"] = messagesMax;
    // Writes that had to wake a sleeping writer (a system call in the frame).
    state.counters["writer_wakes"] = static_cast<double>(AutosaveCopies().wakes - wakesBefore);
    Report(state, samples);
    // Frames that found a write in flight: the autosaves' writes (about four
    // a minute) and the frames each took.
    state.counters["frames_while_writing"] = static_cast<double>(writingFrames);
    for (auto [name, frames] :
         {std::pair{"p99_while_writing_us", &whileWriting}, std::pair{"p99_no_write_us", &noWrite},
          std::pair{"p99_without_event_us", &withoutEvent}}) {
        if (frames->empty()) continue;
        std::sort(frames->begin(), frames->end());
        state.counters[name] = P99(*frames);
    }
    state.counters["over_17us"] = CountOver(samples, 17.0);
    state.counters["log_line_frames"] = static_cast<double>(logFrames);
    state.counters["new_text_frames"] = static_cast<double>(textFrames);
    state.counters["over_17us_without_event"] = CountOver(withoutEvent, 17.0);
    state.counters["over_1ms"] = CountOver(samples, 1000.0);
}

// A piece of the machine's own work timed 3750 times, as the frames of a
// minute are.
template <typename Piece>
void MachineFrames(benchmark::State& state, Piece piece) {
    std::vector<double> samples;
    for (auto _ : state) {
        for (int frame = 0; frame < 3750; ++frame) {
            auto start = Clock::now();
            piece();
            samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        state.SetIterationTime(0.0);
    }
    Report(state, samples);
    state.counters["over_17us"] = CountOver(samples, 17.0);
}

// The machine's own share of the figure above: 3750 runs of a fixed piece
// of arithmetic about as long as a plain frame (3 µs), timed the same way.
// What stalls them over 17 µs is the machine (interrupts, the hypervisor),
// and it stalls the plug-in's frames as often.
void MachineStalls(benchmark::State& state) {
    MachineFrames(state, [] {
        double x = 0.0;
        for (int i = 0; i < 1000; ++i) {
            x += static_cast<double>(i) * 0.5;
            benchmark::DoNotOptimize(x);
        }
    });
}

// The machine's memory, as the frames meet it: 3750 walks of 40 steps, each
// step a read that depends on the one before, over 64 MB the walk has
// scattered at random (so most steps miss the caches and the address
// translation caches, as a frame's first touch of a record does). The same
// walk every time: what changes its time from run to run is the machine.
void MachineMemoryStalls(benchmark::State& state) {
    constexpr uint32_t kEntries = 16u << 20;  // 64 MB of 4-byte entries
    static std::vector<uint32_t> next;
    if (next.empty()) {
        // One cycle through every entry (Sattolo's shuffle, a fixed seed).
        next.resize(kEntries);
        for (uint32_t i = 0; i < kEntries; ++i) next[i] = i;
        uint64_t seed = 0x9E3779B97F4A7C15ull;
        for (uint32_t i = kEntries - 1; i > 0; --i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            const uint32_t j = static_cast<uint32_t>((seed >> 33) % i);
            std::swap(next[i], next[j]);
        }
    }
    uint32_t at = 0;
    MachineFrames(state, [&at] {
        for (int i = 0; i < 40; ++i) at = next[at];
        benchmark::DoNotOptimize(at);
    });
}

// One event's frame, and the frame after it (where a save the event asked
// for is copied for the writer): `before` sets the event up (untimed) so
// that it happens in the next frame, `happened` tells whether it did (the
// figures count only those), `after` puts things back (untimed).
// With `frames` above 1, play runs on (quiet frames) until the event
// happens, and the frame it happened in is the one counted.
template <typename Before, typename Happened, typename After>
void EventClass(benchmark::State& state, Before before, Happened happened, After after, int frames = 1) {
    PrepareStreet(static_cast<uint32_t>(state.range(0)), state.range(1));
    std::vector<double> samples;
    std::vector<double> next;
    std::vector<double> nextCpus;
    double nextRecords = 0;  // the most records a next frame's copy took
    size_t missed = 0;
    for (auto _ : state) {
        before();
        FinishAutosave();  // no write of an earlier frame in flight
        double us = 0.0;
        bool counted = false;
        for (int frame = 0; frame < frames && !counted; ++frame) {
            if (frame > 0) QuietNextFrame();
            us = TimedFrame();
            counted = happened();
        }

        const uint64_t copiesBefore = AutosaveCopies().copies;
        const double nextUs = TimedFrame();
        const double nextCpu = lastFrameCpuUs;
        state.SetIterationTime(us / 1e6);
        if (AutosaveCopies().copies != copiesBefore) {
            nextRecords = std::max(nextRecords, static_cast<double>(AutosaveCopies().lastRecords));
        }
        if (counted) {
            samples.push_back(us);
            next.push_back(nextUs);
            nextCpus.push_back(nextCpu);
        } else {
            ++missed;
        }
        FinishAutosave();
        after();
    }
    if (!next.empty()) {
        std::sort(next.begin(), next.end());
        state.counters["next_median_us"] = next[next.size() / 2];
        state.counters["next_max_us"] = next.back();
        state.counters["next_copy_records_max"] = nextRecords;
        std::sort(nextCpus.begin(), nextCpus.end());
        state.counters["next_cpu_median_us"] = nextCpus[nextCpus.size() / 2];
        state.counters["next_cpu_max_us"] = nextCpus.back();
    }
    state.counters["missed"] = static_cast<double>(missed);
    Report(state, samples);
}

// Untimed frames until every street cooldown and line is over.
void QuietStreet() {
    for (int i = 0; i < 270; ++i) {
        QuietNextFrame();
        sim::RunFrames(1);
    }
    QuietNextFrame();
}

int ControlKey(int control) { return controllerSettings.bindings[static_cast<size_t>(control)].primaryKey; }

// CJ greets the person in focus: the action's frame (its reply, the
// person's household made, the save asked for) and the frame after it.
void StreetActionFrame(benchmark::State& state) {
    int32_t next = 0;
    EventClass(
        state,
        [&next] {
            // CJ stands just before the next ped of the street, facing it:
            // each greets a person not greeted yet.
            const int32_t i = next++ % kStreetPeds;
            sim::GameState().peds[0].position = host::HostVec3{static_cast<float>(i % 12) * 9.0f + 1.5f,
                                                               static_cast<float>(i / 12) * 9.0f - 3.0f, 10.0f};
            sim::SetKeyDown(ControlKey(CTRL_FOCUS), true);
            QuietStreet();
            sim::SetKeyDown(ControlKey(CTRL_GREET), true);
        },
        [] { return SaveArchiveAsked(); },
        [] {
            sim::SetKeyDown(ControlKey(CTRL_GREET), false);
            sim::SetKeyDown(ControlKey(CTRL_FOCUS), false);
            sim::RunFrames(1);
        });
}

// A delayed thanks of a contact comes due and is delivered: its mail, its
// banner and the save it asks for.
void ConsequenceFrame(benchmark::State& state) {
    uint32_t person = 2;
    EventClass(
        state,
        [&person] {
            person = person % 900 + 2;
            ContactOnGoodTerms(person);
            NotePersonChanged(world, person);
            world.consequences.clear();
            ScheduleConsequence(world, person, LATER_THANKS);
            if (!world.consequences.empty()) world.consequences.back().due = world.clock;
            ResetConsequencesAfterLoad();  // the consequences' pass comes due in the next frame
            QuietNextFrame();
        },
        [] { return world.consequences.empty() && SaveArchiveAsked(); }, Nothing);
}

// A helped contact's story step comes due: the nearest fitting stranger of
// all the World's records is looked for, to be introduced to CJ; its mails
// and the save it asks for. With `near`, a stranger who fits stands 20 units
// from the contact; without, nobody in the played World fits (its strangers
// hold every field at its cap), the worst case: every record within 1000
// units is looked at.
void IntroductionClass(benchmark::State& state, bool near) {
    uint32_t person = 2;
    int searched = 0;
    EventClass(
        state,
        [&person, &searched, near] {
            // The next contact with room for a friend, if one is left.
            for (int tries = 0; tries < 900; ++tries) {
                person = person % 900 + 2;
                if (CountConnections(world, person) < 8) break;
            }
            PersonRecord& p = ContactOnGoodTerms(person);
            p.affinity = 40;
            p.grievance = 0;
            p.flags &= ~kFlagStoryClosed;
            NotePersonChanged(world, person);
            // The played World's persons stand in rows of 50, a unit apart.
            const uint32_t stranger = person + 1000;
            if (near && stranger <= world.persons.size()) {
                PersonRecord& s = world.persons[stranger - 1];
                s.journal = 0;
                s.familyRoot = 0;
                s.alive = 1;
                s.area = 0;
                s.affinity = 0;
                s.anger = 0;
                s.blocked = 0;
                s.robbed = 0;
                s.feud = 0;
                NotePersonChanged(world, stranger);
            }
            world.consequences.clear();
            world.consequences.push_back(Consequence{person, LATER_INTRODUCTION, 0, world.clock});
            ResetConsequencesAfterLoad();  // the consequences' pass comes due in the next frame
            QuietNextFrame();
            // A contact with eight connections looks for nobody. (With the
            // list of connections full, nobody found becomes a contact.)
            searched += CountConnections(world, person) < 8;
        },
        [] { return world.consequences.empty() && SaveArchiveAsked(); }, Nothing);
    state.counters["searched"] = searched;
}

void IntroductionFrame(benchmark::State& state) { IntroductionClass(state, false); }
void IntroductionNearFrame(benchmark::State& state) { IntroductionClass(state, true); }

// A story mission starts: the social features stand down and the save is
// asked for, not waited for.
void StoryStartFrame(benchmark::State& state) {
    EventClass(
        state,
        [] {
            QuietNextFrame();
            worldDirty = 1;
            sim::GameState().missionFlag = true;
        },
        [] { return tickState.storySuspended != 0; },
        [] {
            sim::GameState().missionFlag = false;
            sim::RunFrames(2);
        });
}

// A contact met for a walk stands by CJ at the meeting point: the frame the
// activity starts (the appointment met, the partner held, the opening line,
// the save asked for) and the frame after it. Each start is with the next
// ped of the street.
void ActivityStartFrame(benchmark::State& state) {
    int32_t next = 0;
    bool street = false;
    EventClass(
        state,
        [&next, &street] {
            if (!street) {
                // Level ground a metre below the street's peds, with the
                // sidewalk nodes a meeting point is put on.
                sim::AddStreet(50.0f, 50.0f, 9.0f, 70.0f);
                street = true;
            }
            const int32_t i = next++ % kStreetPeds;
            const int32_t slot = i + 1;  // the street's peds follow the player's slot
            const float x = static_cast<float>(i % 12) * 9.0f;
            const float y = static_cast<float>(i / 12) * 9.0f;
            sim::GameState().peds[0].position = host::HostVec3{x + 0.5f, y - 2.0f, 10.0f};
            const uint32_t id = BoundIdentityAt(slot);
            if (id == 0 || id > world.persons.size()) return;
            // A calm contact (the played World's records hold every field at its cap).
            PersonRecord& p = ContactOnGoodTerms(id);
            p.present = 1;
            p.area = 0;
            p.knowledge |= kKnowsName;
            p.affinity = 40;
            p.grievance = 0;
            p.grudge = 0;
            p.busyUntil = 0;
            p.lifeState = 0;
            p.lifeUntil = 0;
            p.commitment = 0;
            NotePersonChanged(world, id);
            AddAppointment(world, id, x + 0.5f, y - 2.0f, 10.0f, 0, 480000);
            if (world.appointments.empty()) return;
            world.appointments.back().state = APPT_DUE;
            world.appointments.back().activity = ACTIVITY_WALK;
            QuietNextFrame();
        },
        [] { return activityState.partner != 0; },
        [] {
            ReleaseActivity(false);
            ReleaseMeetingPeds();
            world.appointments.clear();
            sim::RunFrames(1);
        },
        30);
}

// The frames after a game load binds the slot's World: the first one, and
// the slowest of the first 120 (the first registration pass, the first
// sweeps and the first autosave included).
void FirstFramesAfterLoad(benchmark::State& state) {
    PrepareStreet(static_cast<uint32_t>(state.range(0)), state.range(1));
    sim::SaveToSlot(1);
    std::vector<double> samples;
    std::vector<double> slowest;
    for (auto _ : state) {
        sim::LoadFromSlot(1);
        sim::RunFrames(1);  // binds the slot's World
        FinishAutosave();
        const double first = TimedFrame();
        state.SetIterationTime(first / 1e6);
        samples.push_back(first);
        double worst = first;
        for (int i = 1; i < 120; ++i) worst = std::max(worst, TimedFrame());
        slowest.push_back(worst);
        FinishAutosave();
    }
    std::sort(slowest.begin(), slowest.end());
    state.counters["slowest_of_120_median_us"] = slowest[slowest.size() / 2];
    state.counters["slowest_of_120_max_us"] = slowest.back();
    Report(state, samples);
}

// Steady frames with the phone open on its contacts page: drawn each frame,
// nothing changing. Allocations counted per frame: over all frames, over the
// frames that draw the kept list, and per frame that builds it anew.
void PhoneOpenFrame(benchmark::State& state) {
    PrepareStreet(static_cast<uint32_t>(state.range(0)), state.range(1));
    TogglePhone(host::OsTickCount());
    phoneState.page = PAGE_CONTACTS;
    phoneRedraw = 1;
    for (int i = 0; i < 3; ++i) {
        QuietNextFrame();
        sim::RunFrames(1);
    }
    std::vector<double> samples;
    const uint64_t before = AllocationCount();
    // Frames that draw the kept list, and those that build it anew (every
    // 250 ms): their allocations apart.
    uint64_t steadyAllocations = 0;
    uint64_t rebuildAllocations = 0;
    size_t rebuilds = 0;
    for (auto _ : state) {
        QuietNextFrame();
        const uint32_t rebuildTick = nextPhoneRebuildTick;
        const uint64_t frameBefore = AllocationCount();
        const double us = TimedFrame();
        const uint64_t made = AllocationCount() - frameBefore;
        if (nextPhoneRebuildTick == rebuildTick) {
            steadyAllocations += made;
        } else {
            rebuildAllocations += made;
            ++rebuilds;
        }
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocations_per_frame"] = static_cast<double>(AllocationCount() - before) / frames;
    state.counters["allocations_per_steady_frame"] =
        static_cast<double>(steadyAllocations) / std::max(1.0, frames - static_cast<double>(rebuilds));
    state.counters["allocations_per_rebuild"] =
        static_cast<double>(rebuildAllocations) / std::max<double>(1.0, static_cast<double>(rebuilds));
    state.counters["phone_open"] = phoneOpen;
    Report(state, samples);
}

// Resident memory of the process in MB (VmRSS) and its peak (VmHWM), after
// the allocator gave back what it holds free.
double StatusMb(const char* field) {
    malloc_trim(0);
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024.0;
    }
    return 0.0;
}

void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// The memory figures are taken in a fresh process of this program that runs
// only this benchmark: in this one, other benchmarks may have made the
// plug-in's process-wide memory resident before the baseline is read, which
// would leave it out of the figures.
constexpr const char* kMemoryChildVariable = "MIREVALE_MEMORY_BENCH_OUT";

// Runs this program again for MemoryAtFullWorld alone; its figures, as
// "name value" lines, come back through a file.
bool MemoryFiguresFromChild(benchmark::State& state) {
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "mirevale-memory-bench.txt";
    std::filesystem::remove(out);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--benchmark_filter=^MemoryAtFullWorld/";
    std::string variable = std::string(kMemoryChildVariable) + "=" + out.string();
    char* argv[] = {self.data(), filter.data(), nullptr};
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
    env.push_back(variable.data());
    env.push_back(nullptr);
    // Its own report is not wanted: the figures come back through the file.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &quiet, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return false;
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream figures(out);
    std::string name;
    double value = 0.0;
    bool any = false;
    while (figures >> name >> value) {
        state.counters[name] = value;
        any = true;
    }
    return any;
}

void MemoryAtFullWorld(benchmark::State& state) {
    const char* childOut = std::getenv(kMemoryChildVariable);
    if (childOut == nullptr) {
        for (auto _ : state) {
            if (!MemoryFiguresFromChild(state)) state.SkipWithError("the measuring process gave no figures");
        }
        return;
    }
    // Large blocks straight from the system and back to it when freed, as the
    // Windows heap does with blocks of this size; glibc would otherwise keep
    // freed Worlds in its heap and count them as resident.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    for (auto _ : state) {
        sim::StartProcess(std::filesystem::temp_directory_path() / "mirevale-memory-bench");
        sim::StartStockPlugin();
        sim::RunFrames(20);
        const double base = StatusMb("VmRSS:");
        {
            World w = world_builders::FullWorld(32768 - kStreetPeds);
            MoveAssignWorld(world, w);
        }
        ResetRuntimeAfterLoad();
        for (int32_t i = 0; i < kStreetPeds; ++i) {
            sim::SpawnAmbientPed(static_cast<int16_t>(7 + i % 200), 4, static_cast<float>(i % 12) * 9.0f,
                                 static_cast<float>(i / 12) * 9.0f, 10.0f);
        }
        sim::RunFrames(40);
        const double filled = StatusMb("VmRSS:");
        worldDirty = 1;
        frameSchedule.nextWorldFlushTick = sim::OsState().tick;
        sim::RunFrames(1);  // the autosave's copy
        FinishAutosave();
        const double afterAutosave = StatusMb("VmRSS:");
        sim::SaveToSlot(1);
        const double afterSave = StatusMb("VmRSS:");
        ResetPeak();
        sim::LoadFromSlot(1);
        sim::RunFrames(2);  // binds the slot's World
        const double peak = StatusMb("VmHWM:");
        const double afterLoad = StatusMb("VmRSS:");
        worldDirty = 1;
        frameSchedule.nextWorldFlushTick = sim::OsState().tick;
        sim::RunFrames(1);
        FinishAutosave();
        const double afterNextAutosave = StatusMb("VmRSS:");
        state.counters["records"] = static_cast<double>(world.persons.size());
        state.counters["filled_mb"] = filled - base;
        state.counters["after_autosave_mb"] = afterAutosave - base;
        state.counters["after_save_mb"] = afterSave - base;
        state.counters["after_load_mb"] = afterLoad - base;
        state.counters["after_next_autosave_mb"] = afterNextAutosave - base;
        state.counters["load_peak_mb"] = peak - base;
    }
    std::ofstream out(childOut);
    for (const auto& [name, counter] : state.counters) out << name << ' ' << counter.value << '\n';
}

}  // namespace

// Each class over the three Worlds, as per-frame figures of manual timing.
// The played Worlds of each size, and the full one of contacts only.
void OverWorlds(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> sizes, int64_t frames) {
    for (int64_t size : sizes) b->Args({size, kPlayedContacts});
    b->Args({*(sizes.end() - 1), kEveryone});
    b->UseManualTime()->Iterations(frames)->Unit(benchmark::kMicrosecond);
}
void EachWorld(benchmark::internal::Benchmark* b) { OverWorlds(b, {0, 12000, 32768}, 1000); }
void EachWorldFewFrames(benchmark::internal::Benchmark* b) { OverWorlds(b, {0, 12000, 32768}, 30); }
void EachWorldColdFrames(benchmark::internal::Benchmark* b) { OverWorlds(b, {0, 12000, 32768}, 300); }
// N - 1 and N - 5 persons before the arrivals: a full World after them.
void OneShortOfEachWorld(benchmark::internal::Benchmark* b) { OverWorlds(b, {0, 11999, 32767}, 200); }
void FiveShortOfEachWorld(benchmark::internal::Benchmark* b) { OverWorlds(b, {0, 11995, 32763}, 200); }
void LoadsOfEachWorld(benchmark::internal::Benchmark* b) { OverWorlds(b, {12000, 32768}, 8); }
void OneRunOfPlay(benchmark::internal::Benchmark* b) { OverWorlds(b, {0, 12000, 32768}, 1); }

BENCHMARK(PlainFrame)->Apply(EachWorld);
BENCHMARK(ColdPlainFrame)->Apply(EachWorldColdFrames);
BENCHMARK(TalkingFrame)->Apply(EachWorld);
BENCHMARK(RegistrationFrame)->Apply(EachWorld);
BENCHMARK(PresenceSweepFrame)->Apply(EachWorld);
BENCHMARK(MinuteStepFrame)->Apply(EachWorld);
BENCHMARK(WorldLogFrame)->Apply(EachWorld);
BENCHMARK(AutosaveFrame)->Apply(EachWorldFewFrames);
BENCHMARK(FirstAutosaveAfterLoad)->Apply(LoadsOfEachWorld);
BENCHMARK(OneNewPed)->Apply(OneShortOfEachWorld);
BENCHMARK(FiveNewPeds)->Apply(FiveShortOfEachWorld);
BENCHMARK(FullWorldNothingRecyclable)
    ->Arg(kPlayedContacts)
    ->Arg(kEveryone)
    ->UseManualTime()
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(StreetActionFrame)->Apply(EachWorldFewFrames);
BENCHMARK(ConsequenceFrame)->Apply(EachWorldFewFrames);
BENCHMARK(IntroductionFrame)->Apply(EachWorldFewFrames);
BENCHMARK(IntroductionNearFrame)->Apply(EachWorldFewFrames);
BENCHMARK(StoryStartFrame)->Apply(EachWorldFewFrames);
BENCHMARK(ActivityStartFrame)->Apply(EachWorldFewFrames);
BENCHMARK(FirstFramesAfterLoad)->Apply(LoadsOfEachWorld);
BENCHMARK(PhoneOpenFrame)->Apply(EachWorld);
BENCHMARK(AllFramesOfPlay)->Apply(OneRunOfPlay);
BENCHMARK(MachineStalls)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(MachineMemoryStalls)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemoryAtFullWorld)->Iterations(1)->Unit(benchmark::kMillisecond);
