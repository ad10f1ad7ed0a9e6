/*
 * Runs the face-offs between CJ and rival gang members, from the challenge to a truce, a fight or
 * a quiet end. The regular update scans for a member near enough to open one, then watches its
 * distance and deadline; CJ's greeting can open one too and rolls for the truce at once.
 * gangStandoff holds the current members, while gangTable bars their gang from opening another
 * during the standoff and the truce. Failure hands the members to the attack slots, so the list
 * must be copied before the standoff is cleared.
 */
#include "street/gang_standoffs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "runtime/game_state.h"
#include "runtime/hash.h"
#include "runtime/host/os.h"
#include "runtime/keyboard_frame.h"
#include "runtime/language_catalog.h"
#include "runtime/log.h"
#include "runtime/ped_predicates.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "runtime/world_queries.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "world/world.h"
#include "street/cj_voice.h"
#include "street/focus.h"
#include "street/gang_attacks.h"
#include "street/honor.h"

GangStandoff gangStandoff;
std::array<GangTableEntry, kGangTableSize> gangTable{};
GangStandoffTimers gangStandoffTimers;
FreshVariantState truceLineChooser;

namespace {

constexpr int kFocusControl = 0;
constexpr int kGreetControl = 1;
constexpr int kVirtualKeyRightButton = 0x02;
constexpr int32_t kCurrentSlotUnarmedFrom = 13;  // a slot byte this high holds no weapon

bool SameRef(const PedRef& a, const PedRef& b) {
    // Another ped can take over a pool slot later, so an equal index alone does not prove it is
    // the same ped; generation and model must match as well.
    return a.poolIndex == b.poolIndex && a.generation == b.generation && a.modelId == b.modelId;
}

bool IsStandoffMember(const PedRef& ped) {
    return std::any_of(gangStandoff.members.begin(), gangStandoff.members.end(),
                       [&](const PedRef& member) { return SameRef(member, ped); });
}

bool OnFootOutdoors(host::HostAddress ped) { return !host::HostPedInVehicle(ped) && host::HostPedArea(ped) == 0; }

bool GangEntryActive(int32_t pedType) {
    // The cast turns a negative type into a huge number, so one comparison covers both ends: -1
    // becomes 4294967295, which is not below 32. The entry's untilTick is not looked at, so a
    // truce counts as active until ExpireTruces or a reset clears it.
    return static_cast<uint32_t>(pedType) < kGangTableSize && gangTable[static_cast<size_t>(pedType)].active != 0;
}

std::string GangName(int32_t pedType) { return TextForKey(GangKeyForPedType(pedType)); }

// CJ holds no weapon: the current slot is out of range or holds fists or
// brass knuckles.
bool PlayerUnarmed(host::HostAddress player) {
    const uint8_t slot = host::HostPedCurrentWeaponSlot(player);
    // Tested first, so the weapon type is asked for slots 0..12 only; a slot byte of 255 already
    // counts as unarmed.
    if (slot >= kCurrentSlotUnarmedFrom) return true;
    const int32_t weapon = host::HostPedWeaponType(player, slot);
    return weapon == 0 || weapon == kLastUnarmedWeapon;
}

// Members, gang and deadline forgotten; the gang table and overrides stay.
void DissolveStandoff() {
    ClearGangAttackSlots();
    // Gives every overridden ped its hostility back and ends the truces of all gangs, not just
    // this standoff's entry. A settled standoff therefore calls ClearGangStandoff alone, or its
    // new truce would be lost.
    ResetGangTable();
    ClearGangStandoff();
}

// The rival gangs' peds of the pool (slot order), read once for the frame's
// passes: the friend pass and the standoff scan fall due together, and one
// walk of the pool's slots serves both.
struct GangPed {
    host::HostAddress ped = 0;
    int32_t type = 0;
};
struct FrameGangPeds {
    bool read = false;  // the walk ran in this frame
};

const std::vector<GangPed>& RivalGangPeds(const host::HostPool& pool, FrameGangPeds& frame) {
    static std::vector<GangPed> peds;  // kept between frames: no allocation once grown
    // The caller's frame object decides whether the list is current. UpdateGangStandoff makes a
    // new one on each call, so its second pass reuses the walk of the first. The entries are plain
    // addresses, not references, and must not be kept beyond that frame.
    if (frame.read) return peds;
    frame.read = true;
    peds.clear();
    for (int32_t i = 0; i < pool.size; ++i) {
        if (host::HostPoolFlag(pool, i) & kPoolSlotFree) continue;
        const host::HostAddress ped = PoolObjectAddress(pool, i, host::kPedObjectSize);
        const int32_t type = host::HostPedType(ped);
        if (IsRivalGangPedType(type)) peds.push_back(GangPed{ped, type});
    }
    return peds;
}

void RunFriendPass(const host::HostPool& pool, host::HostAddress player, uint32_t now, FrameGangPeds& frame) {
    gangStandoffTimers.friendPassTick = now + kGangPassIntervalMs;
    for (const GangPed& gang : RivalGangPeds(pool, frame)) {
        const host::HostAddress ped = gang.ped;
        if (!IsEligibleAmbientPed(ped, player) || host::HostPedArea(ped) != 0) continue;
        const std::optional<PedRef> ref = RefOfLivePed(pool, ped);
        if (!ref || FriendlyKnownPersonForPed(*ref) == 0) continue;
        if (EntityDistanceSq(ped, player) > kFriendPassRangeSq) continue;
        // A pass asks for 1000 ms and the next falls due after 400, so the override is renewed
        // before it runs out: passes at 0 and 400 carry it to 1000 and then 1400. Once the ped is
        // out of range or no longer friendly, it lapses and RestoreGangPedFlags(false) gives the
        // bits back.
        ClearPedFlagBitsTracked(pool, *ref, gang.type, now + kFriendOverrideMs);
    }
}

void ExpireTruces(uint32_t now) {
    for (size_t type = 0; type < kGangTableSize; ++type) {
        GangTableEntry& entry = gangTable[type];
        if (entry.active == 0 || !IsTickReached(now, entry.untilTick)) continue;
        entry = GangTableEntry{};
        AppendLogLine("GANG truce ended gang=" + std::to_string(type));
    }
}

// The standoff holds while a member stands within 15 m of CJ on foot; then it
// fails at its deadline. Otherwise it dissolves without consequence.
void WatchStandoff(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    // A member whose reference gives address 0 counts as absent. Holding reaches 15 m against 12 m
    // for joining, so a small step back does not end the standoff.
    const bool near = std::any_of(gangStandoff.members.begin(), gangStandoff.members.end(), [&](const PedRef& m) {
        const host::HostAddress ped = PedRefAddress(pool, m);
        return ped != 0 && EntityDistanceSq(ped, player) <= kStandoffHoldRangeSq;
    });
    if (near && !host::HostPedInVehicle(player)) {
        if (IsTickReached(now, gangStandoff.deadline)) FailGangStandoff("GANG_SILENT");
        return;
    }
    // Walking away or getting into a vehicle sets no gang cooldown, so a later scan may open a
    // standoff with the same gang again.
    DissolveStandoff();
}

void ScanForStandoff(const host::HostPool& pool, host::HostAddress player, uint32_t now, FrameGangPeds& frame) {
    gangStandoffTimers.standoffScanTick = now + kGangPassIntervalMs;
    std::optional<PedRef> best;
    float bestDistance = 0.0f;
    for (const GangPed& gang : RivalGangPeds(pool, frame)) {
        const host::HostAddress ped = gang.ped;
        const int32_t type = gang.type;
        // The active entry is what stops a gang in truce from challenging CJ again; the tests here
        // are repeated only in part by StartGangStandoff, which does not look at the entry.
        if (!IsEligibleAmbientPed(ped, player) || GangEntryActive(type) || IsHostReservedPed(ped) ||
            !OnFootOutdoors(ped) || host::HostPedHealth(ped) <= 0.0f || !IsPedTypeHostileToPlayer(type)) {
            continue;
        }
        const float distance = EntityDistanceSq(ped, player);
        if (distance > kStandoffJoinRangeSq) continue;
        const std::optional<PedRef> ref = RefOfLivePed(pool, ped);
        if (!ref || FriendlyKnownPersonForPed(*ref) != 0) continue;
        // Of the candidates, only the visible ones within 8 m may open it.
        if (distance > kStandoffOpenRangeSq || !IsPedVisibleOnScreen(ped)) continue;
        // Squared distances keep their order, so 36 (6 m) beats 49 (7 m). On a tie the ped from
        // the lower pool slot stays.
        if (!best || distance < bestDistance) {
            best = ref;
            bestDistance = distance;
        }
    }
    if (best) StartGangStandoff(pool, player, *best);
}

}  // namespace

