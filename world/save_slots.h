// What the state folder remembers of the game's save slots, and what it may
// forget. Each slot (a game save file, by its path) keeps the keys whose
// checkpoints it last had, newest first, in one small list written whole
// after each checkpoint lands: a game save rewrites the slot's file (and so
// changes its key) before its checkpoint is written, so when the game stops
// in between, the slot's previous checkpoint is found through this list
// instead of binding an empty World. The same list bounds the disk: a key
// folder is kept while a present save file maps to it or a slot has it among
// its last kKeptKeysPerSlot keys, and removed otherwise.
#pragma once

#include <string>
#include <vector>

#include "runtime/paths.h"

// Keys kept for each slot: the newest save and the two before it, so that a
// player who puts back an older copy of a save file still finds its World.
inline constexpr size_t kKeptKeysPerSlot = 3;
// Slots remembered; the one least recently saved is forgotten first.
inline constexpr size_t kMaxSlotRecords = 64;

struct SlotRecord {
    WidePath savePath;              // the game's save file
    std::vector<std::string> keys;  // newest first, at most kKeptKeysPerSlot
};

// state\worlds\slots.txt
WidePath SlotListPath(const WidePath& state);
// The slots remembered: the list, else its backup; none when neither file
// is there. Throws when the file system cannot tell, or the list and its
// backup are both unreadable.
std::vector<SlotRecord> ReadSlotRecords(const WidePath& state);
// The keys remembered for a save file, newest first; none when the list
// cannot be read (`why` then says so).
std::vector<std::string> SlotKeys(const WidePath& state, const WidePath& savePath, std::string& why);
// The checkpoint of `key` is on the disk for `savePath`: `key` becomes its
// newest key (nothing is written when it already is). Never throws: a failed
// write is logged "PROFILE slot list failed: " and its reason. With `lines`,
// the lines are kept there instead, for the game's thread to log (the writer
// thread notes the checkpoints it wrote).
void NoteSlotCheckpoint(const WidePath& state, const WidePath& savePath, const std::string& key,
                        std::vector<std::string>* lines = nullptr);
// Removes the key folders under state\worlds that no present save file maps
// to and no slot keeps among its last keys, and every ".tmp" file beside a
// complete file of the same name, with one log line per removal. `inUse`
// names keys kept whatever the list says (the bound World's, the held
// checkpoints'). Does nothing (one log line) when the list or a save folder
// cannot be read: what cannot be checked is kept. Never throws.
void RemoveUnusedSaves(const WidePath& state, const std::vector<std::string>& inUse);
// After a game save: RemoveUnusedSaves keeping the bound World's key and
// every held checkpoint's, unless the autosave is writing (its temporary file
// is then not stale).
void TidyStateFolder(const WidePath& state);
