// The game half of the host seam over the real game's memory (i686 only).
// Each function is one read, write or call at the address or offset named in
// game_addresses.h; there is deliberately no logic here beyond refusing a null
// object, so reading this file against the address list is its review.
#include <cstdint>
#include <cstring>

#include "runtime/host/game.h"
#include "runtime/host/game/game_addresses.h"

namespace ga = game_addresses;

static_assert(sizeof(void*) == 4, "the game is a 32-bit process");
static_assert(host::kPedObjectSize == ga::kPedObjectSize);
static_assert(host::kVehicleObjectSize == ga::kVehicleObjectSize);
static_assert(host::kEntranceObjectSize == ga::kEntranceObjectSize);

namespace {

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

// Returns values as the full EAX; callers narrow to what the function defines.
using IndexToObjectFn = uint32_t(__cdecl*)(int32_t index);
using NoArgumentFn = uint32_t(__cdecl*)();

host::HostPool ReadPool(uint32_t headerPointerAddress) {
    host::HostPool pool;
    const uint32_t header = Read<uint32_t>(headerPointerAddress);
    if (header == 0) return pool;
    pool.present = true;
    pool.objects = Read<uint32_t>(header + offsetof(ga::PoolHeader, objects));
    pool.flags = Read<uint32_t>(header + offsetof(ga::PoolHeader, flags));
    pool.size = Read<int32_t>(header + offsetof(ga::PoolHeader, size));
    return pool;
}

}  // namespace

namespace host {

// --- executable and code -----------------------------------------------------

void HostReadCode(uint32_t address, uint8_t* out, size_t size) {
    std::memcpy(out, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), size);
}

void HostWriteCode(uint32_t address, const uint8_t* data, size_t size) {
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), data, size);
}

// --- pools -------------------------------------------------------------------

HostPool HostPedPool() { return ReadPool(ga::kPedPoolPointer); }

HostPool HostEntryExitPool() { return ReadPool(ga::kEntrancePoolPointer); }

uint8_t HostPoolFlag(const HostPool& pool, int32_t index) {
    // A slot outside the pool reads as free rather than as foreign memory.
    if (!pool.present || pool.flags == 0 || index < 0 || index >= pool.size) {
        return ga::kPoolSlotFreeBit;
    }
    return Read<uint8_t>(pool.flags + static_cast<uint32_t>(index));
}

// --- the player and peds -----------------------------------------------------

HostAddress HostGetPlayerPed() {
    return Function<IndexToObjectFn>(ga::kFindPlayerPedFunction)(0);
}

int16_t HostPedModel(HostAddress ped) {
    return ped == 0 ? int16_t{0} : Read<int16_t>(ped + ga::kPedModelOffset);
}

uint8_t HostPedArea(HostAddress ped) {
    return ped == 0 ? uint8_t{0} : Read<uint8_t>(ped + ga::kPedAreaOffset);
}

float HostPedHealth(HostAddress ped) {
    return ped == 0 ? 0.0f : Read<float>(ped + ga::kPedHealthOffset);
}

int32_t HostPedType(HostAddress ped) {
    return ped == 0 ? 0 : Read<int32_t>(ped + ga::kPedTypeOffset);
}

HostAddress HostPedLastDamager(HostAddress ped) {
    return ped == 0 ? 0 : Read<uint32_t>(ped + ga::kPedLastDamagerOffset);
}

// --- clock, pause and story state --------------------------------------------

uint32_t HostGameMilliseconds() { return Read<uint32_t>(ga::kGameMilliseconds); }

bool HostPausedOrInMenu() {
    return Read<uint8_t>(ga::kUserPauseByte) != 0 || Read<uint8_t>(ga::kCodePauseByte) != 0 ||
           Read<uint8_t>(ga::kMenuActiveByte) != 0;
}

bool HostMissionFlagSet() { return Read<uint8_t>(ga::kMissionFlagByte) != 0; }

bool HostMissionFunctionBusy() {
    // Only AL carries the bool.
    return (Function<NoArgumentFn>(ga::kMissionBusyFunction)() & 0xFFu) != 0;
}

bool HostScriptStateBusy() {
    return Read<uint32_t>(ga::kScriptBusyDwordA) != 0 || Read<uint32_t>(ga::kScriptBusyDwordB) != 0;
}

// --- pad -----------------------------------------------------------------------

HostAddress HostPad0() { return Function<IndexToObjectFn>(ga::kGetPadFunction)(0); }

uint16_t HostPadLockWord(HostAddress pad) {
    return pad == 0 ? uint16_t{0} : Read<uint16_t>(pad + ga::kPadLockWordOffset);
}

void HostSetPadLockWord(HostAddress pad, uint16_t value) {
    if (pad != 0) Write<uint16_t>(pad + ga::kPadLockWordOffset, value);
}

// --- entrances -------------------------------------------------------------------

uint16_t HostEntranceFlags(HostAddress entrance) {
    return entrance == 0 ? uint16_t{0} : Read<uint16_t>(entrance + ga::kEntranceFlagsOffset);
}

void HostSetEntranceFlags(HostAddress entrance, uint16_t flags) {
    if (entrance != 0) Write<uint16_t>(entrance + ga::kEntranceFlagsOffset, flags);
}

}  // namespace host