const char* GangKeyForPedType(int32_t pedType) {
    switch (pedType) {
        case 7:
            return "GANG_BALLAS";
        case 8:
            return "GANG_GROVE";
        case 9:
            return "GANG_VAGOS";
        case 10:
            return "GANG_RIFA";
        case 11:
            return "GANG_DANANG";
        case 12:
            return "GANG_MAFIA";
        case 13:
            return "GANG_TRIAD";
        case 14:
            return "GANG_AZTECAS";
        // Types 15 and 16 count as rival gangs too but have no name of their own here, so they
        // share this key with the remaining types.
        default:
            return "GANG_OTHER";
    }
}

void ShowGangSubtitle(int32_t pedType, std::string_view text) {
    subtitle = Subtitle{GangName(pedType), std::string(text), host::OsTickCount() + kGangSubtitleMs};
}

void SetGangTableEntry(int32_t pedType, uint32_t untilTick) {
    // A type outside 0..31 is dropped silently. Otherwise the new entry replaces the old one,
    // which is how a truce takes over from the shorter entry of its standoff.
    if (static_cast<uint32_t>(pedType) >= kGangTableSize) return;
    gangTable[static_cast<size_t>(pedType)] = GangTableEntry{1, untilTick};
}

void ClearGangTableEntries() { gangTable.fill(GangTableEntry{}); }

