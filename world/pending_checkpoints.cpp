/*
 * Keeps the World written alongside a game save in a pending file until it is known which profile
 * it belongs to. WritePendingCheckpoint moves an untaken pending file to the earlier slot, so up
 * to two can wait. From there a file is either landed directly under a profile key, or matched to
 * a save by write time in ReadPendingForSave and then moved by AdoptPendingCheckpoint using the
 * path that call returned.
 */
#include "world/pending_checkpoints.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "runtime/host/os.h"
#include "runtime/text_encoding.h"
#include "world/archive.h"
#include "world/archive_files.h"
#include "world/profiles.h"

namespace {

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// Removes the file if it is there; false when it stays.
bool RemoveIfThere(const WidePath& path) {
    // A failed look counts as a file that stays. Catching it here also keeps the cleanup in
    // WritePendingCheckpoint from replacing the error being rethrown.
    try {
        if (!FileIsThere(path)) return true;
    } catch (const std::exception&) {
        return false;
    }
    std::string error;
    return host::OsDeleteFile(path, error);
}

// Whether `written` falls in the window of a pending file written at `start`:
// not before it, and before `end` (the next pending file's time) when there
// is one.
bool InWindow(uint64_t written, uint64_t start, const uint64_t* end) {
    // The order matters: the times are unsigned, so subtracting first would wrap for a save older
    // than the pending file.
    if (written < start || written - start > kPendingWindow) return false;
    return end == nullptr || written < *end;
}

}  // namespace

WidePath PendingCheckpointPath(const WidePath& state) { return PathJoin(PathJoin(state, u"worlds"), u"pending.dat"); }

WidePath EarlierPendingPath(const WidePath& state) {
    return PathJoin(PathJoin(state, u"worlds"), u"pending-earlier.dat");
}

void WritePendingCheckpoint(const WidePath& state, const World* w) {
    const WidePath pending = PendingCheckpointPath(state);
    const WidePath earlier = EarlierPendingPath(state);
    try {
        if (w != nullptr) CheckArchive(*w);
        CreateParentFolders(pending);
        // A pending World no load has taken yet may still be a cut-off save's.
        if (FileIsThere(pending) && !host::OsMoveFileReplacing(pending, earlier)) {
            Fail(std::string(kCheckpointReplace.replaceFailed) + ": " + WideToUtf8(pending) + " -> " +
                 WideToUtf8(earlier) + ": " + host::OsLastFileError());
        }
        if (w != nullptr) {
            ReplaceFileWithArchive(pending, *w, ArchiveLineEnd::Lf, kCheckpointReplace);
        } else {
            // No World leaves an empty file, which ReadPendingForSave reports as Empty rather than
            // None.
            ReplaceFileWith(pending, std::string_view(), kCheckpointReplace);
        }
    } catch (...) {
        // Without this save's pending file, an older one could be taken for
        // it: neither may stay.
        RemoveIfThere(pending);
        RemoveIfThere(earlier);
        throw;
    }
}

void LandPendingCheckpoint(const WidePath& state, const std::string& key) {
    MoveFileInto(PendingCheckpointPath(state), CheckpointPathForKey(state, key), kCheckpointReplace);
}

// The earlier file is left in place.
void DropPendingCheckpoint(const WidePath& state) { RemoveIfThere(PendingCheckpointPath(state)); }

PendingMatch ReadPendingForSave(const WidePath& state, const WidePath& savePath, World& into, WidePath& from) {
    uint64_t written = 0;
    if (!host::OsFileWriteTime(savePath, written)) return PendingMatch::None;
    const WidePath pending = PendingCheckpointPath(state);
    const WidePath earlier = EarlierPendingPath(state);
    uint64_t pendingTime = 0;
    uint64_t earlierTime = 0;
    const bool havePending = host::OsFileWriteTime(pending, pendingTime);
    const bool haveEarlier = host::OsFileWriteTime(earlier, earlierTime);
    // The newer file is tried first. With earlier at 100 and pending at 150, a save at 120 is too
    // old for pending and can match earlier; one at 150 belongs to pending.
    if (havePending && InWindow(written, pendingTime, nullptr)) {
        from = pending;
    } else if (haveEarlier && InWindow(written, earlierTime, havePending ? &pendingTime : nullptr)) {
        from = earlier;
    } else {
        return PendingMatch::None;
    }
    try {
        std::string bytes;
        if (!host::OsReadWholeFile(from, bytes)) return PendingMatch::Unreadable;
        if (bytes.empty()) return PendingMatch::Empty;
        // Read into a local World, so `into` is unchanged when the archive cannot be read. `from`
        // is already set by then, also for Empty and Unreadable.
        World read = ReadArchiveFileText(bytes);
        MoveAssignWorld(into, read);
        return PendingMatch::World;
    } catch (const std::exception&) {
        return PendingMatch::Unreadable;
    }
}

void AdoptPendingCheckpoint(const WidePath& state, const WidePath& from, const std::string& key) {
    MoveFileInto(from, CheckpointPathForKey(state, key), kCheckpointReplace);
}
