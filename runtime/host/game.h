// Game half of the host seam: the game's data and functions that the logic
// reads, changes and calls.
//
// Game objects are named by their 32-bit address in the game's process
// (`HostAddress`, 0 = none) in every build: the real implementation
// (runtime/host/game/, i686 only) reads the game's memory at fixed addresses
// and offsets, the simulated game (sim/) hands out synthetic addresses laid
// out the same way (pool objects at their real stride), so the logic that
// validates references does the same arithmetic in both.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

using HostAddress = uint32_t;

// Object sizes of the game's pools: a pool object's address is
// objects + index * size.
constexpr uint32_t kPedObjectSize = 1988;
constexpr uint32_t kVehicleObjectSize = 2584;
constexpr uint32_t kEntranceObjectSize = 60;

// A pool header as the game keeps it. `present` is false when the pointer to
// the header is null (the pool does not exist this frame).
struct HostPool {
    bool present = false;
    HostAddress objects = 0;
    HostAddress flags = 0;
    int32_t size = 0;
};

// --- executable and code ---------------------------------------------------

// Reads or writes bytes of the game's image. Writing code needs the page made
// writable first (OsMakeCodeWritable).
void HostReadCode(uint32_t address, uint8_t* out, size_t size);
void HostWriteCode(uint32_t address, const uint8_t* data, size_t size);

// --- pools -----------------------------------------------------------------

HostPool HostPedPool();                                    // header at 0xB74490
HostPool HostEntryExitPool();                              // header at 0x96A7D8
uint8_t HostPoolFlag(const HostPool& pool, int32_t index);  // flag byte of a slot

// --- the player and peds ---------------------------------------------------

HostAddress HostGetPlayerPed();  // 0x56E210(0)
int16_t HostPedModel(HostAddress ped);
uint8_t HostPedArea(HostAddress ped);  // 0 = outdoors
float HostPedHealth(HostAddress ped);
int32_t HostPedType(HostAddress ped);
HostAddress HostPedLastDamager(HostAddress ped);

// --- clock, pause and story state ------------------------------------------

uint32_t HostGameMilliseconds();  // 0xB7CB84
// True when any of the pause and menu bytes (0xB7CB48, 0xB7CB49, 0xBA67A4)
// is set.
bool HostPausedOrInMenu();
bool HostMissionFlagSet();       // byte 0xB5F851
bool HostMissionFunctionBusy();  // 0x464D50()
bool HostScriptStateBusy();      // dword 0x96AB64 or dword 0x96AB4C not 0

// --- pad -------------------------------------------------------------------

HostAddress HostPad0();  // 0x53FB70(0)
uint16_t HostPadLockWord(HostAddress pad);
void HostSetPadLockWord(HostAddress pad, uint16_t value);

// --- entrances -------------------------------------------------------------

uint16_t HostEntranceFlags(HostAddress entrance);
void HostSetEntranceFlags(HostAddress entrance, uint16_t flags);

}  // namespace host
