// Reads, writes and calls at the game's fixed addresses (i686 only): the few
// templates every file of the real game half uses.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"
#include "runtime/host/game/game_addresses.h"

namespace game_memory {

// Game memory changes behind the compiler's back (the game's own code writes
// it between our calls), so every access is a volatile load or store.
template <typename T>
T Read(uint32_t address) {
    return *reinterpret_cast<const volatile T*>(static_cast<uintptr_t>(address));
}

template <typename T>
void Write(uint32_t address, T value) {
    *reinterpret_cast<volatile T*>(static_cast<uintptr_t>(address)) = value;
}

template <typename Fn>
Fn Function(uint32_t address) {
    return reinterpret_cast<Fn>(static_cast<uintptr_t>(address));
}

inline host::HostVec3 ReadVector(uint32_t address) {
    return host::HostVec3{Read<float>(address), Read<float>(address + 4), Read<float>(address + 8)};
}

inline game_addresses::GameVector ToGame(const host::HostVec3& v) { return game_addresses::GameVector{v.x, v.y, v.z}; }

// A bool the game returns lives in AL only; the rest of EAX is whatever the
// function left there.
inline bool LowByte(uint32_t eax) { return (eax & 0xFFu) != 0; }

}  // namespace game_memory
