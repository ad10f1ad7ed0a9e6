/*
 * Sends queued rival gang members at CJ and undoes temporary changes to peds' hostility and combat
 * behaviour. UpdateGangAttackSlots works each queued entry until the ped has an attack task, the
 * entry expires or the ped no longer qualifies. ClearPedFlagBitsTracked removes hostility bits and
 * remembers them in gangFlagRestores for RestoreGangPedFlags, while combatOverrides holds the
 * earlier behaviour bytes for RestoreAllPedBehaviourFlags. Both lists are the only record of the
 * old values here, so in a running game they must be restored before they are emptied.
 */
#include "street/gang_attacks.h"

#include <string>

#include "runtime/game_state.h"
#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_tasks.h"
#include "runtime/world_queries.h"
#include "world/social_predicates.h"
#include "street/gang_standoffs.h"

std::vector<GangAttackSlot> gangAttackSlots;
std::vector<GangFlagRestore> gangFlagRestores;
std::vector<CombatOverride> combatOverrides;

namespace {

// Area 0 is the outdoors, and both must be in it; two people in the same interior do not pass.
bool BothOutdoorsAndAlive(host::HostAddress ped, host::HostAddress player) {
    return host::HostPedArea(ped) == 0 && host::HostPedArea(player) == 0 && host::HostPedHealth(ped) > 0.0f &&
           host::HostPedHealth(player) > 0.0f;
}

// The member may still be sent at CJ: a rival gang's ambient ped of the slot's
// gang, near him, on foot and outdoors, both alive, no story running.
bool SlotStillQualifies(host::HostAddress ped, host::HostAddress player) {
    const int32_t type = host::HostPedType(ped);
    return IsRivalGangPedType(type) && host::HostPedCreator(ped) == host::kPedCreatorAmbient &&
           !IsHostReservedPed(ped) && !IsStoryActive() && BothOutdoorsAndAlive(ped, player) &&
           EntityDistanceSq(ped, player) <= kGangAttackRangeSq && !host::HostPedInVehicle(ped);
}

bool IsCombatTaskType(int32_t type) { return type >= kFirstCombatTaskType && type <= kLastCombatTaskType; }

// The game is already fighting with this ped: a combat task in slots 0..3.
bool InNativeCombat(host::HostAddress manager) {
    for (int32_t slot = 0; slot <= kPlugInPrimarySlot; ++slot) {
        if (IsCombatTaskType(PrimaryTaskType(manager, slot))) return true;
    }
    return false;
}

// The ped's own tasks keep it from attacking now: the game's conversation
// takes it, or one of the game's slots 0..2 holds a task that may not be
// replaced.
bool AttackBlocked(host::HostAddress ped, host::HostAddress manager) {
    if (InHostConversation(ped)) return true;
    // Slot 3 is left out because WorkAttackSlot tests the task there itself.
    for (int32_t slot = 0; slot < kFirstHostPrimarySlots; ++slot) {
        const int32_t type = PrimaryTaskType(manager, slot);
        // Type -1 is an empty slot and blocks nothing.
        if (type != -1 && !IsReplaceableTaskType(type)) return true;
    }
    return false;
}

enum class SlotOutcome { Keep, Remove };

// Takes one queued attack a step further. Expiry and eligibility are tested on each call, while
// the ped's tasks are looked at only when nextTry is due. Keep means a later try, Remove means the
// attack was given or given up.
SlotOutcome WorkAttackSlot(const host::HostPool& pool, host::HostAddress player, GangAttackSlot& slot, uint32_t now) {
    const host::HostAddress ped = PedRefAddress(pool, slot.ped);
    // An expiry of 0 counts as expired, so an entry needs a deadline to be worked at all.
    const bool expired = slot.expiry == 0 || IsTickReached(now, slot.expiry);
    if (ped == 0 || expired) {
        if (expired) AppendLogLine("GANG attack expired slot=" + std::to_string(slot.ped.poolIndex));
        return SlotOutcome::Remove;
    }
    if (FriendlyKnownPersonForPed(slot.ped) != 0) return SlotOutcome::Remove;
    if (host::HostPedType(ped) != slot.gangType) return SlotOutcome::Remove;
    if (!SlotStillQualifies(ped, player)) return SlotOutcome::Remove;
    if (slot.nextTry != 0 && !IsTickReached(now, slot.nextTry)) return SlotOutcome::Keep;
    // Read before nextTry is overwritten. It limits the deferral message to the first look, so the
    // retries do not fill the log.
    const bool firstLook = slot.nextTry == 0;
    slot.nextTry = now + kGangAttackRetryMs;
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    if (manager == 0) return SlotOutcome::Keep;
    // A ped that is already fighting needs no attack from here, and a new task would replace the
    // fight it is in.
    if (InNativeCombat(manager)) {
        AppendLogLine("GANG native combat active slot=" + std::to_string(slot.ped.poolIndex));
        return SlotOutcome::Remove;
    }
    const int32_t primary = PrimaryTaskType(manager, kPlugInPrimarySlot);
    if (AttackBlocked(ped, manager) || InHostConversation(player) || !IsReplaceableTaskType(primary)) {
        if (firstLook) {
            AppendLogLine("GANG attack deferred slot=" + std::to_string(slot.ped.poolIndex) +
                          " primary=" + std::to_string(primary));
        }
        // The ped is only busy, so the entry stays queued and is tried again until it expires.
        return SlotOutcome::Keep;
    }
    // Tasks in lower slots run ahead of those in higher ones, so slots 0..2 are emptied before the
    // attack is given. AttackBlocked has already made sure that they hold only replaceable tasks.
    for (int32_t s = 0; s < kFirstHostPrimarySlots; ++s) {
        if (host::HostPrimaryTask(manager, s) != 0) host::HostSetPedTask(manager, 0, s);
    }
    const host::HostAddress task = host::HostNewAttackTask(player, static_cast<int32_t>(kGangAttackTaskMs));
    if (task == 0) return SlotOutcome::Keep;  // the allocator may have room 250 ms later
    GivePedTrackedTask(ped, task, kGangAttackTaskMs, true);
    AppendLogLine("GANG attack assigned gang=" + std::to_string(slot.gangType) +
                  " slot=" + std::to_string(slot.ped.poolIndex) + " replacedAmbient=" + std::to_string(primary));
    return SlotOutcome::Remove;
}

// Puts one value back when the ped still holds what was applied.
void RestoreMasked(host::HostAddress ped, int which, uint8_t bits, uint8_t applied, uint8_t prior) {
    // A value changed by something else in the meantime is left alone. With bits 0x0C, applied
    // 0x08, prior 0x04 and a current byte of 0x49, the masked value 0x08 matches and the byte
    // becomes 0x41 | 0x04 = 0x45. prior must lie within bits, or it would set bits outside the
    // mask.
    const uint8_t current = host::HostPedCombatByte(ped, which);
    if ((current & bits) == applied) {
        host::HostSetPedCombatByte(ped, which, static_cast<uint8_t>((current & ~bits) | prior));
    }
}

}  // namespace

