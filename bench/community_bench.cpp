// The social world's work inside the game's frame, against a full World
// (32768 persons, 65536 connections) and a full street of 139 bound peds: the
// once-a-second district update when a liked district looks for a speaker,
// a deed seen by the street (victim, up to six witnesses, their reactions),
// and community life's frames: the quiet frame, the 2-second scan (rescue
// prompt over the street, meetings over every connection), a full witness
// queue and a running first aid.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "runtime/host/game.h"
#include "runtime/host/os.h"
#include "world/registry.h"
#include "world/world.h"
#include "society/community_memory.h"
#include "society/district_moods.h"
#include "street/community_life.h"
#include "street/rescue.h"
#include "sim/sim.h"
#include "sim/sim_session.h"
#include "tests/world/registration_frames.h"

namespace {

constexpr int32_t kGantonPeds = 139;

// CJ in Ganton among 139 peds 3..40 units away, bound first (identities 1..139),
// then the World filled to 32768 with 65536 connections among the rest.
void PrepareGanton() {
    static const std::filesystem::path root = std::filesystem::temp_directory_path() / "mirevale-community-bench";
    sim::StartProcess(root);
    sim::StartStockPlugin();
    sim::RunFrames(1);
    sim::GameState().peds[0].position = {2300.0f, -1700.0f, 13.0f};
    for (int32_t i = 0; i < kGantonPeds; ++i) {
        sim::SpawnAmbientPed(7, 4, 2304.0f + static_cast<float>(i % 12) * 3.0f,
                             -1696.0f + static_cast<float>(i / 12) * 3.0f, 13.0f);
    }
    registration_frames::RegisterLikeTheTick(host::HostPedPool(), host::HostGetPlayerPed());
    while (world.persons.size() < kMaxPersons) AddPersonRecord(world, 0);
    for (uint32_t i = 0; world.connections.size() < kMaxConnections; ++i) {
        const uint32_t a = 200 + i / 2 % 32000;
        world.connections.push_back(Connection{a, a + 1 + i % 2, 1});
    }
}

// Every bound person remembers an incident and likes CJ too little to speak:
// the whole street is searched and nobody is found.
void DistrictSecondInLikedDistrict(benchmark::State& state) {
    PrepareGanton();
    world.districtMood[1] = 55;
    for (uint32_t id = 1; id <= kGantonPeds; ++id) world.persons[id - 1].incidentId = 1;
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    UpdateDistrictMood(pool, player);
    for (auto _ : state) {
        districtWatch.nextLineTick = 0;
        UpdateDistrictMood(pool, player);
    }
}

// A neutral district: the notice check only.
void DistrictSecondInNeutralDistrict(benchmark::State& state) {
    PrepareGanton();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    for (auto _ : state) UpdateDistrictMood(pool, player);
}

// A robbery in the middle of the crowd: the victim, six witnesses, their
// reactions and the district's mood.
void RobberySeenByTheStreet(benchmark::State& state) {
    PrepareGanton();
    for (auto _ : state) {
        incidentCooldowns.clear();
        witnessReactions.clear();
        ObserveCommunityIncident(60, INCIDENT_ROBBERY);
    }
    state.counters["witness_reactions"] = static_cast<double>(witnessReactions.size());
}

// The same robbery with the incident cooldown list full of 512 other
// incidents still cooling down: the look-up misses and the oldest entry goes
// (the list is put back before each run).
void RobberySeenWithAFullCooldownList(benchmark::State& state) {
    PrepareGanton();
    const uint32_t now = host::OsTickCount();
    TickCooldownList full;
    for (uint32_t i = 0; i < kMaxIncidentCooldowns; ++i) full.push_back(TickCooldown{100000 + i * 8, now + 600000});
    for (auto _ : state) {
        incidentCooldowns = full;
        witnessReactions.clear();
        ObserveCommunityIncident(60, INCIDENT_ROBBERY);
    }
    state.counters["cooldowns"] = static_cast<double>(incidentCooldowns.size());
}

// Community life between its scans: holds, visit, rescue, witnesses, talk.
void CommunityLifeQuietFrame(benchmark::State& state) {
    PrepareGanton();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    for (auto _ : state) {
        communityTimers.scanTick = host::OsTickCount() + 2000;
        UpdateCommunityLife(pool, player);
    }
}

// The 2-second scan: no hurt person in the street, and the walk over all
// 65536 connections, 60 of them between bound persons standing together
// (their news told once, then nothing new to tell).
void CommunityLifeScanFrame(benchmark::State& state) {
    PrepareGanton();
    for (uint32_t a = 1; a <= 60; ++a) world.connections[a] = Connection{a, a + 1, 0};
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    for (auto _ : state) {
        communityTimers.scanTick = 0;
        UpdateCommunityLife(pool, player);
    }
    state.counters["pair_talks"] = PairTalkRunning() ? 1.0 : 0.0;
}

// Sixteen witnesses waiting for their moment.
void CommunityLifeFullWitnessQueue(benchmark::State& state) {
    PrepareGanton();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    const uint32_t now = host::OsTickCount();
    for (uint32_t id = 1; id <= kMaxWitnessReactions; ++id) {
        PedRef ref;
        FindPedForIdentity(id, ref);
        witnessReactions.push_back(WitnessReaction{id, ref, WITNESS_STOP, now + 600000, now + 600000, 0, 0.0f});
    }
    for (auto _ : state) {
        communityTimers.scanTick = now + 600000;
        UpdateCommunityLife(pool, player);
    }
}

// First aid running on a person of the crowd.
void CommunityLifeFirstAidFrame(benchmark::State& state) {
    PrepareGanton();
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    PedRef ref;
    FindPedForIdentity(1, ref);
    sim::GameState().peds[static_cast<size_t>(ref.poolIndex)].position = {2301.0f, -1700.0f, 13.0f};
    rescueState.victim = 1;
    rescueState.ped = ref;
    rescueState.mode = RESCUE_FIRST_AID;
    for (auto _ : state) {
        rescueState.startTick = host::OsTickCount();
        rescueState.firstAidTick = host::OsTickCount();
        communityTimers.scanTick = host::OsTickCount() + 2000;
        UpdateCommunityLife(pool, player);
    }
}

}  // namespace

BENCHMARK(CommunityLifeQuietFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(CommunityLifeScanFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(CommunityLifeFullWitnessQueue)->Unit(benchmark::kMicrosecond);
BENCHMARK(CommunityLifeFirstAidFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(DistrictSecondInLikedDistrict)->Unit(benchmark::kMicrosecond);
BENCHMARK(DistrictSecondInNeutralDistrict)->Unit(benchmark::kMicrosecond);
BENCHMARK(RobberySeenByTheStreet)->Unit(benchmark::kMicrosecond);
BENCHMARK(RobberySeenWithAFullCooldownList)->Unit(benchmark::kMicrosecond);
