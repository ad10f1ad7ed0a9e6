// The state folder's size after a day of play: a World of 12000 persons
// (every list at its cap) saved 144 times, once every 10 game minutes, into
// one slot or in turn into three, with an autosave of the live file before
// each save. The counters give the worlds folder's bytes, files and key
// folders at the end; kept keys are bounded by the slots, not by the saves.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "world/autosave_writer.h"
#include "world/profiles.h"
#include "sim/sim_saves.h"
#include "sim/sim_session.h"
#include "bench/bench_world.h"
#include "tests/world/world_builders.h"

namespace {

constexpr int kSaves = 144;
constexpr uint32_t kTenGameMinutesMs = 10 * 1000;  // a game minute is a second of play

void SaveSoak(benchmark::State& state) {
    const int slots = static_cast<int>(state.range(0));
    double bytes = 0;
    double files = 0;
    double keyFolders = 0;
    for (auto _ : state) {
        const std::string name = "mirevale-save-soak-" + std::to_string(slots);
        std::filesystem::remove_all(std::filesystem::temp_directory_path() / name);
        StartBenchProcess(name);
        World full = world_builders::FullWorld(12000);
        MoveAssignWorld(world, full);
        for (int i = 0; i < kSaves; ++i) {
            sim::AdvanceTicks(kTenGameMinutesMs);
            world.persons[static_cast<size_t>(i)].meetings += 1;
            worldDirty = 1;
            StartAutosave();
            WaitForAutosaveWrite(kAutosaveWaitMs);
            ServiceAutosave();
            sim::SaveToSlot(1 + i % slots);
        }
        bytes = files = keyFolders = 0;
        const std::filesystem::path worlds = sim::HostPathOnDisk(sim::StateFolder() + u"\\worlds");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(worlds)) {
            if (entry.is_regular_file()) {
                bytes += static_cast<double>(entry.file_size());
                files += 1;
            } else if (entry.is_directory() && IsHex32Key(entry.path().filename().string())) {
                keyFolders += 1;
            }
        }
        sim::EndProcess();
        std::filesystem::remove_all(std::filesystem::temp_directory_path() / name);
    }
    state.counters["worlds_MB"] = bytes / (1024.0 * 1024.0);
    state.counters["files"] = files;
    state.counters["key_folders"] = keyFolders;
}

BENCHMARK(SaveSoak)->Arg(1)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
