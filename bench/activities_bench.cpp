// Per-frame cost of a running activity against the largest World (32768
// persons, 65536 connections): a walk with the partner beside CJ (follow,
// odometer, chat), a drive with the partner aboard (crash watch, odometer),
// and the eating-task sweep with its list full. The work is one partner, one
// car and at most eight listed tasks, never the World, and a frame must not
// allocate.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "runtime/ped_tasks.h"
#include "world/registry.h"
#include "world/world.h"
#include "phone/activities.h"
#include "phone/appointments.h"
#include "phone/meal_scene.h"
#include "sim/sim.h"
#include "sim/sim_session.h"
#include "bench/allocations.h"
#include "tests/world/registration_frames.h"

namespace {

constexpr float kStand = 14.5f;

void FillWorld() {
    while (world.persons.size() < kMaxPersons) AddPersonRecord(world, 0);
    world.connections.reserve(kMaxConnections);
    for (uint32_t i = 0; world.connections.size() < kMaxConnections; ++i) {
        uint32_t a = i % 32000 + 1;
        world.connections.push_back(Connection{a, a + 1 + i / 32000, 0});
    }
}

// CJ by the Cluckin' Bell with a contact 3 m away, the full ped pool around,
// and the activity started with her.
int32_t PrepareActivity(uint32_t activity, bool inCar) {
    static const std::filesystem::path root = std::filesystem::temp_directory_path() / "mirevale-activities-bench";
    sim::StartProcess(root);
    sim::StartStockPlugin();
    sim::RunFrames(1);
    sim::Game& game = sim::GameState();
    sim::AddStreet(2397.0f, -1898.0f, 13.5f, 60.0f);
    game.peds[0].position = host::HostVec3{2388.0f, -1896.0f, kStand};
    const int32_t partner = sim::SpawnAmbientPed(9, 5, 2388.0f, -1893.0f, kStand);
    for (int i = 0; sim::SpawnAmbientPed(7, 4, 2300.0f + static_cast<float>(i % 20) * 3.0f,
                                         -1800.0f + static_cast<float>(i / 20) * 3.0f, kStand) >= 0;
         ++i) {
    }
    registration_frames::RegisterLikeTheTick(host::HostPedPool(), host::HostGetPlayerPed());
    PersonRecord& p = world.persons[0];
    p.journal = 1;
    p.affinity = 40;
    p.present = 1;
    AddAppointment(world, 1, 2387.0f, -1898.0f, kStand, 0, 480000);
    world.appointments.back().state = APPT_DUE;
    world.appointments.back().activity = activity;
    const sim::Ped& ped = game.peds[static_cast<size_t>(partner)];
    StartActivity(world.appointments.back(), PedRef{partner, ped.generation, ped.model}, 1);
    if (inCar) {
        const int32_t car = sim::SpawnVehicle(400, 2390.0f, -1896.0f, kStand, 3);
        sim::PutPedInVehicle(0, car, -1);
        sim::PutPedInVehicle(partner, car, 0);
        activityState.vehicle = VehicleRef{car, game.vehicles[static_cast<size_t>(car)].generation, 400};
        activityState.stage = STAGE_ABOARD;
    }
    FillWorld();
    return partner;
}

void RecordAllocations(benchmark::State& state, uint64_t before) {
    state.counters["allocations_per_frame"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["persons"] = static_cast<double>(world.persons.size());
    state.counters["connections"] = static_cast<double>(world.connections.size());
    state.counters["running"] = activityState.partner != 0 ? 1.0 : 0.0;
}

// A walk with the partner beside CJ, every frame.
void WalkFrame(benchmark::State& state) {
    PrepareActivity(ACTIVITY_WALK, false);
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    UpdateActivity(pool, player);  // the first attend task
    uint64_t before = AllocationCount();
    for (auto _ : state) UpdateActivity(pool, player);
    RecordAllocations(state, before);
}

// A drive with the partner aboard, every frame.
void DriveFrame(benchmark::State& state) {
    PrepareActivity(ACTIVITY_DRIVE, true);
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    UpdateActivity(pool, player);
    uint64_t before = AllocationCount();
    for (auto _ : state) UpdateActivity(pool, player);
    RecordAllocations(state, before);
}

// The eating and gesture sweep with eight tasks listed, none run out yet.
void EatTaskSweep(benchmark::State& state) {
    PrepareActivity(ACTIVITY_MEAL, false);
    const host::HostPool pool = host::HostPedPool();
    for (int32_t i = 1; eatTasks.size() < kMaxEatTasks && i < pool.size; ++i) {
        const sim::Ped& ped = sim::GameState().peds[static_cast<size_t>(i)];
        if (ped.used) PlayEatAnimation(pool, PedRef{i, ped.generation, ped.model});
    }
    uint64_t before = AllocationCount();
    for (auto _ : state) StopEatTasks(pool, false);
    RecordAllocations(state, before);
    state.counters["eat_tasks"] = static_cast<double>(eatTasks.size());
}

}  // namespace

BENCHMARK(WalkFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(DriveFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(EatTaskSweep)->Unit(benchmark::kMicrosecond);
