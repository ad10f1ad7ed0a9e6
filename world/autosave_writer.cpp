#include "world/autosave_writer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <utility>

#include "runtime/host/os.h"
#include "world/archive.h"
#include "world/archive_files.h"

namespace {

constexpr uint64_t kNotLive = UINT64_MAX;

// Waking a sleeping thread is a system call, which on some machines costs
// the frame that makes it tens of microseconds. So the writer, once it has
// had work, looks for the next by itself every kWriterPoll for writerAwakeMs
// (the autosave comes every 15 s) and only then sleeps until woken: the
// writes of play find it awake, and the game's thread just sets a flag.
constexpr auto kWriterPoll = std::chrono::milliseconds(10);
constexpr uint32_t kWriterAwakeMs = 60000;
std::atomic<uint32_t> writerAwakeMs{kWriterAwakeMs};
uint32_t writerWaitLimitMs = kAutosaveWaitMs;

// No person table: person tables' serials start at 1.
constexpr uint64_t kNoTable = 0;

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
    // The writer sleeps until woken (it had nothing to do for
    // writerAwakeMs); else it looks for work every kWriterPoll by itself.
    bool parked = false;
    // The live World's generation when the snapshot's connections were copied
    // from it; kNotLive when they came from another World.
    uint64_t connectionsGeneration = kNotLive;
    const Connection* connectionsData = nullptr;  // where the live World kept them then
    // The serial of the person table the snapshot's persons are a copy of;
    // kNoTable when they are a copy of none (released, or a copy that
    // failed midway).
    uint64_t personsSerial = kNoTable;
    // The snapshot's mailbox is a copy of the messages of the table of this
    // serial (see CopyMailbox); kNoTable when it is not.
    uint64_t mailSerial = kNoTable;
    // Game thread only: what the copies did, and the copy check.
    AutosaveCopyFigures figures;
    bool check = false;
    std::string checkFault;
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

// Brings the snapshot's persons up to the source's: when they are a copy of
// the same table (its serial unchanged since), only the records marked
// changed since that copy and the records added after it are copied; else
// every record. Room for every record is reserved once (pages the copy
// never touches cost nothing), so a World that grew is not copied into fresh
// memory. The number of records copied.
size_t CopyPersons(Writer& w, const PersonTable& source) {
    PersonTable& persons = w.snapshot.persons;
    const size_t count = source.size();
    const size_t room = std::max(kMaxPersons, count);
    if (persons.capacity() < room) persons.reserve(room);
    if (w.personsSerial != source.Serial()) {
        w.personsSerial = kNoTable;
        persons = source;
        return count;
    }
    if (persons.size() > count) persons.resize(count);
    const size_t kept = persons.size();
    size_t copied = 0;
    const std::span<const uint64_t> words = source.MarkWords();
    for (size_t word = 0; word * 64 < kept; ++word) {
        for (uint64_t bits = words[word]; bits != 0; bits &= bits - 1) {
            const size_t i = word * 64 + static_cast<size_t>(std::countr_zero(bits));
            if (i >= kept) break;
            persons[i] = source[i];
            ++copied;
        }
    }
    for (size_t i = kept; i < count; ++i) persons.push_back(source[i]);
    return copied + (count - kept);
}

// Whether two messages are the same stored message: its id and every field
// but the read flag, which is all a stored message may change (its text
// stays what it was stored with; one of another length is taken all the same).
bool SameStoredMessage(const Message& kept, const Message& now) {
    return kept.id == now.id && kept.personId == now.personId && kept.subjectId == now.subjectId &&
           kept.kind == now.kind && kept.time == now.time && kept.outgoing == now.outgoing &&
           kept.viaCall == now.viaCall && kept.text.size() == now.text.size();
}

// Brings the snapshot's mailbox up to the source's. While the persons are a
// copy of the same table (the same World since the last copy), its mailbox
// changed only by messages stored at the end (the oldest leaving the front
// at the cap) and read flags: the messages kept are found by their ids,
// which only grow, and take their flags; only the new ones are copied with
// their texts. Else every message. The number of messages copied whole.
size_t CopyMailbox(Writer& w, const World& source, uint64_t keptNextId) {
    std::vector<Message>& kept = w.snapshot.mailbox;
    const std::vector<Message>& now = source.mailbox;
    bool continues = w.mailSerial != kNoTable && w.mailSerial == source.persons.Serial() &&
                     source.nextMessageId >= keptNextId && (kept.empty() || kept.back().id < keptNextId);
    for (size_t i = 1; continues && i < kept.size(); ++i) continues = kept[i - 1].id < kept[i].id;
    if (!continues) {
        w.mailSerial = kNoTable;  // until the copy below is whole
        kept = now;
        w.mailSerial = source.persons.Serial();
        return now.size();
    }
    // The messages that left the front since the last copy.
    size_t gone = kept.size();
    if (!now.empty() && now.front().id < keptNextId) {
        gone = static_cast<size_t>(std::lower_bound(kept.begin(), kept.end(), now.front().id,
                                                    [](const Message& m, uint32_t id) { return m.id < id; }) -
                                   kept.begin());
    }
    kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(gone));
    size_t copied = 0;
    for (size_t i = 0; i < now.size(); ++i) {
        if (i < kept.size() && SameStoredMessage(kept[i], now[i])) {
            kept[i].unread = now[i].unread;
            continue;
        }
        if (i < kept.size()) {
            kept[i] = now[i];
        } else {
            kept.push_back(now[i]);
        }
        ++copied;
    }
    kept.resize(now.size());
    return copied;
}

