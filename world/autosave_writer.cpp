#include "world/autosave_writer.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "world/archive.h"
#include "world/archive_files.h"

namespace {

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
};

// Never destroyed: the thread may still wait on it while the process ends,
// and nothing at the process's end may wait for the thread (the loader's
// detach runs after Windows has stopped every other thread).
Writer& State() {
    static Writer* writer = new Writer;
    return *writer;
}

// No write runs, so the snapshot is the game thread's: a copy of plain
// records into memory kept from the last write. Room for every record is
// reserved once (pages the copy never touches cost nothing), so a World that
// grew since the last write is not copied into fresh memory.
void CopyIntoSnapshot(Writer& w, const World& source) {
    if (w.snapshot.persons.capacity() < kMaxPersons) w.snapshot.persons.reserve(kMaxPersons);
    w.snapshot = source;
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
}

void PrimeAutosaveSnapshot(const World& source) {
    Writer& w = State();
    if (!w.inFlight) CopyIntoSnapshot(w, source);
}
