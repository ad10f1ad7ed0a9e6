// The largest World the benchmarks measure against: 32768 persons and 65536
// connections, in a new simulated process with the plug-in started.
#pragma once

#include <filesystem>
#include <string>

#include "world/world.h"
#include "sim/sim.h"
#include "sim/sim_session.h"

// A fresh process over a temporary folder of that name, its first frame run.
inline void StartBenchProcess(const std::string& folder) {
    sim::StartProcess(std::filesystem::temp_directory_path() / folder);
    sim::StartStockPlugin();
    sim::RunFrames(1);
}

// Fills the World to its limits: every person record, and connections
// spread over the first 30000 persons.
inline void FillLargestWorld() {
    while (world.persons.size() < kMaxPersons) AddPersonRecord(world, 0);
    world.connections.reserve(kMaxConnections);
    for (uint32_t i = 0; world.connections.size() < kMaxConnections; ++i) {
        world.connections.push_back(Connection{i % 30000 + 1, (i * 7) % 30000 + 1, i % 7});
    }
}
