/*
 * Adjusts how gang peds near the player fight, in timed passes over the ped pool. UpdateCombatAI
 * starts each pass at a shifted slot and hands the gang peds in reach to VisitPed, which filters
 * them, may give an idle one an attack task while a script is busy, and then tunes stance and
 * combat bytes. One PassBudget goes through the whole pass, so its limits are shared by the peds
 * visited. The changes are remembered per ped in combatOverrides, and PruneOverrides gives back
 * stale entries after the visits.
 */
#include "street/combat.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "runtime/game_state.h"
#include "runtime/host/os.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_tasks.h"
#include "runtime/settings.h"
#include "runtime/world_queries.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "world/world.h"
#include "phone/activities.h"
#include "street/side_events.h"

CombatPassState combatPass;

namespace {

constexpr int32_t kAttackTaskType = 1000;
constexpr float kSightRaise = 1.0f;
constexpr int32_t kMaxRelationType = 31;
constexpr uint32_t kTuningModeSteadyDivisor = 3;

// What one pass has spent of its budgets, and how many shooters it sent at
// each target (at most one target per attack).
struct PassBudget {
    uint32_t attacksStarted = 0;
    uint32_t searches = 0;
    uint32_t sightTests = 0;
    size_t targetCount = 0;
    std::array<host::HostAddress, kMaxAttacksPerPass> targets{};
    std::array<uint32_t, kMaxAttacksPerPass> shooters{};
};

uint32_t ShootersOf(const PassBudget& budget, host::HostAddress target) {
    for (size_t i = 0; i < budget.targetCount; ++i) {
        if (budget.targets[i] == target) return budget.shooters[i];
    }
    return 0;
}

// Adds one attack to the pass and one shooter to its target. The arrays need no bounds check
// because MayStartAttack refuses at the attack limit and an attack adds at most one target.
void NoteShooter(PassBudget& budget, host::HostAddress target) {
    ++budget.attacksStarted;
    for (size_t i = 0; i < budget.targetCount; ++i) {
        if (budget.targets[i] == target) {
            ++budget.shooters[i];
            return;
        }
    }
    budget.targets[budget.targetCount] = target;
    budget.shooters[budget.targetCount] = 1;
    ++budget.targetCount;
}

bool IsGangType(int32_t type) { return type >= kFirstGangType && type <= kLastRivalGangType; }

host::HostAddress LivePedAt(const host::HostPool& pool, int32_t index) {
    if (host::HostPoolFlag(pool, index) & kPoolSlotFree) return 0;
    return PoolObjectAddress(pool, index, host::kPedObjectSize);
}

// The target of the game's attack task in slots 1..3: the player, or a live
// gang ped of the pool; 0 when none.
host::HostAddress EngagedTarget(const host::HostPool& pool, host::HostAddress manager, host::HostAddress player) {
    for (int32_t slot = 1; slot <= kPlugInPrimarySlot; ++slot) {
        const host::HostAddress task = host::HostPrimaryTask(manager, slot);
        if (task == 0 || host::HostTaskType(task) != kAttackTaskType) continue;
        const host::HostAddress target = host::HostAttackTaskTarget(task);
        // The player counts whatever its ped type. Another target must first map to a pool slot in
        // use; its type is not read before that.
        if (target != 0 && target == player) return target;
        const int32_t index = PedPoolIndexOf(pool, target);
        if (index >= 0 && LivePedAt(pool, index) != 0 && IsGangType(host::HostPedType(target))) return target;
    }
    return 0;
}

bool IsCombatTask(host::HostAddress manager, int32_t slot) {
    const int32_t type = PrimaryTaskType(manager, slot);
    return type >= kFirstCombatTaskType && type <= kLastCombatTaskType;
}

// The ped belongs to a feature that must not see it fight.
bool IsProtected(const PedRef& ref) {
    const uint32_t id = PersonIdForPed(ref);
    // Identity 0 is a ped without a record. It must leave here, since ActivityPartnerIdentity is 0
    // without a partner and would match it.
    if (id == 0) return false;
    return id == ActivityPartnerIdentity() || HasActiveAppointment(world, id) || IsInSceneEvent(id);
}

bool IsBusyPed(host::HostAddress ped, host::HostAddress manager, bool scriptBusy) {
    const int32_t type = host::HostPedType(ped);
    // A reserved Grove ped passes while a script is busy, but MayStartAttack still refuses it, so
    // it is tuned only if it already fights.
    if (IsHostReservedPed(ped) && !(type == kGroveType && scriptBusy)) return true;
    if (InHostConversation(ped)) return true;
    if (host::HostPrimaryTask(manager, 0) != 0) return true;
    for (int32_t slot = 1; slot <= 2; ++slot) {
        if (host::HostPrimaryTask(manager, slot) != 0 && !IsCombatTask(manager, slot)) return true;
    }
    return false;
}

host::HostVec3 Raised(host::HostVec3 p) {
    p.z += kSightRaise;
    return p;
}

// The nearest hostile in sight, weighed by the shooters already sent at it;
// 0 when none lies below the reach.
host::HostAddress FindTarget(const host::HostPool& pool, host::HostAddress ped, host::HostAddress player,
                             PassBudget& budget) {
    ++budget.searches;
    const uint32_t mask =
        host::HostPedFightDword(ped, host::kPedHostilityMaskA) | host::HostPedFightDword(ped, host::kPedHostilityMaskB);
    const int32_t ownType = host::HostPedType(ped);
    const host::HostVec3 from = GetEntityPosition(ped);
    // Starting at the reach limits the weight too: a target 48 m away with two shooters weighs
    // 2304 + 288 = 2592, not below 2500, and is passed over.
    float best = kTargetReachSq;
    host::HostAddress chosen = 0;
    for (int32_t j = 0; j < pool.size; ++j) {
        const host::HostAddress t = LivePedAt(pool, j);
        if (t == 0 || t == ped) continue;
        const int32_t type = host::HostPedType(t);
        if (t != player && !IsGangType(type)) continue;
        // The range test must precede the shift, which is undefined beyond bit 31. Peds of the
        // shooter's own type are skipped whatever its mask says.
        if (type == ownType || type < 0 || type > kMaxRelationType || (mask & (1u << type)) == 0) continue;
        if (host::HostPedArea(t) != host::HostPedArea(ped) || host::HostPedHealth(t) <= 0.0f) continue;
        const host::HostVec3 to = GetEntityPosition(t);
        const float d2 = SquaredDistance(from, to);
        if (d2 > kTargetReachSq || std::fabs(to.z - from.z) > kTargetHeightReach) continue;
        // Distance and height come first so that sight tests go to targets in reach. When the
        // tests run out, the best target so far is returned.
        if (budget.sightTests >= kMaxSightTestsPerPass) break;
        ++budget.sightTests;
        if (!host::HostHasLineOfSight(Raised(from), Raised(to), false)) continue;
        // Spreads the shooters out: a target 10 m away with one shooter weighs 144 + 100 = 244 and
        // loses to a fresh one 15 m away at 225.
        const float weight = static_cast<float>(ShootersOf(budget, t)) * kShooterWeight + d2;
        if (weight < best) {
            best = weight;
            chosen = t;
        }
    }
    return chosen;
}

// Decides before the costly target search whether the ped may be sent at all. The plug-in slot may
// hold a task of a replaceable type, while the first host slots must be empty.
bool MayStartAttack(host::HostAddress ped, host::HostAddress manager, const PassBudget& budget) {
    if (IsHostReservedPed(ped) || host::HostPedCreator(ped) != host::kPedCreatorAmbient || InHostConversation(ped)) {
        return false;
    }
    if (budget.attacksStarted >= kMaxAttacksPerPass || budget.searches >= kMaxSearchesPerPass ||
        budget.sightTests >= kMaxSightTestsPerPass) {
        return false;
    }
    if (!IsReplaceableTaskType(PrimaryTaskType(manager, kPlugInPrimarySlot))) return false;
    for (int32_t slot = 0; slot < kFirstHostPrimarySlots; ++slot) {
        if (host::HostPrimaryTask(manager, slot) != 0) return false;
    }
    return true;
}

// Finds the ped's entry or makes one; null when the list is full. Comparing the generation keeps a
// new ped in a reused slot from inheriting the old one's saved bytes. Use the pointer before the
// list changes again.
CombatOverride* OverrideFor(const PedRef& ref, uint32_t now) {
    for (CombatOverride& entry : combatOverrides) {
        if (entry.ped.poolIndex == ref.poolIndex && entry.ped.generation == ref.generation &&
            entry.ped.modelId == ref.modelId) {
            return &entry;
        }
    }
    if (combatOverrides.size() >= kMaxCombatOverrides) return nullptr;
    combatOverrides.push_back(CombatOverride{ref, CombatTuning{}, now});
    return &combatOverrides.back();
}

void VisitPed(const host::HostPool& pool, host::HostAddress ped, host::HostAddress player, bool scriptBusy,
              PassBudget& budget, uint32_t now) {
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    // Looked up before the filters because the creator test below needs it: a mission ped passes
    // only if it already has a target.
    host::HostAddress engaged = manager != 0 ? EngagedTarget(pool, manager, player) : 0;
    const std::optional<PedRef> ref = RefOfLivePed(pool, ped);
    if (!ref) return;
    const bool isProtected = IsProtected(*ref);
    if (manager == 0) return;
    if (host::HostPedInVehicle(ped) || host::HostPedHealth(ped) <= 0.0f ||
        host::HostPedArea(ped) != host::HostPedArea(player) || IsBusyPed(ped, manager, scriptBusy) || isProtected) {
        return;
    }
    const uint8_t creator = host::HostPedCreator(ped);
    if (creator != host::kPedCreatorAmbient && !(scriptBusy && creator == host::kPedCreatorMission && engaged != 0)) {
        return;
    }
    bool inCombat = engaged != 0;
    for (int32_t slot = 1; slot <= kPlugInPrimarySlot && !inCombat; ++slot) inCombat = IsCombatTask(manager, slot);
    const int32_t weapon = PedCurrentWeaponType(ped);
    if (weapon < kFirstTunedWeapon || weapon > kLastTunedWeapon) return;
    if (!inCombat) {
        if (!scriptBusy || !MayStartAttack(ped, manager, budget)) return;
        const host::HostAddress chosen = FindTarget(pool, ped, player, budget);
        if (chosen == 0) return;
        const host::HostAddress task = host::HostNewArmedAttackTask(chosen, static_cast<int32_t>(kArmedAttackMs));
        if (task == 0) return;
        GivePedTrackedTask(ped, task, kArmedAttackMs, true);
        NoteShooter(budget, chosen);
        engaged = chosen;
    }
    CombatOverride* entry = OverrideFor(*ref, now);
    if (entry == nullptr) return;
    const float d2 = engaged != 0 ? EntityDistanceSq(ped, engaged) : kNoTargetDistanceSq;
    const uint32_t id = PersonIdForPed(*ref);
    // The identity keeps a person in the same mode at each sighting; a ped without one uses its
    // pool index. Key 42 divides by 3 and gives mode 1, 43 gives mode 0, and health below 35 gives
    // mode 2 regardless.
    const uint32_t modeKey = id != 0 ? id : static_cast<uint32_t>(ref->poolIndex);
    const int32_t mode =
        host::HostPedHealth(ped) < kWoundedHealth ? 2 : (modeKey % kTuningModeSteadyDivisor == 0 ? 1 : 0);
    ApplyCombatTuning(entry->tuning, ped, mode, d2, weapon);
    entry->lastSeenTick = now;
}

// Entries of peds gone or left untuned for two passes are given back.
void PruneOverrides(const host::HostPool& pool, uint32_t now) {
    for (size_t i = 0; i < combatOverrides.size();) {
        CombatOverride& entry = combatOverrides[i];
        const host::HostAddress ped = PedRefAddress(pool, entry.ped);
        // Passes lie at least 750 ms apart, so an entry missed twice is 1500 ms old or more and
        // goes. The unsigned difference survives a tick wrap.
        if (ped != 0 && now - entry.lastSeenTick < kCombatOverrideKeepMs) {
            ++i;
            continue;
        }
        if (ped != 0) RestorePedBehaviourFlags(entry.tuning, ped);
        combatOverrides.erase(combatOverrides.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// The prior value stays unless the ped's value moved off what was applied
// (the game changed it since): then the game's value is the new prior.
uint8_t TakePrior(uint8_t current, uint8_t applied, uint8_t prior) { return current != applied ? current : prior; }

}  // namespace

float CombatRangeBand(int32_t weaponType) {
    switch (weaponType) {
        case 25:
        case 26:
        case 27:
            return 20.0f;
        case 28:
        case 29:
        case 32:
            return 35.0f;
        case 30:
        case 31:
            return 55.0f;
        case 33:
        case 34:
            return 75.0f;
        default:
            return 30.0f;
    }
}

// Works from the prior values, not the last applied ones, so repeated passes do not pile up and a
// mode change can lower a value again.
void ApplyCombatTuning(CombatTuning& tuning, host::HostAddress ped, int32_t tuningMode, float d2, int32_t weaponType) {
    const uint8_t stanceByte = host::HostPedCombatByte(ped, host::PED_STANCE_FLAGS);
    const uint8_t crouchByte = host::HostPedCombatByte(ped, host::PED_CROUCH_FLAGS);
    const uint8_t stance = stanceByte & kStanceBits;
    const uint8_t crouch = crouchByte & kCrouchBit;
    const uint8_t combatA = host::HostPedCombatByte(ped, host::PED_COMBAT_BYTE_A);
    const uint8_t combatB = host::HostPedCombatByte(ped, host::PED_COMBAT_BYTE_B);
    if (tuning.saved == 0) {
        tuning.priorStance = stance;
        tuning.priorCrouch = crouch;
        tuning.priorCombatA = combatA;
        tuning.priorCombatB = combatB;
        tuning.saved = 1;
    } else {
        // As an example for the combat bytes: with 45 applied over a prior of 20, reading 45 keeps
        // 20, while reading 10 makes 10 the new prior.
        tuning.priorStance = TakePrior(stance, tuning.appliedStance, tuning.priorStance);
        tuning.priorCrouch = TakePrior(crouch, tuning.appliedCrouch, tuning.priorCrouch);
        tuning.priorCombatA = TakePrior(combatA, tuning.appliedCombatA, tuning.priorCombatA);
        tuning.priorCombatB = TakePrior(combatB, tuning.appliedCombatB, tuning.priorCombatB);
    }
    const float band = CombatRangeBand(weaponType);
    // Held in modes 1 and 2 between 9 m and the weapon's band; for type 30 that is above 81 and up
    // to 3025. The 225 assumed without a target lies inside every band, the smallest being 400.
    tuning.appliedStance =
        tuningMode != 0 && d2 > kHoldStanceFromSq && d2 <= band * band ? kStanceBits : tuning.priorStance;
    tuning.appliedCrouch =
        (crouchByte & kCrouchBlockedBit) == 0 && d2 >= kCrouchFromSq ? kCrouchBit : tuning.priorCrouch;
    const uint8_t floor = tuningMode == 1 ? kSteadyFloor : kDefaultFloor;
    // The floor can only raise: a prior of 60 stays 60, while 20 becomes 45 in mode 1 and 35 in
    // the others.
    tuning.appliedCombatA = std::max(tuning.priorCombatA, floor);
    tuning.appliedCombatB = std::max(tuning.priorCombatB, floor);
    host::HostSetPedCombatByte(ped, host::PED_STANCE_FLAGS,
                               static_cast<uint8_t>((stanceByte & ~kStanceBits) | tuning.appliedStance));
    host::HostSetPedCombatByte(ped, host::PED_CROUCH_FLAGS,
                               static_cast<uint8_t>((crouchByte & ~kCrouchBit) | tuning.appliedCrouch));
    host::HostSetPedCombatByte(ped, host::PED_COMBAT_BYTE_A, tuning.appliedCombatA);
    host::HostSetPedCombatByte(ped, host::PED_COMBAT_BYTE_B, tuning.appliedCombatB);
}

void UpdateCombatAI(const host::HostPool& pool, host::HostAddress player, bool busy, bool scriptBusy) {
    // Checked ahead of the pass timer, so changes are handed back on the first call with the gate
    // closed. Note that busy closes the gate, while scriptBusy lets idle peds be sent.
    if (!startupSettings.combatAI || busy || !IsHostPoolUsable(pool) || player == 0 || host::HostPedArea(player) != 0 ||
        host::HostPedHealth(player) <= 0.0f) {
        RestoreAllPedBehaviourFlags(pool);
        return;
    }
    const uint32_t now = host::OsTickCount();
    if (!IsTickReached(now, combatPass.nextPassTick)) return;
    combatPass.nextPassTick = now + kCombatPassMs;
    const uint32_t size = static_cast<uint32_t>(pool.size);
    // Moves the start by 37 slots a pass so the same peds do not take the budgets each time: a
    // pool of 140 gives 37, 74, 111, 8.
    combatPass.startIndex = (combatPass.startIndex + kCombatStartStep) % size;
    PassBudget budget;
    for (uint32_t d = 0; d < size; ++d) {
        const int32_t slot = static_cast<int32_t>((combatPass.startIndex + d) % size);
        const host::HostAddress ped = LivePedAt(pool, slot);
        if (ped == 0 || !IsGangType(host::HostPedType(ped)) || EntityDistanceSq(ped, player) > kCombatReachSq) {
            continue;
        }
        VisitPed(pool, ped, player, scriptBusy, budget, now);
    }
    // Runs after the visits, so entries tuned in this pass carry the current tick and stay.
    PruneOverrides(pool, now);
}

// Resets the pass timing alone; combatOverrides is not touched here.
void ResetCombatForNewProcess() { combatPass = CombatPassState{}; }
