// Where the game (GTA San Andreas 1.0 US, image based at 0x400000) keeps the
// data and functions the plug-in uses: every absolute address and every field
// offset the real game half of the host seam touches, in one place. Absolute
// addresses are virtual addresses in the game's process; offsets are bytes
// from the start of the object named in the group.
//
// The call sites the hooks redirect live with the hooks (runtime/hooks.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace game_addresses {

// Load address the absolute addresses below assume (the executable is not
// relocated).
inline constexpr uint32_t kImageBase = 0x400000;

// --- pools -------------------------------------------------------------------

// Each of these dwords holds a pointer to a pool header (0 while the pool does
// not exist).
inline constexpr uint32_t kPedPoolPointer = 0xB74490;       // peds
inline constexpr uint32_t kVehiclePoolPointer = 0xB74494;   // vehicles
inline constexpr uint32_t kEntrancePoolPointer = 0x96A7D8;  // interior entrances and exits

// Size in bytes of one object of each pool: object i is at objects + i * size.
inline constexpr uint32_t kPedObjectSize = 1988;
inline constexpr uint32_t kVehicleObjectSize = 2584;
inline constexpr uint32_t kEntranceObjectSize = 60;

// The head of a pool as it lies in game memory. Pointers are plain 32-bit
// numbers so the layout is the same whatever compiles it.
struct PoolHeader {
    uint32_t objects;  // first object of the pool
    uint32_t flags;    // one flag byte per slot, same indexing as the objects
    int32_t size;      // number of slots
};
static_assert(sizeof(PoolHeader) == 12);
static_assert(offsetof(PoolHeader, objects) == 0);
static_assert(offsetof(PoolHeader, flags) == 4);
static_assert(offsetof(PoolHeader, size) == 8);

// Flag byte of a slot: bit 7 set = the slot is free; otherwise the byte is the
// generation of the object living there.
inline constexpr uint8_t kPoolSlotFreeBit = 0x80;

// --- functions (all cdecl) ---------------------------------------------------

// Ped* (int playerIndex): the player's ped, called with 0.
inline constexpr uint32_t kFindPlayerPedFunction = 0x56E210;
// Pad* (int padIndex): pad 0 is the player's controls.
inline constexpr uint32_t kGetPadFunction = 0x53FB70;
// bool (): the game's own "a story mission is running" test; the result is
// only in AL, the rest of EAX is whatever the function left there.
inline constexpr uint32_t kMissionBusyFunction = 0x464D50;

// --- ped fields (offsets from the ped) ----------------------------------------

inline constexpr uint32_t kPedModelOffset = 0x22;        // int16 model index
inline constexpr uint32_t kPedAreaOffset = 0x2F;         // uint8 area, 0 = outdoors
inline constexpr uint32_t kPedHealthOffset = 0x540;      // float health points
inline constexpr uint32_t kPedTypeOffset = 0x598;        // int32 ped type
inline constexpr uint32_t kPedLastDamagerOffset = 0x764;  // pointer to the entity that last damaged it

// --- clock, pause and story state -------------------------------------------

// uint32 game time in milliseconds; stands still while the game is paused.
inline constexpr uint32_t kGameMilliseconds = 0xB7CB84;
// Bytes, non-zero while the game is paused by the player, paused by the game
// itself, and while the front-end menu is up.
inline constexpr uint32_t kUserPauseByte = 0xB7CB48;
inline constexpr uint32_t kCodePauseByte = 0xB7CB49;
inline constexpr uint32_t kMenuActiveByte = 0xBA67A4;
// Byte, non-zero while a story mission is flagged as running.
inline constexpr uint32_t kMissionFlagByte = 0xB5F851;
// Dwords of the script machinery, each non-zero while scripts hold the game.
inline constexpr uint32_t kScriptBusyDwordA = 0x96AB64;
inline constexpr uint32_t kScriptBusyDwordB = 0x96AB4C;

// --- pad fields (offsets from the pad) --------------------------------------

// uint16 lock word of the pad, read and set as a whole.
inline constexpr uint32_t kPadLockWordOffset = 0x10E;

// --- entrance fields (offsets from the entrance) ----------------------------

inline constexpr uint32_t kEntranceFlagsOffset = 0x30;  // uint16 flag bits

}  // namespace game_addresses
