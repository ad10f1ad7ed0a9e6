// The archive's speed on this machine: the autosave writes the whole World on
// the game's thread (one frame at 60 fps is 16 ms), and a profile switch reads
// one back. Worlds of 0, 12000 and 32768 persons; the large ones with every
// list at its cap.
#include <benchmark/benchmark.h>

#include <string>

#include "world/archive.h"
#include "tests/world/world_builders.h"

namespace {

const World& BenchWorld(uint32_t persons) {
    static World empty = ConstructWorld();
    static World medium = world_builders::FullWorld(12000);
    static World full = world_builders::FullWorld(32768);
    return persons == 0 ? empty : persons == 12000 ? medium : full;
}

void WriteToMemory(benchmark::State& state) {
    const World& w = BenchWorld(static_cast<uint32_t>(state.range(0)));
    ArchiveBuffer buffer;  // kept between writes, as the autosave keeps it
    for (auto _ : state) {
        WriteArchive(w, buffer);
        benchmark::DoNotOptimize(buffer.Text().data());
    }
    state.counters["bytes"] = static_cast<double>(buffer.Text().size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.Text().size()));
}

void WriteToFreshBuffer(benchmark::State& state) {
    const World& w = BenchWorld(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        ArchiveBuffer buffer;  // the first write of a run: memory is allocated
        WriteArchive(w, buffer, ArchiveLineEnd::CrLf);
        benchmark::DoNotOptimize(buffer.Text().data());
    }
}

void ReadBack(benchmark::State& state) {
    std::string text;
    WriteArchive(BenchWorld(static_cast<uint32_t>(state.range(0))), text);
    for (auto _ : state) {
        World w = ReadArchive(text);
        benchmark::DoNotOptimize(w.persons.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

BENCHMARK(WriteToMemory)->Arg(0)->Arg(12000)->Arg(32768)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteToFreshBuffer)->Arg(0)->Arg(12000)->Arg(32768)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBack)->Arg(0)->Arg(12000)->Arg(32768)->Unit(benchmark::kMillisecond);

}  // namespace
