// The World of a game save that is being made. A game save writes its slot
// file first and only then can its key be known, so the World is written
// before the game's save, as worlds\pending.dat, and moved under the new key
// when the game's file is written. When the game dies in between, the save
// file that the game wrote is told by its time: it was written after the
// pending World and before the next save began. A save made while no World
// is bound writes an empty pending file, which says that this save has none.
//
// One earlier pending World is kept as worlds\pending-earlier.dat, so that a
// save that was cut off still finds its World after the next save began.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/paths.h"
#include "world/world.h"

// How long after its pending World the game's file of that save may be
// written: a game save takes seconds.
inline constexpr uint64_t kPendingWindow = 10ull * 60 * 10000000;  // 10 minutes in 100 ns units

// worlds\pending.dat
WidePath PendingCheckpointPath(const WidePath& state);
// worlds\pending-earlier.dat
WidePath EarlierPendingPath(const WidePath& state);

// Before the game writes its save: the pending World is kept as the earlier
// one and `w` (null: a save without a World) is written whole as the pending
// one. Throws the checkpoint's messages; a failed write removes both pending
// files, so no older one can be taken for this save's.
void WritePendingCheckpoint(const WidePath& state, const World* w);
// After the game wrote its save: the pending World becomes the checkpoint of
// `key` (an existing one becomes its backup). Throws the checkpoint's
// messages; the pending file then stays where it was.
void LandPendingCheckpoint(const WidePath& state, const std::string& key);

// The game's save failed: its pending file goes (the earlier one stays).
// Never throws.
void DropPendingCheckpoint(const WidePath& state);

enum class PendingMatch : uint8_t {
    None,   // no pending World belongs to the save file
    Empty,  // it belongs to a save made while no World was bound
    World,  // read into the World given
    Unreadable,
};
// The pending World written for the game save that wrote `savePath` (read
// into `into`, its file in `from`); None when the file was not written
// within the window after a pending World. Never throws.
PendingMatch ReadPendingForSave(const WidePath& state, const WidePath& savePath, World& into, WidePath& from);
// Moves a pending file that ReadPendingForSave matched under `key` as its
// checkpoint. Throws the checkpoint's messages.
void AdoptPendingCheckpoint(const WidePath& state, const WidePath& from, const std::string& key);
