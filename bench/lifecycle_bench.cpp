// The known persons' per-frame work at full scale (32768 persons, 65536
// connections): the routine pass (every 1.5 s), the natural restore pick (every
// 15 s) and the due consequences (every 5 s). Each must stay well under 1% of
// a 60 fps frame (167 us) spread over the frames between two runs, and the
// single worst frame is reported too.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "plugin/tick.h"
#include "sim/sim.h"
#include "sim/sim_session.h"
#include "world/consequences.h"
#include "world/registry.h"
#include "world/routines.h"
#include "world/spawning.h"
#include "world/world.h"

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

void RoutinePass(benchmark::State& state) {
    PrepareWorld();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    for (auto _ : state) {
        ResetRoutinesAfterLoad();  // the pass runs at every call
        ClearSpawnRequest();
        UpdateKnownPersons(pool, player);
    }
    state.counters["records"] = static_cast<double>(world.persons.size());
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
            RequestPersonSpawn(id, host::HostVec3{p.position[0], p.position[1], p.position[2]}, false, false);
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

BENCHMARK(RoutinePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameBetweenPasses)->Unit(benchmark::kMicrosecond);
BENCHMARK(NaturalRestorePick)->Unit(benchmark::kMicrosecond);
BENCHMARK(ConsequencePassNoneDue)->Unit(benchmark::kMicrosecond);
BENCHMARK(DueConsequences)->Unit(benchmark::kMicrosecond);

}  // namespace
