/*
 * Answers questions about a ped by reading the game's state anew on each call, with nothing
 * cached. The tests build on one another: IsPedIdle asks IsPedUnavailable, which in turn asks
 * IsHostReservedPed and InHostConversation. A missing task manager gives the answer that keeps
 * tasks away from the ped: unavailable, already has a task, not idle.
 */
#include "runtime/ped_predicates.h"

namespace {

// Rows of the ped-type relation table.
constexpr uint32_t kPedTypeRows = 32;
// Bits of the player (ped type 0) and of Grove (ped type 8) in a relation mask.
constexpr uint32_t kPlayerOrGroveMask = 0x101;

}  // namespace

bool InHostConversation(host::HostAddress ped) {
    if (!host::HostNativeConversationActive()) return false;
    return host::HostNativeConversationPartner() == ped || host::HostPedType(ped) < kFirstNonPlayerPedType;
}

int32_t PrimaryTaskType(host::HostAddress taskManager, int32_t slot) {
    const host::HostAddress task = host::HostPrimaryTask(taskManager, slot);
    return task == 0 ? -1 : host::HostTaskType(task);
}

// Player types are never reported as reserved; the type test comes first, so the game is not even
// asked about them.
bool IsHostReservedPed(host::HostAddress ped) {
    return host::HostPedType(ped) >= kFirstNonPlayerPedType && host::HostIsPedReservedByGame(ped);
}

bool IsPedUnavailable(host::HostAddress ped) {
    if (IsHostReservedPed(ped) || InHostConversation(ped)) return true;
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    if (manager == 0) return true;
    // Slot 3 is left out on purpose of this test: a ped that carries one of the plug-in's own
    // tasks there can still be available, which EnsurePedAttendsPlayer relies on.
    for (int32_t slot = 0; slot < kFirstHostPrimarySlots; ++slot) {
        if (host::HostPrimaryTask(manager, slot) != 0) return true;
    }
    return false;
}

bool PedHasPrimaryTask(host::HostAddress ped) {
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    return manager == 0 || host::HostPrimaryTask(manager, kPlugInPrimarySlot) != 0;
}

bool IsReplaceableTaskType(int32_t type) {
    switch (type) {
        // PrimaryTaskType gives -1 for an empty slot, so an empty slot counts as replaceable.
        case -1:
        case 203:
        case 257:
        case 274:
        case 912:
        case 1201:
        case 1203:
        case 1204:
        case 1207:
        case 1209:
        case 1210:
        case 1212:
        case 1213:
        case 1218:
            return true;
        default:
            return false;
    }
}

// True does not promise an empty slot 3: a task of type 203 may sit there, and PedHasPrimaryTask
// would still report it.
bool IsPedIdle(host::HostAddress ped) {
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    if (manager == 0 || IsPedUnavailable(ped)) return false;
    return IsReplaceableTaskType(PrimaryTaskType(manager, kPlugInPrimarySlot));
}

bool IsStreetEligiblePed(host::HostAddress ped) {
    if (IsHostReservedPed(ped)) return false;
    const int32_t type = host::HostPedType(ped);
    // Types 6, 18 and 19 fall into the gaps and are refused, as are the player types below 4,
    // which the reserved test lets through.
    return type == 4 || type == 5 || (type >= 7 && type <= 17) || (type >= 20 && type <= 22);
}

bool IsCivilianPedType(int32_t type) { return type == 4 || type == 5 || type == 21 || type == 22; }

bool IsUnarmedCivilian(host::HostAddress ped) {
    if (IsHostReservedPed(ped) || !IsCivilianPedType(host::HostPedType(ped))) return false;
    const uint8_t current = host::HostPedCurrentWeaponSlot(ped);
    if (current >= kPedWeaponSlots || host::HostPedWeaponType(ped, current) > kLastUnarmedWeapon) return false;
    for (int32_t slot = 1; slot < kPedWeaponSlots; ++slot) {
        const int32_t weapon = host::HostPedWeaponType(ped, slot);
        // The range here runs to 46, but PedHasWeapon stops at 39. A ped whose only item is type
        // 41 in slot 10 is therefore neither unarmed here nor armed there.
        if (weapon >= kFirstWeapon && weapon <= kLastWeapon) return false;
    }
    return true;
}

bool PedHasWeapon(host::HostAddress ped) {
    for (int32_t slot = 0; slot < kPedWeaponSlots; ++slot) {
        const int32_t weapon = host::HostPedWeaponType(ped, slot);
        if (weapon >= kFirstWeapon && weapon <= kLastArmingWeapon) return true;
    }
    return false;
}

int32_t PedCurrentWeaponType(host::HostAddress ped) {
    const uint8_t current = host::HostPedCurrentWeaponSlot(ped);
    // An out-of-range slot byte is answered with 0 before it can be used as an index.
    return current >= kPedWeaponSlots ? 0 : host::HostPedWeaponType(ped, current);
}

bool IsPedTypeHostileToPlayer(int32_t pedType) {
    const host::HostAddress table = host::HostPedTypeRelationTable();
    // Compared unsigned: a negative type would read before the table.
    if (table == 0 || static_cast<uint32_t>(pedType) >= kPedTypeRows) return false;
    const host::HostPedTypeMasks masks = host::HostPedTypeRelationMasks(table, pedType);
    // 0x101 is bit 0 plus bit 8 (1 + 256). The two masks are merged first, so a bit in either one
    // is enough.
    return ((masks.atPlus12 | masks.atPlus16) & kPlayerOrGroveMask) != 0;
}
