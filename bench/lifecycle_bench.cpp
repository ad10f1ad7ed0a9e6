// The known persons' per-frame work at full scale (32768 persons, 65536
// connections): the routine pass (spread over frames, each person every 1.5 s
// or so), the feud attacks (every frame), the street life (every second), the
// natural restore pick (every 15 s) and the due consequences (every 5 s). Each must stay well under 1% of
// a 60 fps frame (167 us) spread over the frames between two runs, and the
// single worst frame is reported too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "world/record_sweep.h"
#include "world/registry.h"
#include "world/world.h"
#include "society/consequences.h"
#include "society/feuds.h"
#include "society/routines.h"
#include "society/spawning.h"
#include "society/street_life.h"
#include "plugin/tick.h"
#include "sim/sim.h"
#include "sim/sim_session.h"

namespace {

constexpr uint32_t kPersons = 32768;
constexpr uint32_t kConnections = 65536;

// A full World around the player at (0, 0): persons spread over 2 km, every
// eighth one a journal person with routine places, half of those near.
void PrepareWorld() {
    static const std::filesystem::path root = std::filesystem::temp_directory_path() / "mirevale-lifecycle-bench";
    sim::StartProcess(root);
    sim::StartStockPlugin();
    sim::RunFrames(1);
    for (uint32_t i = 0; i < kPersons; ++i) {
        PersonRecord& p = AddPersonRecord(world, 0);
        float x = static_cast<float>(static_cast<int32_t>(i * 37 % 2000) - 1000);
        float y = static_cast<float>(static_cast<int32_t>(i * 91 % 2000) - 1000);
        p.present = 1;
        p.model = 7;
        p.pedType = 4;
        p.position = {x, y, 0.0f};
        if (i % 8 == 0) {
            p.journal = 1;
            p.knowledge = 1;
            p.routineAssigned = 1;
            p.home = {x, y, 0.0f};
            p.work = {x + 20.0f, y, 0.0f};
            p.socialSpot = {x, y + 20.0f, 0.0f};
        }
        UpdatePersonCell(p);
    }
    world.connections.reserve(kConnections);
    for (uint32_t i = 0; i < kConnections; ++i) {
        world.connections.push_back(Connection{i % kPersons + 1, (i * 7 + 1) % kPersons + 1, i % 3});
    }
    for (int32_t i = 0; i < 60; ++i) {
        sim::AddPedPathNode(static_cast<float>(i % 10) * 12.0f - 60.0f, static_cast<float>(i / 10) * 12.0f - 36.0f,
                            0.0f);
    }
}

// One whole routine sweep over the World, frame by frame: the time is the
// whole sweep; the mean and worst frame and the frames a sweep takes are
// counters. A sweep visits the contacts (journal persons and persons with a
// routine) a share a frame, and ends in the frame that visits the last one.
void RoutineSweep(benchmark::State& state) {
    PrepareWorld();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    const auto contacts =
        static_cast<uint64_t>(std::count_if(world.persons.begin(), world.persons.end(), [](const PersonRecord& p) {
            return p.journal != 0 || p.routineAssigned != 0;
        }));
    const uint64_t framesPerSweep = (contacts + kSweepVisitsPerFrame - 1) / kSweepVisitsPerFrame;
    double worstUs = 0.0;
    uint64_t frames = 0;
    uint64_t sweeps = 0;
    double totalSeconds = 0.0;
    uint64_t framesOver100Us = 0;
    for (auto _ : state) {
        ResetRoutinesAfterLoad();  // a sweep starts at the next call
        ClearSpawnRequest();
        double sweepSeconds = 0.0;
        for (uint64_t frame = 0; frame < framesPerSweep; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            UpdateKnownPersons(pool, player);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            worstUs = std::max(worstUs, seconds * 1e6);
            if (seconds > 100e-6) ++framesOver100Us;
            sweepSeconds += seconds;
            ++frames;
        }
        ++sweeps;
        totalSeconds += sweepSeconds;
        state.SetIterationTime(sweepSeconds);
    }
    state.counters["records"] = static_cast<double>(world.persons.size());
    state.counters["frames_per_sweep"] = static_cast<double>(frames) / static_cast<double>(sweeps);
    state.counters["mean_frame_us"] = totalSeconds / static_cast<double>(frames) * 1e6;
    state.counters["worst_frame_us"] = worstUs;
    // Share of frames past 100 us: a few on a busy machine are the scheduler's.
    state.counters["frames_over_100us"] = static_cast<double>(framesOver100Us) / static_cast<double>(frames);
}

void FrameBetweenPasses(benchmark::State& state) {
    PrepareWorld();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    UpdateKnownPersons(pool, player);
    for (auto _ : state) UpdateKnownPersons(pool, player);
}

void NaturalRestorePick(benchmark::State& state) {
    PrepareWorld();
    const host::HostVec3 at{0.0f, 0.0f, 0.0f};
    uint32_t now = 1000;
    for (auto _ : state) {
        uint32_t id = PickNaturalRestoreCandidate(now, at, 0);
        if (id != 0) {
            const PersonRecord& p = world.persons[id - 1];
            RequestPersonSpawn(id, host::HostVec3{p.position[0], p.position[1], p.position[2]}, false, SPAWN_NATURAL);
        }
        ClearSpawnRequest();
        spawnCooldowns.clear();
        benchmark::DoNotOptimize(id);
    }
}

// A pass with a full list and nothing due: what almost every pass does.
void ConsequencePassNoneDue(benchmark::State& state) {
    PrepareWorld();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    world.clock = 1000;
    for (uint32_t i = 0; i < 64; ++i) world.consequences.push_back(Consequence{i * 8 + 2, 1, 0, 5000});
    for (auto _ : state) {
        ResetConsequencesAfterLoad();
        ProcessDueConsequences(pool, player, false);
    }
}

// A pass that delivers one: most of it is the archive written afterwards.
void DueConsequences(benchmark::State& state) {
    PrepareWorld();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    world.clock = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        world.consequences.clear();
        for (uint32_t i = 0; i < 63; ++i) world.consequences.push_back(Consequence{i * 8 + 2, 1, 0, 5000});
        world.consequences.push_back(Consequence{9, 1, 0, 900});  // the one due, last in the list
        ResetConsequencesAfterLoad();
        state.ResumeTiming();
        ProcessDueConsequences(pool, player, false);
    }
}

