// The game half of the host seam for the game's save file names (i686 only):
// two fixed buffers the game fills before it loads a slot and while it saves
// one, each copied whole.
#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/host/game.h"
#include "runtime/host/game/game_memory.h"

namespace {

// char[104]: the file name of the slot the game is about to load.
constexpr uint32_t kLoadFileNameBuffer = 0xC15FC8;
// char[260]: the file name of the slot the game saves.
constexpr uint32_t kSaveFileNameBuffer = 0xC16030;

template <size_t Size>
std::array<char, Size> CopyBuffer(uint32_t address) {
    std::array<char, Size> bytes{};
    for (size_t i = 0; i < Size; ++i) bytes[i] = game_memory::Read<char>(address + static_cast<uint32_t>(i));
    return bytes;
}

}  // namespace

namespace host {

std::array<char, kLoadFileNameSize> HostLoadFileName() { return CopyBuffer<kLoadFileNameSize>(kLoadFileNameBuffer); }

std::array<char, kSaveFileNameSize> HostSaveFileName() { return CopyBuffer<kSaveFileNameSize>(kSaveFileNameBuffer); }

}  // namespace host
