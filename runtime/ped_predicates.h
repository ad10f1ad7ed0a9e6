// Which game peds the plug-in may touch, and what they hold. Every predicate
// takes a ped pointer the caller has already validated and changes nothing.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"
#include "runtime/ped_types.h"

// The only primary slot the plug-in writes (the ped's main task); slots 0..2
// are the game's own.
constexpr int32_t kPlugInPrimarySlot = 3;
constexpr int32_t kFirstHostPrimarySlots = 3;
// Primary slots of a task manager: 0..4.
constexpr int32_t kPrimaryTaskSlots = 5;
// The secondary slot of the plug-in's short tasks (gestures, eating).
constexpr int32_t kPlugInSecondarySlot = 4;
// Weapon slots of a ped; weapon types 2..46 are weapons (40..46 the gifts and
// gadgets that do not arm a ped).
constexpr int32_t kPedWeaponSlots = 13;

// Type of the task in a primary slot, -1 when the slot is empty.
int32_t PrimaryTaskType(host::HostAddress taskManager, int32_t slot);

// The game's own street conversation takes this ped: its partner, or any
// player (a type below 4) while one runs.
bool InHostConversation(host::HostAddress ped);
// Ped type above 3 and the game keeps the ped for itself.
bool IsHostReservedPed(host::HostAddress ped);
// Host-reserved; or the partner of the game's running ambient conversation,
// or a player while one runs; or without a task manager; or busy with a task
// in one of the game's primary slots 0..2.
bool IsPedUnavailable(host::HostAddress ped);
// No task manager, or primary slot 3 holds a task.
bool PedHasPrimaryTask(host::HostAddress ped);
// Slot-3 task types the plug-in may overwrite with its own (-1: none).
bool IsReplaceableTaskType(int32_t type);
// A task manager, available, and slot 3 empty or replaceable.
bool IsPedIdle(host::HostAddress ped);
// Not host-reserved, and a civilian or gang type (4, 5, 7..17, 20..22).
bool IsStreetEligiblePed(host::HostAddress ped);
// The civilian types of both sexes and the two street types (4, 5, 21, 22).
bool IsCivilianPedType(int32_t type);
// Not host-reserved, a civilian type (4, 5, 21, 22), the current slot valid
// and holding weapon type 0 or 1, and no weapon type 2..46 in slots 1..12.
bool IsUnarmedCivilian(host::HostAddress ped);
// Some slot 0..12 holds a weapon type 2..39.
bool PedHasWeapon(host::HostAddress ped);
// Weapon type of the current slot; 0 when the slot byte is above 12.
int32_t PedCurrentWeaponType(host::HostAddress ped);
// The ped type's relation row names the player (type 0) or Grove (type 8);
// false without the table or for a type outside 0..31.
bool IsPedTypeHostileToPlayer(int32_t pedType);