// Every value of the World's state but its mailbox, which CopyMailbox brings
// up to date. (A value added to WorldState stops this from compiling until it
// is copied here.)
void CopyStateButMailbox(WorldState& to, const WorldState& from) {
    const auto& [appointments, mailbox, consequences, clock, nextMessageId, nextIncidentId, honor, savedAt,
                 districtMood, weekStats, activeRequest, nextStoryId, storyNews, sightings, recycleCursor] = from;
    (void)mailbox;
    to.appointments = appointments;
    to.consequences = consequences;
    to.clock = clock;
    to.nextMessageId = nextMessageId;
    to.nextIncidentId = nextIncidentId;
    to.honor = honor;
    to.savedAt = savedAt;
    to.districtMood = districtMood;
    to.weekStats = weekStats;
    to.activeRequest = activeRequest;
    to.nextStoryId = nextStoryId;
    to.storyNews = storyNews;
    to.sightings = sightings;
    to.recycleCursor = recycleCursor;
}

// The first difference between the snapshot and the World it was copied
// from; "" when there is none.
std::string CopyDifference(const World& copy, const World& source) {
    if (copy.persons.size() != source.persons.size()) {
        return "the autosave's copy holds " + std::to_string(copy.persons.size()) + " records, the World " +
               std::to_string(source.persons.size());
    }
    for (size_t i = 0; i < source.persons.size(); ++i) {
        if (!(copy.persons[i] == source.persons[i])) {
            return "the autosave's copy of record " + std::to_string(i + 1) + " differs from the World's";
        }
    }
    if (copy.connections != source.connections)
        return "the autosave's copy of the connections differs from the World's";
    if (!(static_cast<const WorldState&>(copy) == static_cast<const WorldState&>(source))) {
        return "the autosave's copy of the World's lists and values differs from the World's";
    }
    return {};
}