// With honor 50, three members and no weapon: 50 / 5 = 10, plus 4 x (10 - 3) = 28, plus 10 gives
// 48; aiming lowers that to 23. With honor 0, eight members, armed and aiming, 0 + 8 - 25 = -17 is
// raised to 10. The lower bound also keeps the result positive, which the unsigned comparison in
// SettleGangStandoff relies on.
int32_t TruceChance(int32_t honor, size_t members, bool unarmed, bool aiming) {
    int32_t chance = honor / 5 + kTrucePerMember * (kTruceMemberBase - static_cast<int32_t>(members));
    if (unarmed) chance += kTruceUnarmedBonus;
    if (aiming) chance -= kTruceAimingPenalty;
    return std::clamp(chance, kMinTruceChance, kMaxTruceChance);
}

bool CanTalkDownGang(const host::HostPool& pool, const PedRef& focused) {
    if (!freeRoamSettings.gangTalk) return false;
    const host::HostAddress player = host::HostGetPlayerPed();
    if (player == 0 || !OnFootOutdoors(player)) return false;
    const host::HostAddress ped = PedRefAddress(pool, focused);
    if (ped == 0 || FriendlyKnownPersonForPed(focused) != 0) return false;
    const int32_t type = host::HostPedType(ped);
    if (!IsRivalGangPedType(type) || !IsEligibleAmbientPed(ped, player) || !OnFootOutdoors(ped) ||
        !IsPedTypeHostileToPlayer(type)) {
        return false;
    }
    if (!IsInTalkRange(EntityDistanceSq(ped, player), IsPedVisibleOnScreen(ped) ? 1 : 0)) return false;
    // During a standoff only its members can be answered. The cooldown and the table entry are
    // skipped then, since the standoff itself made that entry active.
    if (GangStandoffActive()) return IsStandoffMember(focused);
    return IsTickReached(host::OsTickCount(), gangStandoffTimers.gangCooldownTick) && !GangEntryActive(type);
}

