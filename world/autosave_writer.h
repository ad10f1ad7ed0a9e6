// The autosave's writer thread. The World is dirty almost always (positions
// change), so the 15-second autosave must not format and write a large World
// inside the game's frame: the game's thread copies the World (plain records
// and lists, no formatting) and one writer thread writes that copy to the
// live file with the same atomic steps as every archive file. At most one
// write is in flight; the game's thread collects its outcome in a later
// frame. The game's thread is the only one that touches the World.
//
// The copy is kept from one write to the next and brought up to date: of
// the persons only the records marked changed since the last copy (every
// writable access to a record marks it, world/world.h) and those added, of
// the connections only the new ones, of the mailbox the new messages and
// the read flags, and the other small lists whole. A World put in place of
// the one copied (a load, a new game) is copied whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/paths.h"
#include "world/world.h"

// How long a game save, load or restart waits for the write in flight before
// it goes on without it (ms).
constexpr uint32_t kAutosaveWaitMs = 10000;
// That wait as it is used: kAutosaveWaitMs unless set (for tests of a writer
// that is stuck).
uint32_t WriterWaitLimitMs();
void SetWriterWaitLimitMs(uint32_t ms);

struct AutosaveOutcome {
    bool ok = false;
    std::string error;  // the failed step's message
};

// Game thread. Brings the writer's snapshot up to `w` and starts its write
// to `path`; false (nothing copied) while a write is still in flight. Starts
// the thread on first use. The marks of `w`'s changed records are cleared,
// unless `keepMarks` (a copy taken while a feature may still write through a
// record it holds: the next copy takes those records again). Throws when the
// copy or the thread cannot be had; nothing is in flight then.
bool StartAutosaveWrite(const World& w, const WidePath& path, bool keepMarks = false);
// Game thread. True while a write is in flight (its outcome not collected).
bool AutosaveWriteInFlight();
// Game thread. The outcome of a finished write, once; false while none is
// finished or none was started.
bool TakeAutosaveOutcome(AutosaveOutcome& outcome);
// Game thread. Lets go of the snapshot's memory; nothing while a write is in
// flight.
void ReleaseAutosaveSnapshot();
// Game thread. Copies `w` into the snapshot without writing it, so the memory
// and the whole copy are taken now (after a load, whose frame is long
// anyway) and not by the first autosave, which then copies only what changed
// since; nothing while a write is in flight.
void PrimeAutosaveSnapshot(const World& w);
// Game thread. Waits up to `timeoutMs` for the write in flight to finish;
// false when it is still running.
bool WaitForAutosaveWrite(uint32_t timeoutMs);

// What the copies for the writer did, counted since the process started.
struct AutosaveCopyFigures {
    uint64_t copies = 0;        // copies made (writes started and primings)
    uint64_t wholeCopies = 0;   // of them, copies of every record
    size_t lastRecords = 0;     // records the last copy took
    size_t lastMessages = 0;    // messages the last copy took with their texts
    uint64_t wakes = 0;         // times the game's thread woke the sleeping writer
    double lastCopyMicros = 0;  // how long the last copy took, in microseconds
};
// Game thread.
AutosaveCopyFigures AutosaveCopies();
// For tests: how long the writer keeps looking for work by itself after its
// last work before it sleeps until woken (60000 ms unless set).
void SetWriterAwakeMs(uint32_t ms);
// Game thread; for tests and the tireless player. While on, every copy is
// compared with the World it was made from, field by field; the first
// difference is kept until taken.
void SetAutosaveCopyCheck(bool on);
// Game thread. The first difference a copy had from its World since the
// check was set or last taken, then ""; "" while there was none.
std::string TakeAutosaveCopyFault();
// Game thread. Hands `task` to the writer thread, which runs it after the
// write in flight, if any: file steps of their own, reading nothing the
// game's thread changes meanwhile and logging nothing (the log is the game
// thread's). False, and nothing handed over, while the task handed over
// before has not finished. Throws when no thread can be had.
bool StartWriterTask(std::function<void()> task);
// Game thread. True once the task handed over last has run (and when none
// was handed over).
bool WriterTaskDone();
// Game thread. Waits up to `timeoutMs` for that task; false while it runs.
bool WaitForWriterTask(uint32_t timeoutMs);