// No write runs, so the snapshot is the game thread's and the writer is
// idle: a copy of plain records into memory kept from the last write, by the
// game's thread alone (a copy of the changes is small; a whole copy comes
// only with a World put in place, a load, whose frame is long anyway). Of
// the live World's connections only those made since the last copy are
// copied. The source's marks are cleared unless `keepMarks`: a copy asked
// for while a feature may still hold a writable record leaves them, so that
// the next copy takes those records again.
void CopyIntoSnapshot(Writer& w, const World& source, bool keepMarks) {
    const auto start = std::chrono::steady_clock::now();
    size_t copied = 0;
    size_t messages = 0;
    try {
        copied = CopyPersons(w, source.persons);
        // The snapshot's next message id is still the one of the last copy.
        messages = CopyMailbox(w, source, w.snapshot.nextMessageId);
        CopyStateButMailbox(w.snapshot, source);
        if (ConnectionsContinue(w, source)) {
            const auto first = source.connections.begin() + static_cast<std::ptrdiff_t>(w.snapshot.connections.size());
            w.snapshot.connections.insert(w.snapshot.connections.end(), first, source.connections.end());
        } else {
            w.snapshot.connections = source.connections;
        }
    } catch (...) {
        // No memory for a list: the next copy takes everything whole.
        w.personsSerial = kNoTable;
        w.mailSerial = kNoTable;
        w.connectionsGeneration = kNotLive;
        throw;
    }
    if (w.personsSerial == kNoTable) ++w.figures.wholeCopies;
    w.personsSerial = source.persons.Serial();
    w.connectionsGeneration = &source == &world ? worldGeneration : kNotLive;
    w.connectionsData = source.connections.data();
    ++w.figures.copies;
    w.figures.lastRecords = copied;
    w.figures.lastMessages = messages;
    if (!keepMarks) source.persons.ClearMarks();
    w.figures.lastCopyMicros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    if (w.check && w.checkFault.empty()) w.checkFault = CopyDifference(w.snapshot, source);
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
    // Woken by the game's thread in its frame: on a busy machine a writer of
    // the same priority would take the game thread's core there and then
    // (the frame waiting for the write), as measured on Linux.
    host::OsLowerCurrentThreadPriority();
    std::unique_lock<std::mutex> guard(w->lock);
    const auto asked = [w] { return w->requested || w->taskRequested; };
    auto lastWork = std::chrono::steady_clock::now();
    for (;;) {
        while (!asked()) {
            const auto awake = std::chrono::milliseconds(writerAwakeMs.load(std::memory_order_relaxed));
            if (std::chrono::steady_clock::now() - lastWork < awake) {
                w->wake.wait_for(guard, kWriterPoll, asked);
                continue;
            }
            w->parked = true;
            w->wake.wait(guard, asked);
            w->parked = false;
        }
        if (w->requested) {
            w->requested = false;
            guard.unlock();
            WriteSnapshot(*w);
            guard.lock();
            lastWork = std::chrono::steady_clock::now();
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
        lastWork = std::chrono::steady_clock::now();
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

// With the lock held, after asking for work: wakes the writer only if it
// sleeps (see kWriterPoll), or when `now` (someone waits for it anyway).
void WakeWriter(Writer& w, bool now) {
    if (!w.parked && !now) return;
    if (w.parked) ++w.figures.wakes;
    w.parked = false;  // woken now
    w.wake.notify_one();
}

}  // namespace

bool StartAutosaveWrite(const World& source, const WidePath& path, bool keepMarks) {
    Writer& w = State();
    if (w.inFlight) return false;
    // Without a thread nothing is copied and nothing is in flight.
    StartWriterThread(w);
    CopyIntoSnapshot(w, source, keepMarks);
    w.path = path;
    std::lock_guard<std::mutex> guard(w.lock);
    w.finished = false;
    w.requested = true;
    w.inFlight = true;
    WakeWriter(w, false);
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
    if (w.requested) WakeWriter(w, true);  // not a poll's time later
    return w.done.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&w] { return w.finished; });
}

void ReleaseAutosaveSnapshot() {
    Writer& w = State();
    if (w.inFlight) return;
    w.snapshot = World();
    w.connectionsGeneration = kNotLive;
    w.personsSerial = kNoTable;
    w.mailSerial = kNoTable;
}

void PrimeAutosaveSnapshot(const World& source) {
    Writer& w = State();
    if (w.inFlight) return;
    CopyIntoSnapshot(w, source, false);
}

AutosaveCopyFigures AutosaveCopies() { return State().figures; }

uint32_t WriterWaitLimitMs() { return writerWaitLimitMs; }

void SetWriterWaitLimitMs(uint32_t ms) { writerWaitLimitMs = ms; }

void SetWriterAwakeMs(uint32_t ms) { writerAwakeMs.store(ms, std::memory_order_relaxed); }

void SetAutosaveCopyCheck(bool on) {
    Writer& w = State();
    w.check = on;
    w.checkFault.clear();
}

std::string TakeAutosaveCopyFault() { return std::exchange(State().checkFault, std::string()); }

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
    WakeWriter(w, false);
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
    if (w.taskRequested) WakeWriter(w, true);
    return w.done.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&w] { return w.taskDone; });
}
