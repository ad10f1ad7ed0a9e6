// Save profiles: one saved World per game save file. A profile is named by a
// fingerprint of the game's save file; a game save writes the World as that
// profile's checkpoint, a game load makes the next frame bind the matching
// checkpoint, a new game binds an empty World, and while a profile is bound
// the World is flushed to its live file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/paths.h"
#include "world/world.h"

// The folder name of the new-game profile, also shown in the log for it.
inline constexpr const char* kNewGameKeyName = "new-game";

enum PendingProfile : uint8_t { PENDING_NONE = 0, PENDING_NEW_GAME = 1, PENDING_LOADED_SAVE = 2 };

// The World's "changed since it was last written" mark, read and set like a
// flag. Every setting counts as a change, so a write that copied the World
// can tell when it lands whether the World changed after its copy.
struct ChangeMark {
    uint8_t value = 0;
    uint64_t changes = 0;  // settings to non-zero so far
    ChangeMark& operator=(uint8_t set) {
        value = set;
        if (set != 0) ++changes;
        return *this;
    }
    operator uint8_t() const { return value; }
};

extern uint8_t worldActive;    // a profile is bound and the World may be used
extern ChangeMark worldDirty;  // the World changed since it was last written
extern PendingProfile pendingProfile;
extern std::string activeProfileKey;  // empty = the new-game profile
extern WidePath livePath;
extern WidePath pendingSavePath;  // the game save file of the last successful game load
extern uint8_t saveErrorLogged;   // a live-file failure was logged; cleared by the next success

enum CheckpointStatus : uint8_t {
    CHECKPOINT_NONE = 0,  // neither the checkpoint nor its backup: an empty World
    CHECKPOINT_LOADED = 1,
    CHECKPOINT_FROM_BACKUP = 2,  // the checkpoint failed, its backup was read
    CHECKPOINT_UNREADABLE = 3,   // both failed
    // Both failed or are missing, and the temporary file of a write that
    // stopped just before its move read whole and clean.
    CHECKPOINT_FROM_TEMPORARY = 4,
    // The save's own key has no checkpoint: the game stopped, or the disk
    // refused the checkpoint, after the game had written its save file. The
    // World written before that save began was read instead.
    CHECKPOINT_FROM_PENDING = 5,
    // The save's own key has no checkpoint, but the same save bytes under
    // another file name have one (a copy of a save file): that was read.
    CHECKPOINT_OF_COPY = 6,
};

struct CheckpointLoadResult {
    World world;
    std::string key;
    CheckpointStatus status = CHECKPOINT_NONE;
    std::string copyKey;   // CHECKPOINT_OF_COPY: the key read
    WidePath pendingFile;  // CHECKPOINT_FROM_PENDING: the file read
    std::string content;   // the fingerprint of the save file's bytes alone
    std::string why;       // CHECKPOINT_FROM_PENDING: what the own key's files were
};

// A game save file's key, and the same hashes over its bytes alone (as for a
// file with an empty name), which a copy of it under another name shares.
struct SaveIdentity {
    std::string key;
    std::string content;
};
SaveIdentity ComputeSaveIdentity(const WidePath& path);
// Two 64-bit hashes side by side over the file's name (ASCII letters in
// lower case) and its bytes, as 32 lower-case hexadecimal digits. Throws "GTA
// save file cannot be read", "Unexpected GTA save file size" (above 32 MiB)
// or "GTA save fingerprint failed" (a read error, or below 16 bytes).
std::string ComputeSaveFingerprint(const WidePath& path);
// Exactly 32 characters 0-9 and a-f.
bool IsHex32Key(std::string_view key);
// state\worlds\<key>\checkpoint.dat; throws "Invalid mod save identity".
WidePath CheckpointPathForKey(const WidePath& state, const std::string& key);
// state\worlds\<key>\live.dat, or state\worlds\new-game\live.dat for "";
// throws "Invalid live save identity".
WidePath LiveSavePath(const WidePath& state, const std::string& key);
// The game's NUL-terminated ANSI file name as a normalised wide path, joined
// to `base` unless it is absolute. Throws "Native save filename unavailable"
// or "Native save filename conversion failed".
WidePath ResolveNativeSavePath(const char* buffer, size_t size, const WidePath& base);
// The process's current folder; throws when the system cannot give it.
WidePath CurrentFolder();
// The checkpoint matching a game save file: the one held after a failed
// write, else checkpoint.dat, else its backup, else its complete temporary
// file. When the key has none of them: the World written before the game
// save that wrote the file (the game stopped before its checkpoint landed),
// else the newest checkpoint of the same bytes under another file name (a
// copy), else an empty World. Throws when the file system cannot tell
// whether one of the key's files is there.
CheckpointLoadResult LoadCheckpointForSave(const WidePath& state, const WidePath& savePath);

// Writes the World to the active profile's live archive now, after the
// autosave in flight, and returns when it is on disk: the writer thread
// writes it while the game's thread waits (the game's own save, load and
// restart, the save key and the legacy import, which the player waits for).
// Never throws.
bool SaveArchive();
// The save time a World is stamped with (`savedAt`): Unix seconds now, but no
// later than the archive takes (2100-01-01), so a machine whose clock is set
// past it still saves.
uint64_t ArchiveSaveTime();
// After a change that must reach the live file soon, during play: marks the
// World changed and asks for a write; the end of the frame's tick (or, for an
// ask made outside it, the next frame's autosave step) copies the World once
// for every ask since and the writer thread writes it (after the write in
// flight, if any). A failure is logged when the write is
// collected, as SaveArchive logs it, and the World stays dirty for the next
// autosave. In the frame that bound the World (a load), which the player
// waits for anyway, the first ask is copied at once. Nothing while no
// profile is bound.
void SaveArchiveSoon();
// Whether a save was asked for and not copied yet.
bool SaveArchiveAsked();
// The 15-second autosave: copies the World for the writer thread; `worldDirty`
// stays set while the copy is not on disk, and is cleared when the write is
// collected if nothing changed since the copy; a failed write is logged as
// SaveArchive logs. While a write is in flight, or when this frame copied the
// World already, the request waits and starts as soon as it can.
void StartAutosave();
// The autosave step, once at the start of every frame: collects a finished
// write and starts the one asked for or waiting, copying the World at most
// once a frame.
void ServiceAutosave();
// At the end of the frame's tick: the save its steps asked for is copied in
// that frame, when no write is in flight and the frame has not copied yet;
// otherwise it waits for the next frame's autosave step.
void CopySaveAskedThisFrame();
// Waits (bounded) for the autosave in flight and collects it, so that the
// next file lands after it; false, with a log line, when it is still running.
bool FinishAutosave();
// Before another World is bound: waits for the autosave in flight and lets
// go of its copy of the World, so a load does not hold it beside the text
// and the new World.
void DropAutosaveCopy();
// After another World is bound: takes the memory of the autosave's copy now,
// in the load's frame, instead of in the first autosave's, and marks the
// frame as the load's.
void PrepareAutosaveCopy();
// Start-up: an empty World, no profile bound, the new-game profile pending.
void ResetWorldForStartup();
// Every value of this module back to what a newly loaded plug-in has.
void ResetProfilesForNewProcess();
