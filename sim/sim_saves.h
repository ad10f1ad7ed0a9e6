// The simulated game's save slots: slot files in the game's user-files
// folder, the game's save and load routines behind the hooked call sites, and
// the two file-name buffers the plug-in reads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/host/game.h"

namespace sim {

constexpr int kSaveSlotCount = 8;

struct Saves {
    std::array<char, host::kLoadFileNameSize> loadFileName{};
    std::array<char, host::kSaveFileNameSize> saveFileName{};
    std::u16string userFilesFolder = u"C:\\Users\\Player\\Documents\\GTA San Andreas User Files";
    // Each save writes its number into the file, so two saves differ.
    uint32_t savesWritten = 0;
    // Called once, right after the next save file is written whole (e.g.
    // CrashAfterNextGameSave of sim_files.h: the game dies there).
    std::function<void()> afterSaveWritten;
};

Saves& SavesState();
void ResetSaves();
// The file of slot 1..8: GTASAsf1.b .. GTASAsf8.b in the user-files folder.
std::u16string SaveSlotPath(int slot);

// The game's routines, each for a 0-based slot: save writes the slot's file
// and names it in the save buffer; load reads the slot's file, takes back its
// clock and, as the game rebuilds its ped pool, removes every ped but the
// player (the load buffer is the menu's to fill). Each returns 1 on success,
// 0 on failure (also when the game's result knobs say so).
uint8_t GameSaveRoutine(uint32_t slot);
uint8_t GameLoadRoutine(uint32_t slot);

// The game's menu: save to or load from slot 1..8 through the call sites.
uint8_t SaveToSlot(int slot);
uint8_t LoadFromSlot(int slot);

}  // namespace sim