bool IsRivalGangPedType(int32_t pedType) {
    return pedType >= kFirstGangType && pedType <= kLastRivalGangType && pedType != kGroveType;
}

void UpdateGangAttackSlots(const host::HostPool& pool, host::HostAddress player) {
    const uint32_t now = host::OsTickCount();
    // The index moves on only when an entry is kept, because erase shifts the next entry into
    // position i.
    for (size_t i = 0; i < gangAttackSlots.size();) {
        if (WorkAttackSlot(pool, player, gangAttackSlots[i], now) == SlotOutcome::Remove) {
            gangAttackSlots.erase(gangAttackSlots.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Without restoreAll only the standoff ends; queued attacks and cleared hostility bits stay in
// force.
void ResetGangAttack(bool restoreAll) {
    if (restoreAll) {
        gangAttackSlots.clear();
        ResetGangTable();
    }
    ClearGangStandoff();
}

// Clears the kPlayerHostilityBits in both masks of a ped until untilTick. Calling it again for the
// same ped reuses its entry and replaces the deadline. False means the ped was not changed.
bool ClearPedFlagBitsTracked(const host::HostPool& pool, const PedRef& ped, int32_t gangType, uint32_t untilTick) {
    const host::HostAddress address = PedRefAddress(pool, ped);
    if (address == 0) return false;
    GangFlagRestore* entry = nullptr;
    for (GangFlagRestore& candidate : gangFlagRestores) {
        if (candidate.ped.poolIndex == ped.poolIndex && candidate.ped.generation == ped.generation &&
            candidate.ped.modelId == ped.modelId) {
            entry = &candidate;
            break;
        }
    }
    if (entry == nullptr) {
        // With no room to remember the old bits the ped is left as it is, since the change could
        // not be undone later.
        if (gangFlagRestores.size() >= kMaxGangFlagRestores) return false;
        gangFlagRestores.push_back(GangFlagRestore{ped, gangType, untilTick, 0, 0, 0});
        entry = &gangFlagRestores.back();
    }
    const uint32_t maskA = host::HostPedFightDword(address, host::kPedHostilityMaskA);
    const uint32_t maskB = host::HostPedFightDword(address, host::kPedHostilityMaskB);
    // Saved only on the first call for an entry. A second call would read bits that are already
    // cleared and overwrite the saved ones with zeros.
    if (entry->saved == 0) {
        entry->savedBitsA = maskA & kPlayerHostilityBits;
        entry->savedBitsB = maskB & kPlayerHostilityBits;
        entry->saved = 1;
    }
    host::HostSetPedFightDword(address, host::kPedHostilityMaskA, maskA & ~kPlayerHostilityBits);
    host::HostSetPedFightDword(address, host::kPedHostilityMaskB, maskB & ~kPlayerHostilityBits);
    entry->untilTick = untilTick;
    return true;
}

void RestoreGangPedFlags(bool all) {
    const host::HostPool pool = host::HostPedPool();
    const bool usable = IsHostPoolUsable(pool);
    const uint32_t now = host::OsTickCount();
    for (size_t i = 0; i < gangFlagRestores.size();) {
        const GangFlagRestore& entry = gangFlagRestores[i];
        const host::HostAddress ped = usable ? PedRefAddress(pool, entry.ped) : 0;
        // An entry waits only while its ped resolves and its deadline is set and still ahead.
        // untilTick 0 is therefore restored on the next call, and an entry whose ped is gone falls
        // through to be erased.
        if (ped != 0 && !all && entry.untilTick != 0 && !IsTickReached(now, entry.untilTick)) {
            ++i;
            continue;
        }
        // The bits are ORed in, so whatever was set in the meantime survives: a saved 0x2 and a
        // current 0x9 give 0xB. The type test keeps them off a ped that is no longer of that gang.
        if (ped != 0 && host::HostPedType(ped) == entry.gangType && entry.saved == 1) {
            host::HostSetPedFightDword(ped, host::kPedHostilityMaskA,
                                       host::HostPedFightDword(ped, host::kPedHostilityMaskA) | entry.savedBitsA);
            host::HostSetPedFightDword(ped, host::kPedHostilityMaskB,
                                       host::HostPedFightDword(ped, host::kPedHostilityMaskB) | entry.savedBitsB);
        }
        // entry refers into the vector, so the erase must follow its last use.
        gangFlagRestores.erase(gangFlagRestores.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Restores regardless of deadlines, before the table entries are cleared.
void ResetGangTable() {
    RestoreGangPedFlags(true);
    ClearGangTableEntries();
}

void ClearGangAttackSlots() { gangAttackSlots.clear(); }

void RestorePedBehaviourFlags(CombatTuning& tuning, host::HostAddress ped) {
    // saved is 1 while there are values to put back; it is cleared at the end, so a second call
    // writes nothing.
    if (tuning.saved != 1) return;
    RestoreMasked(ped, host::PED_STANCE_FLAGS, kStanceBits, tuning.appliedStance, tuning.priorStance);
    RestoreMasked(ped, host::PED_CROUCH_FLAGS, kCrouchBit, tuning.appliedCrouch, tuning.priorCrouch);
    // The mask 0xFF compares the whole byte, so a change to any of its bits since then leaves this
    // byte as it is.
    RestoreMasked(ped, host::PED_COMBAT_BYTE_A, 0xFF, tuning.appliedCombatA, tuning.priorCombatA);
    RestoreMasked(ped, host::PED_COMBAT_BYTE_B, 0xFF, tuning.appliedCombatB, tuning.priorCombatB);
    tuning.saved = 0;
}

void RestoreAllPedBehaviourFlags(const host::HostPool& pool) {
    const bool usable = IsHostPoolUsable(pool);
    for (CombatOverride& entry : combatOverrides) {
        const host::HostAddress ped = usable ? PedRefAddress(pool, entry.ped) : 0;
        if (ped != 0) RestorePedBehaviourFlags(entry.tuning, ped);
    }
    // Entries whose ped no longer resolves are dropped too, as there is nothing to write to.
    combatOverrides.clear();
}

// Empties the lists without writing to any ped. In a running game ResetGangTable and
// RestoreAllPedBehaviourFlags are the calls that put values back; after this one the saved values
// are lost.
void ResetGangAttacksForNewProcess() {
    gangAttackSlots.clear();
    gangFlagRestores.clear();
    combatOverrides.clear();
}