bool StartGangStandoff(const host::HostPool& pool, host::HostAddress player, const PedRef& target) {
    const host::HostAddress targetPed = PedRefAddress(pool, target);
    // Nothing changes until these tests pass, so a refusal here leaves truces and overrides as
    // they were. A running standoff is not tested for: the callers here rule it out first, because
    // the member list is emptied below.
    if (targetPed == 0 || !OnFootOutdoors(player) || FriendlyKnownPersonForPed(target) != 0 ||
        !IsEligibleAmbientPed(targetPed, player) || !IsRivalGangPedType(host::HostPedType(targetPed)) ||
        !OnFootOutdoors(targetPed) ||
        !IsInTalkRange(EntityDistanceSq(targetPed, player), IsPedVisibleOnScreen(targetPed) ? 1 : 0)) {
        return false;
    }
    const uint32_t now = host::OsTickCount();
    const int32_t gangType = host::HostPedType(targetPed);
    gangStandoff.gangType = gangType;
    gangStandoff.deadline = now + kStandoffMs;
    gangStandoff.members.clear();
    // A start at 100000 gives a deadline of 120000 and an entry until 121000. The members'
    // overrides get the same extra second, because UpdateGangStandoff gives back ended overrides
    // before it checks the deadline.
    SetGangTableEntry(gangType, gangStandoff.deadline + kStandoffGraceMs);
    uint32_t leftOut = 0;
    for (int32_t i = 0; i < pool.size; ++i) {
        if (host::HostPoolFlag(pool, i) & kPoolSlotFree) continue;
        const host::HostAddress ped = PoolObjectAddress(pool, i, host::kPedObjectSize);
        if (!IsEligibleAmbientPed(ped, player) || !OnFootOutdoors(ped) || host::HostPedType(ped) != gangType ||
            host::HostPedHealth(ped) <= 0.0f || EntityDistanceSq(ped, player) > kStandoffJoinRangeSq ||
            !IsPedVisibleOnScreen(ped)) {
            continue;
        }
        // Comes after the filters, so the walk ends at the first fitting ped once eight have
        // joined. Members are taken in pool order, not by distance.
        if (gangStandoff.members.size() >= kMaxStandoffMembers) break;
        const std::optional<PedRef> ref = RefOfLivePed(pool, ped);
        if (!ref || FriendlyKnownPersonForPed(*ref) != 0) continue;
        // A member whose hostility could not be switched off (the restore list
        // is full) would join the standoff still hostile: it stays out.
        if (!ClearPedFlagBitsTracked(pool, *ref, gangType, gangStandoff.deadline + kStandoffGraceMs)) {
            ++leftOut;
            continue;
        }
        gangStandoff.members.push_back(*ref);
        // Only a ped that has joined is interrupted, and only when one of its primary task slots
        // 0..2 is in use; what it was doing would otherwise run on into the standoff.
        const host::HostAddress manager = host::HostPedTaskManager(ped);
        if (manager != 0 && (host::HostPrimaryTask(manager, 0) != 0 || host::HostPrimaryTask(manager, 1) != 0 ||
                             host::HostPrimaryTask(manager, 2) != 0)) {
            host::HostFlushPedTasks(ped);
        }
    }
    if (leftOut != 0) {
        AppendLogLine("GANG flag restore list full; members left out=" + std::to_string(leftOut));
    }
    // With no member the standoff does not count as running, so the entry set above has to go as
    // well. The reset clears the whole table, other gangs' truces included.
    if (gangStandoff.members.empty()) {
        ResetGangAttack(true);
        return false;
    }
    ShowGangSubtitle(gangType, TextForKey("GANG_CHALLENGE"));
    ShowStatusMessage(TextWithArgument("GANG_STANDOFF", GangKeyForPedType(gangType)) + " (" +
                      ControlBindingText(kFocusControl) + " + " + ControlBindingText(kGreetControl) + ")");
    AppendLogLine("GANG close standoff gang=" + std::to_string(gangType) +
                  " members=" + std::to_string(gangStandoff.members.size()));
    return true;
}

