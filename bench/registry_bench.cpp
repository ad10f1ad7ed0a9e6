// The registration pass on this machine: it runs every 250 ms inside the
// game's frame, its work spread over the frames until the next pass, so a
// pass with those frames over a full ped pool must stay well under 1% of a
// 60 fps frame (167 us) even against the largest World, and a pass that adds
// nobody must not allocate.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "runtime/ped_refs.h"
#include "world/registry.h"
#include "world/world.h"
#include "sim/sim.h"
#include "sim/sim_session.h"
#include "bench/allocations.h"
#include "tests/world/registration_frames.h"

namespace {

constexpr int32_t kStreetPeds = 139;  // the pool's 140 slots, one of them the player

// A started plug-in with a full street of peds and a World of `records`
// strangers that hold nothing of CJ (so all of them can be recycled).
void PrepareStreet(int64_t records) {
    static const std::filesystem::path root = std::filesystem::temp_directory_path() / "mirevale-registry-bench";
    sim::StartProcess(root);
    sim::StartStockPlugin();
    sim::RunFrames(1);
    for (int64_t i = 0; i < records; ++i) AddPersonRecord(world, 0);
    for (int32_t i = 0; i < kStreetPeds; ++i) {
        sim::SpawnAmbientPed(static_cast<int16_t>(7 + i % 200), 4, static_cast<float>(i % 12) * 9.0f,
                             static_cast<float>(i / 12) * 9.0f, 10.0f);
    }
    registration_frames::RegisterLikeTheTick(host::HostPedPool(), host::HostGetPlayerPed());
}

// Every ped already has its identity: what almost every pass does.
void SteadyPass(benchmark::State& state) {
    PrepareStreet(state.range(0));
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    registration_frames::RegisterLikeTheTick(pool, player);
    uint64_t before = AllocationCount();
    for (auto _ : state) registration_frames::RegisterLikeTheTick(pool, player);
    state.counters["allocations_per_pass"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["records"] = static_cast<double>(world.persons.size());
}

// One ped leaves and a new one arrives each pass: the new one is checked for
// reattachment against every record and, from 12000 records on, takes a
// recycled identity.
void ChurnPass(benchmark::State& state) {
    PrepareStreet(state.range(0));
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    int32_t slot = 1;
    for (auto _ : state) {
        state.PauseTiming();
        sim::RemovePed(slot);
        sim::SpawnAmbientPed(9, 5, 50.0f, 50.0f, 10.0f);
        slot = slot % kStreetPeds + 1;
        state.ResumeTiming();
        registration_frames::RegisterLikeTheTick(pool, player);
    }
    state.counters["records"] = static_cast<double>(world.persons.size());
}

void WorldFootprint(benchmark::State& state) {
    for (auto _ : state) {
        World w = ConstructWorld();
        benchmark::DoNotOptimize(w.persons.data());
    }
    state.counters["person_record_bytes"] = static_cast<double>(sizeof(PersonRecord));
    state.counters["reserved_person_bytes"] = static_cast<double>(sizeof(PersonRecord) * kMaxPersons);
}

}  // namespace

BENCHMARK(SteadyPass)->Arg(0)->Arg(12000)->Arg(32768)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChurnPass)->Arg(0)->Arg(12000)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(WorldFootprint)->Unit(benchmark::kMicrosecond);
