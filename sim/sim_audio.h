// The simulated DirectShow playback: every filter graph the voice player
// opens, with its file, the volume levels it was given and whether it ran.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct AudioGraphRecord {
    uintptr_t graph = 0;
    std::u16string path;
    uint64_t duration = 0;        // 100-ns units the graph reports
    std::vector<int32_t> levels;  // every put_Volume, hundredths of a decibel
    bool running = false;
    bool closed = false;
};

struct Audio {
    // Fault knobs.
    bool comFails = false;
    int32_t openFailure = 0;  // an HRESULT every open fails with; 0 none
    bool noSeeking = false;
    bool volumeFails = false;
    bool runFails = false;

    uint32_t comInitialisations = 0;
    std::vector<AudioGraphRecord> graphs;  // in opening order
};

Audio& AudioState();
void ResetAudio();
// The record of a graph handle, null when none was opened with it.
AudioGraphRecord* AudioGraphInfo(uintptr_t graph);
// The graphs that ran, in order.
std::vector<AudioGraphRecord> PlayedClips();

}  // namespace sim