void SettleGangStandoff(host::HostAddress player, bool failNow) {
    if (!GangStandoffActive()) return;
    if (failNow) {
        FailGangStandoff("GANG_FAIL");
        return;
    }
    const uint32_t now = host::OsTickCount();
    const int32_t gangType = gangStandoff.gangType;
    const int32_t chance = TruceChance(world.honor, gangStandoff.members.size(), PlayerUnarmed(player),
                                       KeyDownNow(kVirtualKeyRightButton));
    // A number from 0 to 99 mixed from the gang type and the current tick. The truce succeeds when
    // it is below the chance, so a chance of 48 wins on 0..47.
    const uint32_t roll = HashMix32(static_cast<uint32_t>(gangType) + kTruceRollTypeWeight * now) % 100u;
    if (roll >= static_cast<uint32_t>(chance)) {
        FailGangStandoff("GANG_FAIL");
        return;
    }
    SetGangTableEntry(gangType, now + kTruceMs);
    const host::HostPool pool = host::HostPedPool();
    // The members' overrides would end just past the standoff's deadline; this carries them on to
    // the end of the truce.
    for (const PedRef& member : gangStandoff.members) ClearPedFlagBitsTracked(pool, member, gangType, now + kTruceMs);
    ClearGangStandoff();
    ShowGangSubtitle(gangType, TextForKey("GANG_PEACE_LINE"));
    ShowStatusMessage(TextWithArgument("GANG_PEACE", GangKeyForPedType(gangType)));
    AdjustHonor(1);
    PlayCjVoiceKind(CJ_WHATS_UP, now);
    AppendLogLine("GANG standoff settled gang=" + std::to_string(gangType) + " chance=" + std::to_string(chance));
}

void FailGangStandoff(std::string_view reasonKey) {
    // Members and gang are copied because DissolveStandoff forgets both. That call must also
    // precede the filling of the slots, since it empties them, and it gives the members back the
    // hostility they had.
    const std::vector<PedRef> members = gangStandoff.members;
    const int32_t gangType = gangStandoff.gangType;
    const uint32_t now = host::OsTickCount();
    DissolveStandoff();
    for (const PedRef& member : members) {
        gangAttackSlots.push_back(GangAttackSlot{member, gangType, now + kGangAttackSlotMs, 0});
    }
    const host::HostAddress player = host::HostGetPlayerPed();
    const host::HostPool pool = host::HostPedPool();
    // Starts the attack at once instead of at the next update. Without a player or a usable pool
    // the slots simply wait, for at most 8 s before they expire.
    if (player != 0 && IsHostPoolUsable(pool)) UpdateGangAttackSlots(pool, player);
    gangStandoffTimers.gangCooldownTick = now + kGangCooldownMs;
    ShowGangSubtitle(gangType, TextForKey("GANG_FAIL_LINE"));
    ShowStatusMessage(TextWithArgument(reasonKey, GangKeyForPedType(gangType)));
    PlayCjVoiceKind(CJ_FIGHT, now);
    AppendLogLine("GANG standoff failed gang=" + std::to_string(gangType));
}

