#include "world/autosave_writer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

#include "world/archive.h"
#include "world/archive_files.h"

namespace {

constexpr uint64_t kNotLive = UINT64_MAX;

// Shared between the game's thread and the writer. The snapshot and path
// belong to the writer from the start of a write until it reports `finished`,
// and to the game's thread otherwise.
struct Writer {
    std::mutex lock;
    std::condition_variable wake;  // the writer waits for a request
    std::condition_variable done;  // the game's thread waits for an outcome
    bool requested = false;
    bool finished = false;
    AutosaveOutcome outcome;
    World snapshot;
    WidePath path;
    bool started = false;   // the thread runs
    bool inFlight = false;  // game thread only: a write was started and not collected
    // The live World's generation when the snapshot's connections were copied
    // from it; kNotLive when they came from another World.
    uint64_t connectionsGeneration = kNotLive;
    const Connection* connectionsData = nullptr;  // where the live World kept them then
};

// Never destroyed: the thread may still wait on it while the process ends,
// and nothing at the process's end may wait for the thread (the loader's
// detach runs after Windows has stopped every other thread).
Writer& State() {
    static Writer* writer = new Writer;
    return *writer;
}

// Whether the snapshot's connections are the first ones of the live
// World's: copied from the same World (none put in its place since, its
// connections where they were), which only appends to them.
bool ConnectionsContinue(const Writer& w, const World& source) {
    const std::vector<Connection>& kept = w.snapshot.connections;
    if (&source != &world || w.connectionsGeneration != worldGeneration ||
        w.connectionsData != source.connections.data() || kept.size() > source.connections.size()) {
        return false;
    }
    if (kept.empty()) return true;
    const Connection& last = kept.back();
    const Connection& same = source.connections[kept.size() - 1];
    return last.a == same.a && last.b == same.b && last.kind == same.kind;
}

// No write runs, so the snapshot is the game thread's: a copy of plain
// records into memory kept from the last write. Room for every record is
// reserved once (pages the copy never touches cost nothing), so a World that
// grew since the last write is not copied into fresh memory. Of the live
// World's connections only those made since the last copy are copied.
void CopyIntoSnapshot(Writer& w, const World& source) {
    if (w.snapshot.persons.capacity() < kMaxPersons) w.snapshot.persons.reserve(kMaxPersons);
    static_cast<WorldRecords&>(w.snapshot) = source;
    if (ConnectionsContinue(w, source)) {
        const auto first = source.connections.begin() + static_cast<std::ptrdiff_t>(w.snapshot.connections.size());
        w.snapshot.connections.insert(w.snapshot.connections.end(), first, source.connections.end());
    } else {
        w.snapshot.connections = source.connections;
    }
    w.connectionsGeneration = &source == &world ? worldGeneration : kNotLive;
    w.connectionsData = source.connections.data();
}

void WriteSnapshot(Writer& w) {
    AutosaveOutcome outcome;
    try {
        SaveLiveFile(w.path, w.snapshot);
        outcome.ok = true;
    } catch (const std::exception& error) {
        outcome.error = error.what();
    } catch (...) {
        outcome.error = "Write failed";
    }
    std::lock_guard<std::mutex> guard(w.lock);
    w.outcome = std::move(outcome);
    w.finished = true;
    w.done.notify_all();
}

void RunWriter(Writer* w) {
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(w->lock);
            w->wake.wait(guard, [w] { return w->requested; });
            w->requested = false;
        }
        WriteSnapshot(*w);
    }
}

}  // namespace

bool StartAutosaveWrite(const World& source, const WidePath& path) {
    Writer& w = State();
    if (w.inFlight) return false;
    CopyIntoSnapshot(w, source);
    w.path = path;
    if (!w.started) {
        // Throws when the system gives no thread; then nothing is in flight.
        std::thread(RunWriter, &w).detach();
        w.started = true;
    }
    std::lock_guard<std::mutex> guard(w.lock);
    w.finished = false;
    w.requested = true;
    w.inFlight = true;
    w.wake.notify_one();
    return true;
}

bool AutosaveWriteInFlight() { return State().inFlight; }

bool TakeAutosaveOutcome(AutosaveOutcome& outcome) {
    Writer& w = State();
    if (!w.inFlight) return false;
    std::lock_guard<std::mutex> guard(w.lock);
    if (!w.finished) return false;
    outcome = std::move(w.outcome);
    w.inFlight = false;
    return true;
}

bool WaitForAutosaveWrite(uint32_t timeoutMs) {
    Writer& w = State();
    if (!w.inFlight) return true;
    std::unique_lock<std::mutex> guard(w.lock);
    return w.done.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&w] { return w.finished; });
}

void ReleaseAutosaveSnapshot() {
    Writer& w = State();
    if (w.inFlight) return;
    w.snapshot = World();
    w.connectionsGeneration = kNotLive;
}

void PrimeAutosaveSnapshot(const World& source) {
    Writer& w = State();
    if (!w.inFlight) CopyIntoSnapshot(w, source);
}
