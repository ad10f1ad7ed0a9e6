// Clip playback through DirectShow: one filter graph per clip, built by the
// graph builder for the file (the platform picks the decoders, mp3 included),
// with its media control and basic-audio interfaces. Game thread only; the
// graph plays on DirectShow's own threads.
#include "runtime/host/audio.h"

#include <windows.h>

#include <dshow.h>

#include <new>

// OsAudioOpen hands the path to RenderFile through a pointer cast, which is right only while both
// character types have the same size.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide API takes 16-bit units");

namespace host {
namespace {

// Owns one reference to each interface it holds. A pointer stays null until its step in
// OsAudioOpen succeeds, so Destroy can take a half-built graph.
struct Graph {
    IGraphBuilder* builder = nullptr;
    IMediaControl* control = nullptr;
    IBasicAudio* audio = nullptr;
};

template <typename T>
void Release(T*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}

Graph* AsGraph(AudioGraph graph) { return reinterpret_cast<Graph*>(graph); }

// Stops the graph while its control interface is still held, then gives up the references and the
// memory. The null checks let OsAudioOpen use it after a failure at any step.
void Destroy(Graph* graph) {
    if (graph->control != nullptr) graph->control->Stop();
    Release(graph->control);
    Release(graph->audio);
    Release(graph->builder);
    delete graph;
}

}  // namespace

bool OsAudioInitialize() {
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // RPC_E_CHANGED_MODE means COM already runs on this thread with another threading model, which
    // still serves, so it counts as success.
    return SUCCEEDED(result) || result == RPC_E_CHANGED_MODE;
}

// Returns 0 with `graph` set, or the first failing HRESULT with `graph` left at 0. Each step runs
// only after the one before succeeded, so `result` keeps the earliest failure.
int32_t OsAudioOpen(const std::u16string& path, AudioGraph& graph) {
    graph = 0;
    Graph* g = new (std::nothrow) Graph;
    if (g == nullptr) return static_cast<int32_t>(E_OUTOFMEMORY);
    HRESULT result = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                      reinterpret_cast<void**>(&g->builder));
    if (SUCCEEDED(result)) result = g->builder->RenderFile(reinterpret_cast<const wchar_t*>(path.c_str()), nullptr);
    if (SUCCEEDED(result)) {
        result = g->builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&g->control));
    }
    if (SUCCEEDED(result)) result = g->builder->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&g->audio));
    if (FAILED(result)) {
        Destroy(g);
        return static_cast<int32_t>(result);
    }
    graph = reinterpret_cast<AudioGraph>(g);
    return 0;
}

// The length in DirectShow's default unit of 100 ns, so a clip of 3 s gives 30000000. A null
// graph, a graph without seeking or an unknown length gives 0.
uint64_t OsAudioDuration(AudioGraph graph) {
    Graph* g = AsGraph(graph);
    if (g == nullptr) return 0;
    IMediaSeeking* seeking = nullptr;
    if (FAILED(g->builder->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)))) return 0;
    LONGLONG duration = 0;
    if (FAILED(seeking->GetDuration(&duration)) || duration < 0) duration = 0;
    seeking->Release();
    return static_cast<uint64_t>(duration);
}

// DirectShow takes hundredths of a decibel, from -10000 (silence) to 0 (full volume).
bool OsAudioSetVolume(AudioGraph graph, int32_t level) {
    Graph* g = AsGraph(graph);
    return g != nullptr && SUCCEEDED(g->audio->put_Volume(level));
}

bool OsAudioRun(AudioGraph graph) {
    Graph* g = AsGraph(graph);
    // Run may answer S_FALSE while the graph is still getting ready; SUCCEEDED accepts that as
    // started.
    return g != nullptr && SUCCEEDED(g->control->Run());
}

// Frees the Graph itself, so the handle must not be used again; 0 is ignored.
void OsAudioClose(AudioGraph graph) {
    if (graph != 0) Destroy(AsGraph(graph));
}

}  // namespace host
