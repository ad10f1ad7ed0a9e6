// Checkpoints that a game save could not write (a full disk, a refused
// write). The game's save stands, so its World is kept as it was at that
// save, as the archive text made for it, and written again with the next
// autosaves until it lands. Nothing here touches the World or the game: the
// held texts, their files and the log are all it needs, so a writer thread
// can run the retry as well as the game's.
#pragma once

#include <string>
#include <vector>

#include "runtime/paths.h"
#include "world/profiles.h"
#include "world/world.h"

struct HeldCheckpoint {
    std::string key;      // the save's ProfileKey
    WidePath path;        // its checkpoint file
    std::string text;     // the archive of the World at that save (LF line ends)
    WidePath state;       // the state folder it belongs to
    WidePath savePath;    // the game's save file it was made for
    std::string content;  // the fingerprint of that file's bytes alone
};
// At most one per key, oldest first.
extern std::vector<HeldCheckpoint> heldCheckpoints;

// Writes the World as the checkpoint of the game's save file `savePath`
// (`identity` its key and bytes) under the state folder, its save note
// first. The archive's rules are checked first: a World the writer refuses
// touches no file and nothing is held. When a file step of the checkpoint
// fails, the text is held for the retry (replacing one held for the same
// key) and the error is thrown on; when it lands, an older held text of the
// key is dropped.
void SaveCheckpointForKey(const WidePath& state, const WidePath& savePath, const SaveIdentity& identity,
                          const World& world);
// The save note of a checkpoint; a failure is logged "PROFILE save note
// failed: " with its reason (the checkpoint is good without it; only a copy
// of its save file under another name cannot find it). Never throws.
void NoteCheckpointSave(const WidePath& state, const WidePath& savePath, const SaveIdentity& identity);
// The text held for a key, null when none.
const std::string* HeldCheckpointText(const std::string& key);
// Asks the writer thread to write each held checkpoint again (its save note
// first), oldest first; a retry asked before is collected first, and while it
// still runs nothing more is asked. One that lands is, when the retry is
// collected, dropped and logged "PROFILE checkpoint saved key=" with its key; one that fails again stays, silently (its
// first failure was logged). Without a writer thread the game's thread writes them. Never throws.
void RetryHeldCheckpoints();
// Game thread, every frame: applies the retry the writer finished, if any.
void CollectCheckpointRetry();
// True while the writer runs a retry (not yet collected).
bool CheckpointRetryInFlight();
// Waits up to `timeoutMs` for the retry the writer runs and collects it;
// false while it still runs.
bool FinishCheckpointRetry(uint32_t timeoutMs);
// None held (a fresh process).
void ResetHeldCheckpoints();
