// Gang standoffs, gang attacks, the combat tuner and the traffic reactions
// against the largest World (32768 persons, 65536 connections) and a full
// street of 139 peds: the standoff upkeep of a frame (its scan at most every
// 400 ms), a combat pass (at most every 750 ms) over armed gang members who
// fight, the traffic pass (at most every 250 ms) with CJ's car among the
// pedestrians, and the frames in between.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "runtime/host/os.h"
#include "world/registry.h"
#include "world/world.h"
#include "street/combat.h"
#include "street/gang_attacks.h"
#include "street/gang_standoffs.h"
#include "street/traffic.h"
#include "sim/sim.h"
#include "sim/sim_session.h"
#include "bench/bench_world.h"
#include "tests/world/registration_frames.h"

namespace {

constexpr int32_t kStreetPeds = 139;

// A full World; 139 peds around CJ: gang members of types 7..16 (armed, half
// of them fighting CJ) or civilians, all registered.
void PrepareGangStreet(int32_t pedType) {
    StartBenchProcess("mirevale-gangs-bench");
    FillLargestWorld();
    sim::Game& game = sim::GameState();
    for (int32_t t = 7; t <= 16; ++t) game.pedTypeRelations[static_cast<size_t>(t)].atPlus12 = 0x1;
    const host::HostAddress player = host::HostGetPlayerPed();
    for (int32_t i = 0; i < kStreetPeds; ++i) {
        const int32_t type = pedType != 0 ? pedType : 7 + i % 10;
        const int32_t slot =
            sim::SpawnAmbientPed(static_cast<int16_t>(7 + i % 200), type, static_cast<float>(i % 12) * 2.0f - 11.0f,
                                 static_cast<float>(i / 12) * 2.0f + 3.0f, 0.0f);
        sim::Ped& ped = game.peds[static_cast<size_t>(slot)];
        ped.weapons[2] = 22 + i % 13;
        ped.currentWeaponSlot = 2;
        ped.fightDwords[host::kPedHostilityMaskA] = 0x1FF81;
        if (pedType == 0 && i % 2 == 0) sim::GiveGameAttack(slot, 1, 1000, player);
    }
    registration_frames::RegisterLikeTheTick(host::HostPedPool(), player);
}

// A frame of the standoff upkeep with the scan due: the attack slots, the
// flag restores, the friend pass and the scan over a street of gang members
// (a standoff opens and is cleared again each time).
void StandoffScanFrame(benchmark::State& state) {
    PrepareGangStreet(0);
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    for (auto _ : state) {
        state.PauseTiming();
        ResetGangTable();
        ClearGangStandoff();
        ResetStandoffTimers();
        state.ResumeTiming();
        UpdateGangStandoff(pool, player);
    }
    state.counters["opened"] = GangStandoffActive() ? 1.0 : 0.0;
}

// The standoff's frames between its passes, a standoff running.
void StandoffUpkeepFrame(benchmark::State& state) {
    PrepareGangStreet(0);
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    ResetStandoffTimers();
    UpdateGangStandoff(pool, player);
    for (auto _ : state) UpdateGangStandoff(pool, player);
    state.counters["members"] = static_cast<double>(gangStandoff.members.size());
}

// A combat pass over the street: half the members fight CJ and are tuned
// (up to 32), a busy script lets the idle ones search for targets.
void CombatPassFrame(benchmark::State& state) {
    PrepareGangStreet(0);
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    for (auto _ : state) {
        combatPass.nextPassTick = 0;
        UpdateCombatAI(pool, player, false, state.range(0) != 0);
    }
    state.counters["tuned"] = static_cast<double>(combatOverrides.size());
    RestoreAllPedBehaviourFlags(pool);
}

// The combat tuner's frames between passes.
void CombatIdleFrame(benchmark::State& state) {
    PrepareGangStreet(0);
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    UpdateCombatAI(pool, player, false, false);
    for (auto _ : state) UpdateCombatAI(pool, player, false, false);
    RestoreAllPedBehaviourFlags(pool);
}

// A traffic pass with CJ driving at 25 m/s along +x among 139 known
// pedestrians who all stand 3 m or more beside his path: every one goes
// through the geometry and none reacts.
void TrafficPassFrame(benchmark::State& state) {
    PrepareGangStreet(4);
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    sim::Game& game = sim::GameState();
    const int32_t car = sim::SpawnVehicle(400, 0, 0, 0, 3);
    sim::PutPedInVehicle(game.playerIndex, car, -1);
    game.vehicles[static_cast<size_t>(car)].moveSpeed = host::HostVec3{0.5f, 0, 0};
    for (auto _ : state) {
        trafficReactions.nextPassTick = 0;
        UpdateTrafficReactions(pool, player);
    }
}

}  // namespace

BENCHMARK(StandoffScanFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(StandoffUpkeepFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(CombatPassFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(CombatIdleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(TrafficPassFrame)->Unit(benchmark::kMicrosecond);
