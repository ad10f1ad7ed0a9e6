// Contacts' requests, birthdays and romance at full scale (32768 persons,
// 65536 connections): the once-a-second requests pass (the birthday search
// over every record and a request attempt over every contact), the
// once-a-second relationship pass, and the ceremony's per-frame checks.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "runtime/host/os.h"
#include "world/world.h"
#include "phone/appointments.h"
#include "phone/requests.h"
#include "phone/romance.h"
#include "sim/sim.h"
#include "sim/sim_draw.h"
#include "sim/sim_session.h"

namespace {

constexpr uint32_t kPersons = 32768;
constexpr uint32_t kConnections = 65536;

// Every fourth person a contact; no one has a birthday mail due (the day is
// marked for nobody and every contact's affinity is below 20), so each pass
// walks the whole World; person 1 is CJ's fiancee.
void PrepareWorld() {
    static const std::filesystem::path root = std::filesystem::temp_directory_path() / "mirevale-requests-bench";
    sim::StartProcess(root);
    sim::StartStockPlugin();
    sim::RunFrames(1);
    for (uint32_t i = 0; i < kPersons; ++i) {
        PersonRecord& p = AddPersonRecord(world, static_cast<uint8_t>(i & 1));
        p.present = 1;
        p.journal = i % 4 == 0 ? 1 : 0;
        p.affinity = 10;
    }
    world.connections.reserve(kConnections);
    for (uint32_t i = 0; i < kConnections; ++i) {
        world.connections.push_back(Connection{i % kPersons + 1, (i * 7 + 1) % kPersons + 1, i % 3});
    }
    PersonRecord& her = world.persons[0];
    her.female = 1;
    her.journal = 1;
    her.romanceLevel = 3;
    her.affinity = 90;
    her.commitment = COMMIT_ENGAGED;
    her.partnerSince = 1;
    world.clock = 500000;
    sim::ScreenState().hour = 12;
}

// One pass of the requests update: mood fade, expiry, the birthday search, a
// request attempt (no contact qualifies), the pickup and the district mood.
void RequestsPass(benchmark::State& state) {
    PrepareWorld();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    for (auto _ : state) {
        ResetRequestsForNewProcess();
        UpdateRequestsAndBirthdays(pool, player);
    }
}

// The frames between two passes.
void RequestsBetweenPasses(benchmark::State& state) {
    PrepareWorld();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    UpdateRequestsAndBirthdays(pool, player);
    for (auto _ : state) UpdateRequestsAndBirthdays(pool, player);
}

// A request attempt that asks all 8192 contacts in turn: each is refused.
void RequestAttemptOverAllContacts(benchmark::State& state) {
    PrepareWorld();
    for (auto _ : state) {
        uint32_t asked = 0;
        for (uint32_t id = 1; id <= kPersons; id += 4) asked += CreateRequest(world, id, id) ? 1 : 0;
        benchmark::DoNotOptimize(asked);
    }
}

void RelationshipPass(benchmark::State& state) {
    PrepareWorld();
    for (auto _ : state) {
        ResetRelationshipsForNewProcess();
        UpdateRelationshipStates();
    }
}

// What the ceremony asks of the World in each of its frames: her own bond and
// the venue appointment (no scan of the World).
void CeremonyFrameChecks(benchmark::State& state) {
    PrepareWorld();
    const PersonRecord& her = world.persons[0];
    for (auto _ : state) {
        bool holds = IsCloseBondOf(her) && IsSingleEligible(her) && IsAtCeremonyVenue(world, her);
        benchmark::DoNotOptimize(holds);
    }
}

// Once a second during the ceremony: another romance searched in every record.
void CeremonyRivalScan(benchmark::State& state) {
    PrepareWorld();
    for (auto _ : state) benchmark::DoNotOptimize(HasOtherRomance(world, 1));
}

BENCHMARK(RequestsPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(RequestsBetweenPasses)->Unit(benchmark::kMicrosecond);
BENCHMARK(RequestAttemptOverAllContacts)->Unit(benchmark::kMicrosecond);
BENCHMARK(RelationshipPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(CeremonyFrameChecks)->Unit(benchmark::kMicrosecond);
BENCHMARK(CeremonyRivalScan)->Unit(benchmark::kMicrosecond);

}  // namespace
