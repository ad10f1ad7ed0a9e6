// Street life's per-frame work against the largest World (32768 persons,
// 65536 connections) and a full street of 139 peds: the ambient pass when it
// scans the pool (at most every 12 s) and its upkeep on other frames, the
// dealer prompts, the deferred flights, a running side request and ambush,
// and the scans behind a side request's and an ambush's start.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "runtime/host/os.h"
#include "runtime/voice_clips.h"
#include "world/registry.h"
#include "world/world.h"
#include "street/ambient_lines.h"
#include "street/ambushes.h"
#include "street/fare_directions.h"
#include "street/focus.h"
#include "street/robbery.h"
#include "sim/sim.h"
#include "sim/sim_session.h"
#include "bench/bench_world.h"
#include "tests/world/registration_frames.h"

namespace {

constexpr int32_t kStreetPeds = 139;

void PrepareFullStreet() {
    StartBenchProcess("mirevale-street-bench");
    FillLargestWorld();
    for (int32_t i = 0; i < kStreetPeds; ++i) {
        sim::SpawnAmbientPed(static_cast<int16_t>(7 + i % 200), 4, static_cast<float>(i % 12) * 2.0f - 11.0f,
                             static_cast<float>(i / 12) * 2.0f + 3.0f, 0.0f);
    }
    registration_frames::RegisterLikeTheTick(host::HostPedPool(), host::HostGetPlayerPed());
    // Everyone is known by name, so every scan finds a speaker.
    for (PersonRecord& p : world.persons.AllForWriting()) p.knowledge = 1;
}

// The frame on which the ambient pass scans the pool and a person speaks.
void AmbientScanFrame(benchmark::State& state) {
    PrepareFullStreet();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    for (auto _ : state) {
        state.PauseTiming();
        ResetAmbientLinesForNewProcess();
        interactionCooldownTick = 0;
        subtitle.endTick = 0;
        state.ResumeTiming();
        UpdateAmbientLines(pool, player);
    }
    state.counters["persons"] = static_cast<double>(world.persons.size());
    state.counters["connections"] = static_cast<double>(world.connections.size());
}

// Every other frame: the approach, the outfit watch, the dealer prompts,
// the deferred flights, the side request and the ambush upkeep.
void StreetUpkeepFrame(benchmark::State& state) {
    PrepareFullStreet();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    sim::GameState().money = 1000;
    ambientState.nextAmbientTick = host::OsTickCount() + 600000;
    for (PersonRecord& p : world.persons.AllForWriting()) p.knowledge = 0;  // strangers for the ambush
    const bool ambush = StartAmbush(pool, player, 4);
    for (auto _ : state) {
        UpdateAmbientLines(pool, player);
        SuppressNativeDealerPrompt(pool, player, true);
        RunDeferredReactions(pool, player);
        ContinueSideRequest(pool, player, host::OsTickCount());
        UpdateAmbushOutcome(pool, player);
    }
    state.counters["ambush_running"] = ambush ? 1.0 : 0.0;
}

// The dealer prompts' watch alone, as every free-roam frame runs it: the
// game's yes/no slots empty, as they are in nearly every frame.
void DealerPromptWatch(benchmark::State& state) {
    PrepareFullStreet();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    for (auto _ : state) SuppressNativeDealerPrompt(pool, player, true);
}

// The scans behind a start: the ambush candidates and a side request's asker.
void StartScans(benchmark::State& state) {
    PrepareFullStreet();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    for (PersonRecord& p : world.persons.AllForWriting()) p.knowledge = 0;
    size_t found = 0;
    for (auto _ : state) {
        found = FindAmbushCandidates(pool, player, 1.5f, 45.0f, false).size();
        benchmark::DoNotOptimize(found);
        if (OfferSideRequest(pool, player, 1)) {
            state.PauseTiming();
            CancelSideRequest();
            state.ResumeTiming();
        }
    }
    state.counters["candidates"] = static_cast<double>(found);
}

}  // namespace

BENCHMARK(AmbientScanFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(StreetUpkeepFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(StartScans)->Unit(benchmark::kMicrosecond);
BENCHMARK(DealerPromptWatch)->Unit(benchmark::kNanosecond);