// True means the press was used up here, even if the gang only answered with a refusal; false
// leaves it to the street's other actions.
bool HandleGangMemberAction(const host::HostPool& pool, host::HostAddress player, const PedRef& focused, bool provoke) {
    if (!freeRoamSettings.gangTalk) return false;
    const host::HostAddress ped = PedRefAddress(pool, focused);
    if (ped == 0 || host::HostPedArea(player) != 0) return false;
    const int32_t type = host::HostPedType(ped);
    // An active entry is enough even if the type does not test as hostile, so a member of a gang
    // in truce can still answer with a truce line.
    if (!IsRivalGangPedType(type) || !IsEligibleAmbientPed(ped, player) ||
        !(IsPedTypeHostileToPlayer(type) || GangEntryActive(type)) || FriendlyKnownPersonForPed(focused) != 0) {
        return false;
    }
    const bool inStandoff = GangStandoffActive() && IsStandoffMember(focused);
    if (provoke) {
        if (!inStandoff) return false;  // the street's own Provoke handles the ped
        // Handled ahead of the interaction cooldown and without setting it, so CJ can break off a
        // standoff at any moment.
        SettleGangStandoff(player, true);
        return true;
    }
    const uint32_t now = host::OsTickCount();
    // A press during the cooldown is swallowed without an answer, which also prevents repeated
    // truce rolls in quick succession.
    if (!IsTickReached(now, interactionCooldownTick)) return true;
    if (inStandoff) {
        SettleGangStandoff(player, false);
    } else if (!IsTickReached(now, gangStandoffTimers.gangCooldownTick) || GangStandoffActive()) {
        ShowGangSubtitle(type, TextForKey("GANG_NOT_FRIEND"));
    } else if (GangEntryActive(type) && !IsTickReached(now, gangTable[static_cast<size_t>(type)].untilTick)) {
        // GangEntryActive has already confined the type to 0..31, so the table index in the
        // condition above is valid.
        static constexpr const char* kTruceLines[] = {"GANG_TRUCE_0", "GANG_TRUCE_1", "GANG_TRUCE_2"};
        ShowGangSubtitle(type, TextForKey(kTruceLines[PickFreshVariant(truceLineChooser, 3, now)]));
    } else if (StartGangStandoff(pool, player, focused)) {
        // A standoff opened by CJ's greeting is rolled within the same press, so it never waits
        // for the 20 s deadline; only one opened by the scan does.
        SettleGangStandoff(player, false);
    } else {
        ShowGangSubtitle(type, TextForKey("GANG_NOT_FRIEND"));
    }
    interactionCooldownTick = now + kGangActionCooldownMs;
    return true;
}

void UpdateGangStandoff(const host::HostPool& pool, host::HostAddress player) {
    // Slots and ended overrides are worked before the setting is checked, so switching gang talk
    // off does not strand attacks in progress or peds with their hostility removed.
    UpdateGangAttackSlots(pool, player);
    RestoreGangPedFlags(false);
    if (!freeRoamSettings.gangTalk) return;
    if (host::HostPedArea(player) != 0) {
        // Entering an interior ends the standoff without a fight, and the table reset that follows
        // ends truces and overrides too.
        if (GangStandoffActive()) DissolveStandoff();
        ResetGangTable();
        return;
    }
    const uint32_t now = host::OsTickCount();
    FrameGangPeds gangPeds;
    if (IsTickReached(now, gangStandoffTimers.friendPassTick)) RunFriendPass(pool, player, now, gangPeds);
    // Skipped during a standoff, so the entry of the gang facing CJ cannot expire under it.
    if (!GangStandoffActive()) ExpireTruces(now);
    if (GangStandoffActive()) {
        WatchStandoff(pool, player, now);
        return;
    }
    if (IsTickReached(now, gangStandoffTimers.standoffScanTick) &&
        IsTickReached(now, gangStandoffTimers.gangCooldownTick) && !host::HostPedInVehicle(player)) {
        ScanForStandoff(pool, player, now, gangPeds);
    }
}

void ClearGangStandoff() { gangStandoff = GangStandoff{}; }

bool GangStandoffActive() { return !gangStandoff.members.empty(); }

void ResetStandoffTimers() { gangStandoffTimers = GangStandoffTimers{}; }

void ResetGangStandoffsForNewProcess() {
    ClearGangStandoff();
    // Empties the table only; unlike ResetGangTable it gives no ped its hostility bits back.
    ClearGangTableEntries();
    ResetStandoffTimers();
    truceLineChooser = FreshVariantState{};
}
