// The social world at full scale (32768 persons, 65536 connections): the
// household rebuild that runs once after every load must stay linear and well
// under 50 ms; a street action on a named person pays one EnsureHousehold; a
// rude phone reply reaches the person's connections.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "runtime/hash.h"
#include "world/connections.h"
#include "world/households.h"
#include "world/reference_index.h"
#include "world/registry.h"
#include "world/sightings.h"
#include "world/story_news.h"
#include "world/world.h"
#include "society/community_memory.h"
#include "society/consequences.h"

namespace {

// `persons` records spread over a 3000 x 3000 square, present and outdoors,
// every `namedEvery`-th with its name learned; `connections` siblinghoods
// (never friends, so every named person looks for a friend or rival) of i with
// i + 1 and i + 2.
World SocialWorld(uint32_t persons, uint32_t connections, uint32_t namedEvery) {
    World w = ConstructWorld();
    for (uint32_t i = 0; i < persons; ++i) {
        PersonRecord& p = AddPersonRecord(w, static_cast<uint8_t>(i & 1));
        p.present = 1;
        p.position = {static_cast<float>(HashMix32(i * 2 + 1) % 3000) - 500.0f,
                      static_cast<float>(HashMix32(i * 2 + 2) % 3000) - 2500.0f, 13.0f};
        if (i % namedEvery == 0) p.knowledge = 1;
    }
    w.connections.reserve(kMaxConnections);
    for (uint32_t i = 0; w.connections.size() < connections; ++i) {
        const uint32_t a = i / 2 % persons + 1;
        const uint32_t b = (a - 1 + 1 + i % 2) % persons + 1;
        w.connections.push_back(Connection{std::min(a, b), std::max(a, b), CONN_SIBLING});
    }
    return w;
}

// Times the rebuild of a fresh copy of source per iteration; the last copy's
// result stays in `last`.
void TimeRebuilds(benchmark::State& state, const World& source, World& last) {
    for (auto _ : state) {
        state.PauseTiming();
        last = source;
        state.ResumeTiming();
        RebuildHouseholds(last);
    }
}

// A full World: no record can be created; every named person links its
// relatives and, while the connection list has room, finds a friend or rival.
// Arguments: one in how many persons is named, the connections to start with.
void BM_HouseholdRebuildFullWorld(benchmark::State& state) {
    const World source =
        SocialWorld(32768, static_cast<uint32_t>(state.range(1)), static_cast<uint32_t>(state.range(0)));
    World last;
    TimeRebuilds(state, source, last);
    state.counters["new_bonds"] = static_cast<double>(last.connections.size() - source.connections.size());
}
BENCHMARK(BM_HouseholdRebuildFullWorld)
    ->Args({1, 65536})
    ->Args({1, 40000})
    ->Args({8, 40000})
    ->Unit(benchmark::kMillisecond);

// Linear growth: every person named and indoors (so the work per person is
// the same at every size: links and a friend or rival, no relatives), 1.25
// connections per person, on a square whose area grows with the count.
void BM_HouseholdRebuildScaling(benchmark::State& state) {
    const uint32_t persons = static_cast<uint32_t>(state.range(0));
    World source = SocialWorld(persons, persons + persons / 4, 1);
    const float side = 3000.0f * std::sqrt(static_cast<float>(persons) / 32768.0f);
    for (PersonRecord& p : source.persons.AllForWriting()) {
        p.area = 1;
        p.position[0] = std::fmod(p.position[0] + 500.0f, side);
        p.position[1] = std::fmod(p.position[1] + 2500.0f, side);
    }
    World last;
    TimeRebuilds(state, source, last);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HouseholdRebuildScaling)
    ->Arg(4096)
    ->Arg(8192)
    ->Arg(16384)
    ->Arg(32768)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Room for relatives: the named persons of 22000 records get households until
// the World holds 32768.
void BM_HouseholdRebuildCreatingRelatives(benchmark::State& state) {
    const World source = SocialWorld(22000, 44000, 4);
    World last;
    TimeRebuilds(state, source, last);
    state.counters["relatives"] = static_cast<double>(last.persons.size() - source.persons.size());
}
BENCHMARK(BM_HouseholdRebuildCreatingRelatives)->Unit(benchmark::kMillisecond);

// One street action on a named person of a full World with its household
// already there (what every later action on it costs).
void BM_EnsureHouseholdFullWorld(benchmark::State& state) {
    World w = SocialWorld(32768, 65536, 8);
    RebuildHouseholds(w);
    for (auto _ : state) {
        GenerateHousehold(w, 1);
        benchmark::DoNotOptimize(w.connections.size());
    }
}
BENCHMARK(BM_EnsureHouseholdFullWorld)->Unit(benchmark::kMicrosecond);

// The same on the live World, as a street action has it: its connections
// are read through the World's reference index (built at the load).
void BM_EnsureHouseholdLiveFullWorld(benchmark::State& state) {
    World w = SocialWorld(32768, 65536, 8);
    RebuildHouseholds(w);
    MoveAssignWorld(world, w);
    ResetSpatialIndex();
    RefreshReferenceIndex(world);
    for (auto _ : state) {
        EnsureHousehold(1);
        benchmark::DoNotOptimize(world.connections.size());
    }
    World empty = ConstructWorld();
    MoveAssignWorld(world, empty);
    ResetSpatialIndex();
}
BENCHMARK(BM_EnsureHouseholdLiveFullWorld)->Unit(benchmark::kMicrosecond);

// A street action on a person met for the first time, on the live World:
// no household yet, so the nearest independent person within 180 units is
// looked for, to become its friend or rival. 40000 connections leave room
// for the bonds made; each iteration takes the next person.
void BM_FirstBondLiveFullWorld(benchmark::State& state) {
    World w = SocialWorld(32768, 40000, 32768);
    MoveAssignWorld(world, w);
    ResetSpatialIndex();
    RefreshReferenceIndex(world);
    uint32_t next = 0;
    const size_t before = world.connections.size();
    for (auto _ : state) {
        next = (next + 7919) % 32768;
        EnsureHousehold(next + 1);
        benchmark::DoNotOptimize(world.connections.size());
    }
    state.counters["bonds"] = static_cast<double>(world.connections.size() - before);
    World empty = ConstructWorld();
    MoveAssignWorld(world, empty);
    ResetSpatialIndex();
}
BENCHMARK(BM_FirstBondLiveFullWorld)->Iterations(4000)->Unit(benchmark::kMicrosecond);

// A story's introduction on the live World: the nearest stranger within
// 1000 units who fits is looked for among 32768 persons spread over the
// square. Argument 1: every stranger fits (so one is found close by);
// 0: none does (anger 1), so every record within 1000 units is looked at.
void BM_IntroductionLiveFullWorld(benchmark::State& state) {
    World w = SocialWorld(32768, 40000, 32768);
    for (PersonRecord& p : w.persons.AllForWriting()) {
        p.pedType = 4;
        p.anger = state.range(0) != 0 ? 0 : 1;
    }
    MoveAssignWorld(world, w);
    ResetSpatialIndex();
    RefreshReferenceIndex(world);
    uint32_t next = 0;
    const size_t before = world.connections.size();
    for (auto _ : state) {
        state.PauseTiming();
        next = (next + 7919) % 32768;
        PersonRecord& p = world.persons[next];
        p.journal = 1;
        p.knowledge |= 1u;
        p.affinity = 40;
        p.anger = 0;
        p.flags = 0;
        state.ResumeTiming();
        uint32_t cash = 0;
        benchmark::DoNotOptimize(ApplyConsequence(world, Consequence{next + 1, 7, 0, world.clock}, cash));
    }
    state.counters["introduced"] = static_cast<double>(world.connections.size() - before);
    World empty = ConstructWorld();
    MoveAssignWorld(world, empty);
    ResetSpatialIndex();
}
BENCHMARK(BM_IntroductionLiveFullWorld)->Arg(1)->Arg(0)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// A rude phone reply: the mood, then every connection of the person hears it.
void BM_RudeReplyFullWorld(benchmark::State& state) {
    World w = SocialWorld(32768, 65536, 8);
    for (auto _ : state) {
        w.clock += 30;
        w.persons[99].blocked = 0;
        w.persons[99].provocations = 0;
        benchmark::DoNotOptimize(ApplyReplyMood(w, 100, REPLY_RUDE));
    }
}
BENCHMARK(BM_RudeReplyFullWorld)->Unit(benchmark::kMicrosecond);

// The news pages' filter over 192 headlines, and a sighting into a full list.
void BM_NewsAndSightings(benchmark::State& state) {
    World w = SocialWorld(32768, 65536, 1);
    for (PersonRecord& p : w.persons.AllForWriting()) p.journal = 1;
    for (uint32_t i = 0; i < kMaxStoryNews; ++i) {
        w.clock += 60;
        AddStoryNews(w, i + 1, NEWS_SICK, 0);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(CollectStoryNews(w, 0).size());
        w.clock += 1;
        benchmark::DoNotOptimize(RecordSighting(w, 5, 6, 1.0f, 2.0f, 3.0f));
    }
}
BENCHMARK(BM_NewsAndSightings)->Unit(benchmark::kMicrosecond);

}  // namespace
