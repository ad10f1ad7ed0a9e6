#include "world/held_checkpoints.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "runtime/log.h"
#include "world/archive.h"
#include "world/archive_files.h"
#include "world/autosave_writer.h"
#include "world/profiles.h"
#include "world/save_slots.h"

std::vector<HeldCheckpoint> heldCheckpoints;

namespace {

// A retry of the first `count` held checkpoints, run by the writer thread: it
// reads those entries (which the game's thread leaves as they are until the
// retry is collected) and fills `landed` by entry; the game's thread reads it
// once the writer is done.
struct CheckpointRetry {
    bool inFlight = false;
    size_t count = 0;
    std::vector<uint8_t> landed;
};
CheckpointRetry retry;

void Forget(const std::string& key) {
    heldCheckpoints.erase(std::remove_if(heldCheckpoints.begin(), heldCheckpoints.end(),
                                         [&](const HeldCheckpoint& held) { return held.key == key; }),
                          heldCheckpoints.end());
}

// Writes the first `count` held checkpoints again, each after its save note
// (whose failure leaves only copies of the save unable to find it); by each
// whether it landed.
void WriteHeld(size_t count, std::vector<uint8_t>& landed) {
    for (size_t i = 0; i < count; ++i) {
        const HeldCheckpoint& held = heldCheckpoints[i];
        try {
            WriteSaveNote(held.state, held.key, held.content, held.savePath);
        } catch (...) {
            // Its first failure was logged with the checkpoint's.
        }
        try {
            WriteCheckpointText(held.path, held.text);
        } catch (...) {
            continue;  // still failing: kept for the next autosave, its failure already logged
        }
        landed[i] = 1;
    }
}

void LogQuietly(const std::string& line) {
    try {
        AppendLogLine(line);
    } catch (...) {
        // Out of memory for the line: the checkpoint is on the disk all the same.
    }
}

// The outcome of a finished retry, in the order of the entries: for each
// that landed, its line; those are dropped. The retry's entries are still the
// first ones: nothing is held or dropped while it runs.
void ApplyRetry() {
    retry.inFlight = false;
    for (size_t i = 0; i < retry.count; ++i) {
        if (retry.landed[i]) LogQuietly("PROFILE checkpoint saved key=" + heldCheckpoints[i].key);
    }
    for (size_t i = retry.count; i-- > 0;) {
        if (retry.landed[i]) heldCheckpoints.erase(heldCheckpoints.begin() + static_cast<std::ptrdiff_t>(i));
    }
    retry.count = 0;
}

}  // namespace

void NoteCheckpointSave(const WidePath& state, const WidePath& savePath, const SaveIdentity& identity) {
    try {
        WriteSaveNote(state, identity.key, identity.content, savePath);
    } catch (const std::exception& error) {
        LogQuietly(std::string("PROFILE save note failed: ") + error.what());
    } catch (...) {
        // Not a standard exception: nothing to log; the checkpoint is written all the same.
    }
}

void SaveCheckpointForKey(const WidePath& state, const WidePath& savePath, const SaveIdentity& identity,
                          const World& world) {
    const std::string& key = identity.key;
    // A retry in flight lands first: an older text of the key never lands
    // after this save's.
    while (!FinishCheckpointRetry(kAutosaveWaitMs)) {
        // A slow disk: the player waits as for any save.
    }
    const WidePath path = CheckpointPathForKey(state, key);
    CheckArchive(world);
    NoteCheckpointSave(state, savePath, identity);
    try {
        CreateParentFolders(path);
        ReplaceFileWithArchive(path, world, ArchiveLineEnd::Lf, kCheckpointReplace);
    } catch (...) {
        // Only a failed write pays for the whole text in memory.
        Forget(key);
        try {
            std::string text;
            WriteArchive(world, text, ArchiveLineEnd::Lf);
            heldCheckpoints.push_back(HeldCheckpoint{key, path, std::move(text), state, savePath, identity.content});
        } catch (...) {
            // Out of memory for the copy: the write's own failure is reported.
        }
        throw;
    }
    Forget(key);
}

const std::string* HeldCheckpointText(const std::string& key) {
    for (const HeldCheckpoint& held : heldCheckpoints) {
        if (held.key == key) return &held.text;
    }
    return nullptr;
}

void RetryHeldCheckpoints() {
    CollectCheckpointRetry();
    if (retry.inFlight || heldCheckpoints.empty()) return;
    try {
        retry.count = heldCheckpoints.size();
        retry.landed.assign(retry.count, 0);
        if (StartWriterTask([count = retry.count] { WriteHeld(count, retry.landed); })) {
            retry.inFlight = true;
            return;
        }
        retry.count = 0;  // the writer still runs another task: asked again by the next autosave
        return;
    } catch (...) {
        // No thread (or no memory for the retry's outcome): written here.
    }
    try {
        retry.count = heldCheckpoints.size();
        retry.landed.assign(retry.count, 0);
        WriteHeld(retry.count, retry.landed);
        ApplyRetry();
    } catch (...) {
        // Out of memory for the outcome: what landed is written again next time.
        retry.count = 0;
    }
}

void CollectCheckpointRetry() {
    if (retry.inFlight && WriterTaskDone()) ApplyRetry();
}

bool CheckpointRetryInFlight() { return retry.inFlight; }

bool FinishCheckpointRetry(uint32_t timeoutMs) {
    if (!retry.inFlight) return true;
    if (!WaitForWriterTask(timeoutMs)) return false;
    ApplyRetry();
    return true;
}

void ResetHeldCheckpoints() {
    // The retry in flight reads the held texts: it lands (and is logged) first.
    while (!FinishCheckpointRetry(kAutosaveWaitMs)) {
        // A slow disk: the held texts stay until the writer is done with them.
    }
    heldCheckpoints.clear();
}
