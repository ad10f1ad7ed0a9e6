// How the plug-in names an object of one of the game's pools across frames:
// {slot index, the slot's generation, model}, trusted again only after the
// pool still holds the same object there.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/host/game.h"

// A pool reporting a size outside 1..kMaxHostPoolSize is not usable this
// frame.
constexpr int32_t kMaxHostPoolSize = 9999;
// Bit 7 of a slot's flag byte: the slot is free.
constexpr uint8_t kPoolSlotFree = 0x80;

// A game ped as the plug-in keeps it between frames. A default one names no
// ped.
struct PedRef {
    int32_t poolIndex = -1;
    int32_t generation = 0;  // the slot's flag byte (bit 7 clear) when taken
    int32_t modelId = -1;    // the ped's 16-bit model id, widened
};

// Header present, both arrays set and size in 1..kMaxHostPoolSize.
bool IsHostPoolUsable(const host::HostPool& pool);
// The pool is usable, index is below its size (compared unsigned, so a
// negative index never passes) and the slot is live with that generation.
bool IsPoolSlotLive(const host::HostPool& pool, int32_t index, int32_t generation);
// Address of slot `index`'s object; the caller has checked the index.
host::HostAddress PoolObjectAddress(const host::HostPool& pool, int32_t index, uint32_t objectSize);

// The slot holds the same ped as when the reference was taken: the slot checks
// above and the ped's model equal to modelId.
bool IsPedRefValid(const host::HostPool& pool, int32_t poolIndex, int32_t generation, int32_t modelId);
bool IsPedRefValid(const host::HostPool& pool, const PedRef& ref);
// The ped a reference names, 0 when the reference is not valid.
host::HostAddress PedRefAddress(const host::HostPool& pool, const PedRef& ref);
// Slot of an object pointer of a pool (a ped's with the ped object size):
// inside the pool's object array, on an object boundary, below the pool's
// size; -1 otherwise (also for an unusable pool).
int32_t PoolIndexOf(const host::HostPool& pool, host::HostAddress object, uint32_t objectSize);
int32_t PedPoolIndexOf(const host::HostPool& pool, host::HostAddress ped);
// A reference to a live ped, none when the pointer names no live slot.
std::optional<PedRef> RefOfLivePed(const host::HostPool& pool, host::HostAddress ped);
