// What the state folder knows of the game's save files, and what it may
// forget. Beside each checkpoint, worlds\<key>\save.txt names the game's save
// file it was made for and the fingerprint of that file's bytes alone, so the
// checkpoint is found again for a copy of the file under another name, and a
// key folder is kept while a save file in the game's save folder has its
// bytes, under any name. Besides those, each save file keeps the keys of its
// last kKeptKeysPerSlot checkpoints (by when they landed); every other key
// folder goes. worlds\slots.txt of earlier versions is only read, for the
// key folders made before these notes.
#pragma once

#include <string>
#include <vector>

#include "runtime/paths.h"

// Keys kept for each slot: the newest save and the two before it, so that a
// player who puts back an older copy of a save file still finds its World.
inline constexpr size_t kKeptKeysPerSlot = 3;

struct SlotRecord {
    WidePath savePath;              // the game's save file
    std::vector<std::string> keys;  // newest first, at most kKeptKeysPerSlot
};

// state\worlds\slots.txt, as earlier versions wrote it.
WidePath SlotListPath(const WidePath& state);
// The slots that list remembers: the list, else its backup; none when
// neither file is there. Throws when the file system cannot tell, or the
// list and its backup are both unreadable.
std::vector<SlotRecord> ReadSlotRecords(const WidePath& state);

// state\worlds\<key>\save.txt
WidePath SaveNotePath(const WidePath& state, const std::string& key);
// Notes that the checkpoint of `key` is the World of the game's save file
// `savePath`, whose bytes alone have the fingerprint `content`. Throws the
// file system's messages.
void WriteSaveNote(const WidePath& state, const std::string& key, const std::string& content, const WidePath& savePath);
// The keys, other than `except`, whose notes name `content`: checkpoints of
// the same save bytes under another file name, the one that landed last
// first. Never throws (a key that cannot be looked at is left out).
std::vector<std::string> KeysOfSameSave(const WidePath& state, const std::string& content, const std::string& except);
// Removes the key folders under state\worlds that no save file maps to (by
// its key, or by its bytes through a note) and that are not among their save
// file's last kKeptKeysPerSlot, and every ".tmp" file beside a complete file
// of the same name, with one log line per removal. `inUse` names keys kept
// whatever (the bound World's, the held checkpoints'). What cannot be looked
// at is kept: the keys of a save folder that cannot be read (with one log
// line), and the folders of earlier versions when their list cannot be read.
// Never throws.
void RemoveUnusedSaves(const WidePath& state, const std::vector<std::string>& inUse);
// After a game save: RemoveUnusedSaves keeping the bound World's key and
// every held checkpoint's, unless the autosave or a checkpoint retry is
// writing.
void TidyStateFolder(const WidePath& state);
