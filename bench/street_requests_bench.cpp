// Street requests against the largest World (32768 persons, 65536
// connections) and a full street of 139 peds: the frames of an offered and of
// a running ride, and the starts, whose person scan walks the ped pool and
// whose ride destination may walk the whole World (the worst case: the only
// fitting person is the last record).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "runtime/host/os.h"
#include "world/registry.h"
#include "world/world.h"
#include "phone/romance.h"
#include "street/running_requests.h"
#include "street/street_requests.h"
#include "sim/sim.h"
#include "sim/sim_draw.h"
#include "sim/sim_session.h"
#include "tests/world/registration_frames.h"

namespace {

constexpr int32_t kStreetPeds = 139;

// CJ at the wheel of his car at the origin, the street full, the World full;
// only the last record stands 500 m away, present.
int32_t PrepareRideStreet() {
    static const std::filesystem::path root = std::filesystem::temp_directory_path() / "mirevale-requests-bench";
    sim::StartProcess(root);
    sim::StartStockPlugin();
    sim::RunFrames(1);
    const int32_t car = sim::SpawnVehicle(400, 0.0f, 0.0f, 0.0f, 3);
    sim::PutPedInVehicle(sim::GameState().playerIndex, car, -1);
    for (int32_t i = 0; i < kStreetPeds; ++i) {
        sim::SpawnAmbientPed(7, 4, static_cast<float>(i % 12) * 2.0f - 11.0f, static_cast<float>(i / 12) * 2.0f + 4.0f,
                             0.0f);
    }
    registration_frames::RegisterLikeTheTick(host::HostPedPool(), host::HostGetPlayerPed());
    while (world.persons.size() < kMaxPersons) AddPersonRecord(world, 0);
    world.connections.reserve(kMaxConnections);
    for (uint32_t i = 0; world.connections.size() < kMaxConnections; ++i) {
        world.connections.push_back(Connection{i % 30000 + 1, (i * 7) % 30000 + 1, i % 7});
    }
    for (PersonRecord& p : world.persons.AllForWriting()) p.present = 0;
    PersonRecord& last = world.persons.back();
    last.present = 1;
    last.position = Vec3f{0.0f, 500.0f, 0.0f};
    return car;
}

void RideRequestStart(benchmark::State& state) {
    PrepareRideStreet();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    bool started = false;
    for (auto _ : state) {
        started = StartStreetRequest(pool, player, HELP_RIDE);
        state.PauseTiming();
        CancelLifeOffer();
        state.ResumeTiming();
    }
    state.counters["started"] = started ? 1.0 : 0.0;
    state.counters["persons"] = static_cast<double>(world.persons.size());
}

void NightCallStart(benchmark::State& state) {
    PrepareRideStreet();
    sim::PutPedInVehicle(sim::GameState().playerIndex, 0, -1);
    sim::GameState().peds[static_cast<size_t>(sim::GameState().playerIndex)].vehicle = -1;
    sim::GameState().vehicles[0].driver = -1;
    sim::AddStockHouseEntrances();
    sim::AddEntrance("HOUSE", {29.0f, 39.0f, 31.0f, 41.0f}, 0.0f, 0x1000, 3);
    sim::ScreenState().hour = 23;
    sim::GameState().femaleModels.insert(7);
    for (int32_t i = 1; i <= kStreetPeds; ++i) sim::GameState().peds[static_cast<size_t>(i)].type = 22;
    for (PersonRecord& p : world.persons.AllForWriting()) p.female = 1;
    // Arg 1: the cooldown list full of 256 other women, each of the street's
    // candidates looked up in it.
    TickCooldownList others;
    const uint32_t now = host::OsTickCount();
    if (state.range(0) == 1) {
        for (uint32_t i = 0; i < kMaxNightCallCooldowns; ++i) others.push_back(TickCooldown{20000 + i, now + 600000});
    }
    nightCallCooldowns = others;
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    bool started = false;
    for (auto _ : state) {
        started = StartStreetRequest(pool, player, HELP_VISIT);
        state.PauseTiming();
        CancelLifeOffer();
        ResetNightCalls();
        nightCallCooldowns = others;
        state.ResumeTiming();
    }
    state.counters["started"] = started ? 1.0 : 0.0;
}

// CJ on foot greets his partner, the street's first person, among the
// game's house doors: the home offer's checks, the nearest-door search over
// the entrance pool and the opened offer (closed again between runs).
void RomanceHomeOffer(benchmark::State& state) {
    PrepareRideStreet();
    sim::TakePedOutOfVehicle(sim::GameState().playerIndex);
    sim::AddStockHouseEntrances();
    sim::AddEntrance("HOUSE", {29.0f, 39.0f, 31.0f, 41.0f}, 0.0f, 0x1000, 3);
    PersonRecord& her = world.persons[0];
    her.female = 1;
    her.romanceLevel = 3;
    her.dates = 4;
    her.affinity = 60;
    PedRef ref;
    FindPedForIdentity(1, ref);
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    const host::HostAddress ped = PedRefAddress(pool, ref);
    bool offered = false;
    for (auto _ : state) {
        offered = OfferRomanceHome(pool, player, ped, her);
        state.PauseTiming();
        CancelLifeOffer();
        state.ResumeTiming();
    }
    state.counters["offered"] = offered ? 1.0 : 0.0;
}

// A frame of the session: the offer waiting for CJ, or the ride under way.
void RequestFrame(benchmark::State& state) {
    const int32_t car = PrepareRideStreet();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    const bool started = StartStreetRequest(pool, player, HELP_RIDE);
    if (state.range(0) == 1) {
        lifeOffer.state = OFFER_ACCEPTED;
        lifeOffer.rideStage = RIDE_DRIVING;
        lifeOffer.vehicle = RefOfLiveVehicle(host::HostVehiclePool(), sim::VehicleAddress(car)).value_or(VehicleRef{});
        sim::PutPedInVehicle(lifeOffer.companion.ped.poolIndex, car, 0);
    }
    for (auto _ : state) {
        lifeOffer.rideMs = 0;  // no stage limit is reached however long the run
        UpdateStreetRequestSession(pool, player, 16);
    }
    state.counters["running"] = lifeOffer.identity != 0 && started ? 1.0 : 0.0;
}

}  // namespace

BENCHMARK(RideRequestStart)->Unit(benchmark::kMicrosecond);
BENCHMARK(NightCallStart)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(RomanceHomeOffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(RequestFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
