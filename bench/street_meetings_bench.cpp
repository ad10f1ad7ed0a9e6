// Per-frame cost of the meetings, the battery event, the side-event attempt
// and the street overlay against the largest World (32768 persons, 65536
// connections): eight meetings on their way, a battery event held, the full
// ped and vehicle pools. Their work scales with the appointments (at most 8),
// the pools (140 peds, 110 vehicles) and the drawn rows, never with the World,
// and the frame updates must not allocate.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "world/registry.h"
#include "world/world.h"
#include "phone/activities.h"
#include "phone/appointments.h"
#include "phone/meetings.h"
#include "phone/phone_state.h"
#include "street/battery_event.h"
#include "street/side_events.h"
#include "street/street_overlay.h"
#include "sim/sim.h"
#include "sim/sim_session.h"
#include "bench/allocations.h"
#include "tests/world/registration_frames.h"

namespace {

constexpr float kVenueX = 2397.0f;
constexpr float kVenueY = -1898.0f;
constexpr float kGround = 13.5f;
constexpr float kStand = 14.5f;

void FillWorld() {
    while (world.persons.size() < kMaxPersons) AddPersonRecord(world, 0);
    world.connections.reserve(kMaxConnections);
    for (uint32_t i = 0; world.connections.size() < kMaxConnections; ++i) {
        uint32_t a = i % 32000 + 1;
        world.connections.push_back(Connection{a, a + 1 + i / 32000, 0});
    }
}

// The street by the Cluckin' Bell, eight contacts invited there and walking,
// a stranger by a parked car holding out for help, the rest of the ped pool
// and the vehicle pool full of bystanders and parked cars.
void PrepareStreet() {
    static const std::filesystem::path root = std::filesystem::temp_directory_path() / "mirevale-meetings-bench";
    sim::StartProcess(root);
    sim::StartStockPlugin();
    sim::RunFrames(1);
    sim::Game& game = sim::GameState();
    game.tasksRun = true;
    sim::AddStreet(kVenueX, kVenueY, kGround, 60.0f);
    game.peds[0].position = host::HostVec3{2388.0f, -1896.0f, kStand};
    game.cameraPosition = host::HostVec3{2388.0f, -1914.0f, kStand + 1.0f};
    for (int i = 0; i < 8; ++i) {
        sim::SpawnAmbientPed(7, 4, 2370.0f + 4.0f * static_cast<float>(i), -1860.0f, kStand);
    }
    int32_t stranger = sim::SpawnAmbientPed(9, 5, 2388.0f, -1886.0f, kStand);
    sim::SpawnVehicle(400, 2391.0f, -1886.0f, kStand, 3);
    for (int i = 0;
         game.peds.size() > 0 && sim::SpawnAmbientPed(7, 4, 2300.0f + static_cast<float>(i % 20) * 3.0f,
                                                      -1800.0f + static_cast<float>(i / 20) * 3.0f, kStand) >= 0;
         ++i) {
    }
    for (int i = 0; sim::SpawnVehicle(400, 2200.0f + static_cast<float>(i) * 6.0f, -1700.0f, kStand, 3) >= 0; ++i) {
    }
    registration_frames::RegisterLikeTheTick(host::HostPedPool(), host::HostGetPlayerPed());
    for (uint32_t id = 1; id <= 8; ++id) {
        PersonRecord& p = world.persons[id - 1];
        p.journal = 1;
        p.knowledge |= 1;
        p.affinity = 40;
        phoneState.selectedId = id;
        phoneState.activityChoice = ACTIVITY_MEAL;
        InviteToMeeting(host::HostGetPlayerPed());
        world.appointments.back().msUntilStart = 3600000;  // they stay on their way
    }
    OfferBatteryEvent(host::HostPedPool(), host::HostGetPlayerPed());
    (void)stranger;
    FillWorld();
    sim::RunFrames(60);  // the meetings find their sidewalk, blips and walks
}

void RecordAllocations(benchmark::State& state, uint64_t before) {
    state.counters["allocations_per_frame"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["persons"] = static_cast<double>(world.persons.size());
    state.counters["connections"] = static_cast<double>(world.connections.size());
}

// Eight meetings counted down and walked, every frame.
void MeetingsFrame(benchmark::State& state) {
    PrepareStreet();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    uint64_t before = AllocationCount();
    // Frames of 0 ms: the countdowns stand still, so however many iterations
    // run, the eight meetings stay on their way (16 ms frames would run them
    // out within a million iterations).
    for (auto _ : state) UpdateAppointments(pool, player, 0);
    RecordAllocations(state, before);
    state.counters["active_meetings"] = static_cast<double>(meetingRuntimes.size());
}

// The running battery event kept (and the repair not held), every frame.
void BatteryFrame(benchmark::State& state) {
    PrepareStreet();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    uint64_t before = AllocationCount();
    for (auto _ : state) UpdateBatteryRepair(pool, player);
    RecordAllocations(state, before);
    state.counters["event_running"] = batteryEvent.person != 0 ? 1.0 : 0.0;
}

// A side-event attempt that finds nothing over the full pools: the battery's
// turn with every stranger tried against every car (at most every 8 s of
// free roam).
void SideEventAttempt(benchmark::State& state) {
    PrepareStreet();
    CancelBatteryEvent(false);
    offeredCarSet.clear();
    for (sim::Vehicle& v : sim::GameState().vehicles) v.health = 500.0f;  // no car fits
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    for (auto _ : state) {
        sideEventClock.startedCount = 0;
        benchmark::DoNotOptimize(TryStartSideEvent(pool, player));
    }
    state.counters["persons"] = static_cast<double>(world.persons.size());
}

// The focus panel with a subtitle and the hold panel, laid out every
// rendered frame.
void FocusOverlayLayout(benchmark::State& state) {
    PrepareStreet();
    const PersonRecord& person = world.persons[0];
    StreetOverlayInputs inputs;
    inputs.ready = 1;
    inputs.greetAllowed = 1;
    inputs.relationLabel = "Tanidik";
    inputs.mood = 35;
    DrawList list;
    const std::string speaker = "Ayse";
    const std::string line = "Merhaba! Ne var ne yok?";
    BuildFocusOverlayInto(list, &person, true, speaker, line, true, true, 1200, 1920, 1080, inputs);
    uint64_t before = AllocationCount();
    for (auto _ : state) {
        BuildFocusOverlayInto(list, &person, true, speaker, line, true, true, 1200, 1920, 1080, inputs);
        benchmark::DoNotOptimize(list.rects.data());
    }
    RecordAllocations(state, before);
    state.counters["rects"] = static_cast<double>(list.rects.size());
}

}  // namespace

BENCHMARK(MeetingsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BatteryFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(SideEventAttempt)->Unit(benchmark::kMicrosecond);
BENCHMARK(FocusOverlayLayout)->Unit(benchmark::kMicrosecond);
