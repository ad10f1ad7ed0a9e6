#include "world/autosave_writer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "world/archive.h"
#include "world/archive_files.h"

namespace {

constexpr uint64_t kNotLive = UINT64_MAX;

// Records copied in one run of a shared copy, and the fewest records worth
// sharing (fewer are copied before the writer would be awake).
constexpr size_t kCopyRun = 128;
constexpr size_t kSharedCopyMinPersons = 4 * kCopyRun;

// A copy of persons shared by the game's thread and the writer: each takes
// the next run of records from the front until none is left, so the copy,
// bound by memory bandwidth, runs on two cores while the writer helps, and
// never waits for a writer that is slow to wake.
struct SharedCopy {
    const PersonRecord* from = nullptr;
    PersonRecord* to = nullptr;
    size_t count = 0;
    size_t runs = 0;
    std::atomic<size_t> next{0};
};

void CopyRuns(SharedCopy& c) {
    for (size_t run = c.next.fetch_add(1, std::memory_order_relaxed); run < c.runs;
         run = c.next.fetch_add(1, std::memory_order_relaxed)) {
        const size_t first = run * kCopyRun;
        const size_t last = std::min(first + kCopyRun, c.count);
        std::copy(c.from + first, c.from + last, c.to + first);
    }
}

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
    // The persons' copy offered to the idle writer: `copyOffered` until it
    // takes it, `copyHelping` while it copies runs of it.
    SharedCopy copy;
    bool copyOffered = false;
    bool copyHelping = false;
    // A task handed over: `taskRequested` until the writer takes it,
    // `taskDone` once it has run.
    std::function<void()> task;
    bool taskRequested = false;
    bool taskDone = true;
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

// Offers the copy of `count` persons to the writer.
void OfferCopy(Writer& w, const PersonRecord* from, PersonRecord* to, size_t count) {
    std::lock_guard<std::mutex> guard(w.lock);
    w.copy.from = from;
    w.copy.to = to;
    w.copy.count = count;
    w.copy.runs = (count + kCopyRun - 1) / kCopyRun;
    w.copy.next.store(0, std::memory_order_relaxed);
    w.copyOffered = true;
    w.wake.notify_one();
}

// The game's thread copies the runs left and waits for the one the writer
// may be copying; an offer the writer has not taken yet is withdrawn.
void FinishSharedCopy(Writer& w) {
    CopyRuns(w.copy);
    std::unique_lock<std::mutex> guard(w.lock);
    w.copyOffered = false;
    w.done.wait(guard, [&w] { return !w.copyHelping; });
}

// Everything but the persons [0, shared), which are copied in place by the
// shared copy.
void CopyRestIntoSnapshot(Writer& w, const World& source, size_t shared) {
    std::vector<PersonRecord>& persons = w.snapshot.persons;
    const size_t kept = persons.size();
    std::copy(source.persons.begin() + static_cast<std::ptrdiff_t>(shared),
              source.persons.begin() + static_cast<std::ptrdiff_t>(kept),
              persons.begin() + static_cast<std::ptrdiff_t>(shared));
    // Within the reserved storage: the shared part does not move.
    persons.insert(persons.end(), source.persons.begin() + static_cast<std::ptrdiff_t>(kept), source.persons.end());
    static_cast<WorldState&>(w.snapshot) = source;
    if (ConnectionsContinue(w, source)) {
        const auto first = source.connections.begin() + static_cast<std::ptrdiff_t>(w.snapshot.connections.size());
        w.snapshot.connections.insert(w.snapshot.connections.end(), first, source.connections.end());
    } else {
        w.snapshot.connections = source.connections;
    }
    w.connectionsGeneration = &source == &world ? worldGeneration : kNotLive;
    w.connectionsData = source.connections.data();
}

// No write runs, so the snapshot is the game thread's and the writer, when it
// runs, is idle: a copy of plain records into memory kept from the last
// write. Room for every record is reserved once (pages the copy never touches
// cost nothing), so a World that grew since the last write is not copied into
// fresh memory. The records the snapshot holds already are overwritten in
// place, shared with the writer; those past its end are appended. Of the live
// World's connections only those made since the last copy are copied. The
// World does not change until the shared copy is done, so the snapshot is of
// one moment.
void CopyIntoSnapshot(Writer& w, const World& source) {
    std::vector<PersonRecord>& persons = w.snapshot.persons;
    const size_t count = source.persons.size();
    const size_t room = std::max(kMaxPersons, count);
    if (persons.capacity() < room) persons.reserve(room);
    if (persons.size() > count) persons.resize(count);
    const size_t shared = w.started && persons.size() >= kSharedCopyMinPersons ? persons.size() : 0;
    if (shared == 0) {
        CopyRestIntoSnapshot(w, source, 0);
        return;
    }
    OfferCopy(w, source.persons.data(), persons.data(), shared);
    // The rest first, while the writer wakes up.
    try {
        CopyRestIntoSnapshot(w, source, shared);
    } catch (...) {
        // No memory for a list: the writer's runs end before the error goes
        // on, and the next copy takes the connections whole.
        FinishSharedCopy(w);
        w.connectionsGeneration = kNotLive;
        throw;
    }
    FinishSharedCopy(w);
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
    std::unique_lock<std::mutex> guard(w->lock);
    for (;;) {
        w->wake.wait(guard, [w] { return w->requested || w->copyOffered || w->taskRequested; });
        if (w->copyOffered) {
            w->copyOffered = false;
            w->copyHelping = true;
            guard.unlock();
            CopyRuns(w->copy);
            guard.lock();
            w->copyHelping = false;
            w->done.notify_all();
            continue;
        }
        if (w->requested) {
            w->requested = false;
            guard.unlock();
            WriteSnapshot(*w);
            guard.lock();
            continue;
        }
        w->taskRequested = false;
        std::function<void()> task = std::move(w->task);
        guard.unlock();
        try {
            task();
        } catch (...) {
            // A task reports its own outcome; nothing of it may end the writer.
        }
        task = nullptr;
        guard.lock();
        w->taskDone = true;
        w->done.notify_all();
    }
}

// Throws when the system gives no thread.
void StartWriterThread(Writer& w) {
    if (w.started) return;
    std::thread(RunWriter, &w).detach();
    w.started = true;
}

}  // namespace

bool StartAutosaveWrite(const World& source, const WidePath& path) {
    Writer& w = State();
    if (w.inFlight) return false;
    // Without a thread nothing is copied and nothing is in flight.
    StartWriterThread(w);
    CopyIntoSnapshot(w, source);
    w.path = path;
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
    if (w.inFlight) return;
    try {
        StartWriterThread(w);
    } catch (const std::exception&) {
        // No thread to help: the game's thread copies alone, and the first
        // autosave asks for the thread again.
    }
    CopyIntoSnapshot(w, source);
}

bool StartWriterTask(std::function<void()> task) {
    Writer& w = State();
    {
        std::lock_guard<std::mutex> guard(w.lock);
        if (!w.taskDone) return false;
    }
    StartWriterThread(w);
    std::lock_guard<std::mutex> guard(w.lock);
    w.task = std::move(task);
    w.taskDone = false;
    w.taskRequested = true;
    w.wake.notify_one();
    return true;
}

bool WriterTaskDone() {
    Writer& w = State();
    std::lock_guard<std::mutex> guard(w.lock);
    return w.taskDone;
}

bool WaitForWriterTask(uint32_t timeoutMs) {
    Writer& w = State();
    std::unique_lock<std::mutex> guard(w.lock);
    return w.done.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&w] { return w.taskDone; });
}
