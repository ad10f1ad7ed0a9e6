// Clip playback through the host seam: one DirectShow filter graph per
// playing clip, on the game's main thread.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// One filter graph that renders one file, with its media control and its
// basic-audio interface; 0 = none.
using AudioGraph = uintptr_t;

// CoInitializeEx(null, apartment-threaded) on the calling thread. True on
// success and when the thread already runs COM in another mode
// (RPC_E_CHANGED_MODE); false on any other failure.
bool OsAudioInitialize();
// Creates a filter graph (CLSID_FilterGraph, in-process), renders the file
// and takes the graph's IMediaControl and IBasicAudio. Returns 0 (S_OK) with
// the graph, or the first failing HRESULT with nothing held.
int32_t OsAudioOpen(const std::u16string& path, AudioGraph& graph);
// The clip's duration in 100-nanosecond units from the graph's IMediaSeeking;
// 0 when the graph has no seeking interface or no duration.
uint64_t OsAudioDuration(AudioGraph graph);
// IBasicAudio::put_Volume; level in hundredths of a decibel, -10000 (silent)
// to 0 (full).
bool OsAudioSetVolume(AudioGraph graph, int32_t level);
// IMediaControl::Run.
bool OsAudioRun(AudioGraph graph);
// Stops the media control and releases the control, the audio interface and
// the graph. A null graph does nothing.
void OsAudioClose(AudioGraph graph);

}  // namespace host
