// The simulated DirectShow playback. A clip's duration comes from its WAV
// header when the file is a WAV file, else from the voice clip table (an mp3
// or a file the simulator cannot read), else the graph has none.
#include "sim/sim_audio.h"

#include <fstream>
#include <iterator>

#include "runtime/host/audio.h"
#include "runtime/paths.h"
#include "runtime/voice_clips.h"
#include "sim/sim.h"

namespace sim {

namespace {
// The host functions below and the sim accessors share this state. Code here only appends graphs
// until ResetAudio replaces the whole object.
Audio audio;

constexpr uintptr_t kFirstGraph = 0x30000000;
constexpr uint64_t kUnitsPerSecond = 10000000;
constexpr uint64_t kUnitsPerMs = 10000;

// Each char goes through uint8_t first, since a signed char of 0x80 or more would sign-extend over
// the higher bytes. The caller makes sure four bytes exist at `at`.
uint32_t LittleEndian32(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

// Duration of a RIFF WAVE file from its byte rate and data size; 0 when the
// bytes are not one.
uint64_t WavDuration(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return 0;
    uint32_t byteRate = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = LittleEndian32(bytes, at + 4);
        // The byte rate lies 8 bytes into the chunk's body, so at + 16, and needs the file to
        // reach at + 20.
        if (bytes.compare(at, 4, "fmt ") == 0 && at + 20 <= bytes.size()) byteRate = LittleEndian32(bytes, at + 16);
        if (bytes.compare(at, 4, "data") == 0) {
            // Needs the format chunk to come before the data chunk, else the result is 0. Widened
            // to 64 bits before multiplying: 88200 bytes at 44100 per second give 20000000 units,
            // two seconds.
            return byteRate == 0 ? 0 : static_cast<uint64_t>(size) * kUnitsPerSecond / byteRate;
        }
        // Chunks of odd size carry a pad byte: size 5 advances 14.
        at += 8 + size + (size & 1);
    }
    return 0;
}

uint64_t ClipDuration(const std::u16string& path) {
    // A file that cannot be opened yields no bytes, hence duration 0 and the table lookup below.
    std::ifstream in(HostPathOnDisk(path), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint64_t duration = WavDuration(bytes);
    if (duration != 0) return duration;
    return static_cast<uint64_t>(VoiceClipDurationMs(PathFileName(path))) * kUnitsPerMs;
}
}  // namespace

Audio& AudioState() { return audio; }

void ResetAudio() { audio = Audio{}; }

// The pointer goes stale when the next open grows the vector or a reset replaces it.
AudioGraphRecord* AudioGraphInfo(uintptr_t graph) {
    for (AudioGraphRecord& record : audio.graphs) {
        if (record.graph == graph) return &record;
    }
    return nullptr;
}

std::vector<AudioGraphRecord> PlayedClips() {
    std::vector<AudioGraphRecord> out;
    for (const AudioGraphRecord& record : audio.graphs) {
        // Closing leaves `running` set, so finished clips are still listed.
        if (record.running) out.push_back(record);
    }
    return out;
}

}  // namespace sim

namespace host {

using sim::audio;

bool OsAudioInitialize() {
    ++audio.comInitialisations;
    return !audio.comFails;
}

int32_t OsAudioOpen(const std::u16string& path, AudioGraph& graph) {
    // Cleared first, so a failed open leaves handle 0, and no record is added.
    graph = 0;
    if (audio.openFailure != 0) return audio.openFailure;
    sim::AudioGraphRecord record;
    // Handles count up from a non-zero base: the third open gets 0x30000002.
    record.graph = sim::kFirstGraph + audio.graphs.size();
    record.path = path;
    record.duration = sim::ClipDuration(path);
    audio.graphs.push_back(record);
    graph = record.graph;
    return 0;
}

uint64_t OsAudioDuration(AudioGraph graph) {
    const sim::AudioGraphRecord* record = sim::AudioGraphInfo(graph);
    return record == nullptr || audio.noSeeking ? 0 : record->duration;
}

bool OsAudioSetVolume(AudioGraph graph, int32_t level) {
    sim::AudioGraphRecord* record = sim::AudioGraphInfo(graph);
    if (record == nullptr || record->closed || audio.volumeFails) return false;
    record->levels.push_back(level);
    return true;
}

bool OsAudioRun(AudioGraph graph) {
    sim::AudioGraphRecord* record = sim::AudioGraphInfo(graph);
    if (record == nullptr || record->closed || audio.runFails) return false;
    record->running = true;
    return true;
}

void OsAudioClose(AudioGraph graph) {
    sim::AudioGraphRecord* record = sim::AudioGraphInfo(graph);
    // The record stays for later inspection; volume and run calls on it now fail.
    if (record != nullptr) record->closed = true;
}

}  // namespace host