// The ped pool full of bound persons, every fourth at feud but out of reach:
// the per-frame walk of the pool that looks for feuding persons.
void FeudAttacksFrame(benchmark::State& state) {
    PrepareWorld();
    for (int32_t i = 0; i < 100; ++i) {
        const int32_t slot = sim::SpawnAmbientPed(7, 4, 200.0f + static_cast<float>(i), 0.0f, 0.0f);
        const uint32_t id = static_cast<uint32_t>(i * 8 + 1);
        world.persons[id - 1].feud = i % 4 == 0 ? 1 : 0;
        BindPedToIdentity(PedRef{slot, sim::GameState().peds[static_cast<size_t>(slot)].generation, 7}, id);
    }
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    for (auto _ : state) UpdateFeudAttacks(pool, player);
}

// The once-a-second street life pass at its worst: the journal list read
// afresh (every 15 s), 64 life states, 64 connections, and the pool searched
// for a street reaction.
void SocialStreetLifePass(benchmark::State& state) {
    PrepareWorld();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    for (auto _ : state) {
        ResetSocialStreetLife();
        UpdateSocialStreetLife(pool, player);
    }
}

// Passes a second apart as play runs them: the journal list is read afresh at
// every fifteenth.
void SocialStreetLifeSecond(benchmark::State& state) {
    PrepareWorld();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    ResetSocialStreetLife();
    for (auto _ : state) {
        state.PauseTiming();
        sim::AdvanceTicks(1000);
        state.ResumeTiming();
        UpdateSocialStreetLife(pool, player);
    }
}

BENCHMARK(RoutineSweep)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameBetweenPasses)->Unit(benchmark::kMicrosecond);
BENCHMARK(FeudAttacksFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(SocialStreetLifePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(SocialStreetLifeSecond)->Unit(benchmark::kMicrosecond);
BENCHMARK(NaturalRestorePick)->Unit(benchmark::kMicrosecond);
BENCHMARK(ConsequencePassNoneDue)->Unit(benchmark::kMicrosecond);
BENCHMARK(DueConsequences)->Unit(benchmark::kMicrosecond);

}  // namespace
