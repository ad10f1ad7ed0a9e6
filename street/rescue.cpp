/*
 * Carries one rescue at a time from a hurt person to a healed one, all of it held in rescueState.
 * PromptNearbyRescue or a player action in HandleRescueAction starts it through StartRescue, and
 * HandleRescueAction then picks first aid, ambulance or drive. UpdateRescueEvent has to be called
 * repeatedly with the current tick: it ends a rescue that can no longer go on and otherwise
 * advances the chosen mode until Heal runs. Success and failure both finish in CancelRescue, which
 * gives back the hold, the marker and the boarding task and empties the state.
 */
#include "street/rescue.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/game_state.h"
#include "runtime/host/game_services.h"
#include "runtime/host/game_spawn.h"
#include "runtime/host/os.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_tasks.h"
#include "runtime/ped_types.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/tick_cooldowns.h"
#include "runtime/voice_clips.h"
#include "world/encounters.h"
#include "world/ped_holds.h"
#include "world/person_sets.h"
#include "world/person_voice.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/social_predicates.h"
#include "phone/activities.h"
#include "society/community_memory.h"
#include "street/community_life.h"
#include "street/focus.h"
#include "street/honor.h"
#include "street/services.h"
#include "street/side_events.h"
#include "street/street_actions.h"

RescueState rescueState;

namespace {
// identity -> tick before which it is not prompted again, oldest first.
TickCooldownList rescuePromptCooldowns;

constexpr uint32_t kRescueTimeoutMs = 180000;
constexpr uint32_t kBoardingTimeoutMs = 30000;
constexpr uint32_t kFirstAidMs = 4000;
// A Greet starts a rescue of a person a vehicle hit within 180 game minutes.
constexpr uint64_t kRecentHitMinutes = 180;
constexpr float kPromptRangeSq = 625.0f;    // 25 m
constexpr float kFirstAidRangeSq = 9.0f;    // 3 m to start
constexpr float kFirstAidKeepSq = 16.0f;    // 4 m to go on
constexpr float kMedicRangeSq = 36.0f;      // 6 m
constexpr float kHospitalRangeSq = 225.0f;  // 15 m
constexpr int32_t kAmbulanceModel = 416;
// Lies above kRescueMaxHealth (35), so a person healed to it no longer passes WorthRescue.
constexpr float kHealedHealth = 45.0f;
constexpr int32_t kRescueBlipColour = 4;
constexpr uint32_t kMaxHelped = 1000000;
constexpr int32_t kRescueAffinity = 10;
constexpr uint32_t kRescueFamiliarity = 2;

bool WorthRescue(float health) { return health > kRescueMinHealth && health <= kRescueMaxHealth; }

// Overwrites the old state without releasing anything it held. The hospital is fixed here from
// hospitalNear, and the hold added here is given up in CancelRescue.
void StartRescue(uint32_t id, const PedRef& ped, const host::HostVec3& hospitalNear, uint32_t now) {
    rescueState = RescueState{};
    rescueState.victim = id;
    rescueState.ped = ped;
    rescueState.startTick = now;
    rescueState.hospital = NearestHospital(hospitalNear);
    AddPedHold(ped, id);
}

// Valid only while a rescue runs: identities start at 1, so victim 0 would index before the first
// record.
PersonRecord& Victim() { return world.persons[rescueState.victim - 1]; }

void Say(const char* key, uint32_t category = VOICE_DERIVE) { SpeakLine(Victim(), key, category); }

bool MedicNear(const host::HostPool& pool, host::HostAddress victim) {
    const uint8_t area = host::HostPedArea(victim);
    for (int32_t i = 0; i < pool.size; ++i) {
        if (host::HostPoolFlag(pool, i) & kPoolSlotFree) continue;
        host::HostAddress ped = PoolObjectAddress(pool, i, host::kPedObjectSize);
        // Any living medic in the victim's area will do, not just one that came with the ambulance
        // called for this rescue.
        if (ped == victim || host::HostPedType(ped) != kMedicType || !(host::HostPedHealth(ped) > 0.0f) ||
            host::HostPedArea(ped) != area) {
            continue;
        }
        if (EntityDistanceSq(ped, victim) < kMedicRangeSq) return true;
    }
    return false;
}

// Heals the victim; CJ's credit only when he did not hurt it himself.
void Heal(host::HostAddress victimPed, host::HostAddress player) {
    const uint32_t id = rescueState.victim;
    PersonRecord& person = Victim();
    // Health is only ever raised: 20 becomes 45, while 60 stays 60.
    host::HostSetPedHealth(victimPed, std::max(host::HostPedHealth(victimPed), kHealedHealth));
    person.lastVehicleHit = 0;
    const host::HostAddress damager = host::HostPedLastDamager(victimPed);
    // The vehicle is compared as well as the ped, because a hit by a car can name the car as the
    // damager. The daily limit bars the credit, not the healing or the thanks.
    if (damager != player && damager != host::HostGetPlayerVehicle() && IsRescueAllowedToday(world, id)) {
        person.lastRescueDay = static_cast<uint32_t>(world.clock / kMinutesPerDay + 1);
        person.helped = std::min(person.helped + 1, kMaxHelped);
        person.affinity = std::min(person.affinity + kRescueAffinity, 100);
        person.familiarity = SaturatingAdd(person.familiarity, kRescueFamiliarity);
        AdjustHonor(+1);
        RecordHelpDeed(world, id);
        RecordGoodDeed(person, rescueState.ped);
        ObserveCommunityIncident(id, INCIDENT_HELP);
    }
    Say("RESCUE_THANKS", VOICE_THANK);
    worldDirty = 1;
    SaveArchiveSoon();
    // Must come last: the calls above read rescueState, directly or through Victim(), and this
    // empties it.
    CancelRescue();
}

// G while CJ drives a standing car with room: the victim gets in. False when
// the car does not allow it (the Greet is then no boarding at all).
bool BoardVictim(host::HostAddress player, host::HostAddress victimPed) {
    host::HostAddress car = PlayerVehicleIfDriver(player);
    if (car == 0 || !IsVehicleStanding(car) || FirstFreePassengerSeat(car) < 0 || !IsPedIdle(victimPed)) return false;
    const int32_t seat = ReserveVehicleSeat(rescueState.ped, car);
    const int32_t door = PassengerDoorForSeat(seat);
    host::HostAddress manager = host::HostPedTaskManager(victimPed);
    host::HostAddress task = door >= 0 && manager != 0 ? host::HostNewEnterPassengerTask(car, door) : 0;
    // No door or no task means nothing was started: the mode stays RESCUE_FOUND and a later Greet
    // can try again.
    if (task == 0) return true;
    host::HostSetPedTask(manager, task, kPlugInPrimarySlot);
    std::optional<VehicleRef> ref = RefOfLiveVehicle(host::HostVehiclePool(), car);
    if (ref) rescueState.vehicle = *ref;
    // Kept so that CancelRescue can take the boarding task back if the rescue ends early.
    rescueState.task = task;
    rescueState.mode = RESCUE_DRIVE;
    PlaceRouteBlip(rescueState.hospital);
    Say("RESCUE_TO_HOSPITAL");
    return true;
}

// The drive: the car must stay; the victim must board within 30 s; it is
// healed once CJ stops by the hospital with it.
void UpdateDrive(host::HostAddress player, host::HostAddress victimPed, uint32_t now) {
    host::HostAddress car = VehicleRefAddress(host::HostVehiclePool(), rescueState.vehicle);
    if (car == 0) {
        CancelRescue();
        return;
    }
    if (!host::HostPedInVehicle(victimPed)) {
        if (now - rescueState.startTick > kBoardingTimeoutMs) {
            ShowStatusMessage("RESCUE_BOARD_FAILED");
            CancelRescue();
        }
        return;
    }
    if (IsPedSeatedIn(car, victimPed) && host::HostVehicleDriver(car) == player && IsVehicleStanding(car) &&
        SquaredDistance(GetEntityPosition(car), rescueState.hospital) < kHospitalRangeSq) {
        Heal(victimPed, player);
    }
}
}  // namespace

host::HostVec3 NearestHospital(const host::HostVec3& position) {
    // The first hospital is the best so far until another beats it. From x 1500, y 0 it wins with
    // about 1.85 million square metres, against 3.31 million for the third and 17.7 million for
    // the second.
    host::HostVec3 best = kHospitals[0];
    float bestSq = SquaredDistance(position, best);
    for (size_t i = 1; i < kHospitals.size(); ++i) {
        const float d = SquaredDistance(position, kHospitals[i]);
        if (d < bestSq) {
            bestSq = d;
            best = kHospitals[i];
        }
    }
    return best;
}

bool RescueRunning() { return rescueState.victim != 0; }

uint32_t RescueVictimIdentity() { return rescueState.victim; }

void ClearRescuePromptCooldowns() { rescuePromptCooldowns.clear(); }

// Both ticks move forward by the pause, so now minus tick stays the same: first aid that was 1.5 s
// old before a 20 s pause is still 1.5 s old after it.
void ShiftRescueTimers(uint32_t pausedMs) {
    if (rescueState.victim == 0) return;
    rescueState.startTick += pausedMs;
    rescueState.firstAidTick += pausedMs;
}

// Expects RescueRunning() to be false; it does not test this itself, and StartRescue would lose
// the hold and marker of a running rescue.
bool PromptNearbyRescue(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    const host::HostVec3 playerAt = GetEntityPosition(player);
    for (int32_t i = 0; i < pool.size; ++i) {
        // Only persons once hit by a vehicle are looked at: most never were.
        BoundPed bound;
        if (!BoundPedInSetAt(pool, i, PERSONS_HIT, bound) || bound.ped == player) continue;
        const host::HostAddress ped = bound.ped;
        const uint32_t id = bound.identity;
        if (!IsEligibleAmbientPed(ped, player) || host::HostPedArea(ped) != 0 || HasActiveAppointment(world, id) ||
            IsInSceneEvent(id)) {
            continue;
        }
        if (TickCooldownAhead(rescuePromptCooldowns, id, now) || !IsRescueAllowedToday(world, id) ||
            !WorthRescue(host::HostPedHealth(ped))) {
            continue;
        }
        const host::HostVec3 at = GetEntityPosition(ped);
        if (SquaredDistance(at, playerAt) > kPromptRangeSq || !IsPedVisibleOnScreen(ped)) continue;
        StartRescue(id, bound.ref, at, now);
        // Set on the prompt, not on the outcome, so a person left unhelped is not announced again
        // until the cooldown ends.
        SetTickCooldown(rescuePromptCooldowns, id, now + kRescuePromptCooldownMs, kMaxRescuePromptCooldowns);
        // Added after StartRescue, whose reset would wipe the blip's number. A rescue started by a
        // Greet keeps marker -1 and shows no blip.
        rescueState.marker =
            host::HostAddPedBlip(kPedBlipType, PedHandleOf(pool, ped), kRescueBlipColour, kHelpBlipDisplay);
        ShowStatusMessage("RESCUE_NEARBY");
        return true;
    }
    return false;
}

// Returns true when the action belonged to the rescue, even if it only produced a message; false
// leaves the action to the caller.
bool HandleRescueAction(const host::HostPool& pool, host::HostAddress player, uint32_t identityId, uint32_t action) {
    PedRef ref;
    if (!freeRoamSettings.communityLife || action == PROVOKE || IsStoryActive() ||
        !FindPedForIdentity(identityId, ref) || !IsPedRefValid(pool, ref)) {
        return false;
    }
    host::HostAddress ped = PedRefAddress(pool, ref);
    const uint32_t now = host::OsTickCount();
    if (rescueState.victim == 0 && identityId <= world.persons.size()) {
        const PersonRecord& person = world.persons[identityId - 1];
        // With lastVehicleHit 1001, a clock of 1180 gives 180 and still counts, while 1181 gives
        // 181 and does not.
        if (WorthRescue(host::HostPedHealth(ped)) && person.lastVehicleHit != 0 &&
            world.clock + 1 - person.lastVehicleHit <= kRecentHitMinutes && IsEligibleAmbientPed(ped, player) &&
            !HasActiveAppointment(world, identityId) && identityId != ActivityPartnerIdentity() &&
            !ServiceVisitRunning()) {
            StartRescue(identityId, ref, GetEntityPosition(player), now);
        }
    }
    if (rescueState.victim != identityId) return false;
    // Help already under way swallows the action, so a second press neither restarts first aid nor
    // calls another ambulance.
    if (rescueState.mode != RESCUE_FOUND) return true;
    if (action == DEFUSE) {
        if (host::HostSendEmergencyVehicle(kAmbulanceModel, GetEntityPosition(ped))) {
            rescueState.mode = RESCUE_AMBULANCE;
            Say("RESCUE_AMBULANCE_SENT");
        } else {
            ShowStatusMessage("RESCUE_AMBULANCE_BUSY");
            CancelRescue();
        }
        return true;
    }
    if (BoardVictim(player, ped)) return true;
    if (!host::HostPedInVehicle(player) && EntityDistanceSq(player, ped) <= kFirstAidRangeSq) {
        rescueState.mode = RESCUE_FIRST_AID;
        rescueState.firstAidTick = now;
        // The gesture goes to the victim's ped and times nothing: UpdateRescueEvent heals by
        // firstAidTick.
        GivePedSecondaryTask(pool, ref.poolIndex, ref.generation, ref.modelId, kChatGesture);
        Say("RESCUE_FIRST_AID");
        return true;
    }
    ShowStatusMessage("RESCUE_APPROACH");
    return true;
}

void UpdateRescueEvent(const host::HostPool& pool, host::HostAddress player, uint32_t now) {
    if (rescueState.victim == 0) return;
    host::HostAddress ped = PedRefAddress(pool, rescueState.ped);
    const bool timedOut = now - rescueState.startTick > kRescueTimeoutMs;
    // The ped is tested for 0 first because later tests read it; the bound on victim protects the
    // indexing in Victim().
    if (ped == 0 || rescueState.victim > world.persons.size() || !IsEligibleAmbientPed(ped, player) ||
        IsHostReservedPed(ped) || timedOut || host::HostPedArea(player) != 0) {
        if (timedOut) ShowStatusMessage("RESCUE_TIMEOUT");
        CancelRescue();
        return;
    }
    // Only the lower bound is checked again: a person whose health rises above 35 on the way is
    // still carried through. The negated form also ends the rescue on NaN.
    if (!(host::HostPedHealth(ped) > kRescueMinHealth)) {
        CancelRescue();
        return;
    }
    switch (rescueState.mode) {
        case RESCUE_FIRST_AID:
            if (host::HostPedInVehicle(player) || EntityDistanceSq(player, ped) > kFirstAidKeepSq) {
                // Back to RESCUE_FOUND rather than cancelled: the player can begin again with the
                // full four seconds, but startTick goes on counting.
                rescueState.mode = RESCUE_FOUND;
                ShowStatusMessage("RESCUE_INTERRUPTED");
            } else if (now - rescueState.firstAidTick >= kFirstAidMs) {
                Heal(ped, player);
            }
            break;
        case RESCUE_AMBULANCE:
            if (MedicNear(pool, ped)) Heal(ped, player);
            break;
        case RESCUE_DRIVE:
            UpdateDrive(player, ped, now);
            break;
        default:
            break;
    }
}

void CancelRescue() {
    if (rescueState.victim == 0) return;
    // Copied first because the reset below clears it. The reset precedes ReleaseIdentityIfIdle, so
    // RescueVictimIdentity() already reports 0 when that call is made.
    const uint32_t victim = rescueState.victim;
    if (rescueState.task != 0) {
        StopPedTaskIfCurrent(host::HostPedPool(), rescueState.ped.poolIndex, rescueState.ped.generation,
                             rescueState.ped.modelId, rescueState.task);
    }
    if (rescueState.marker != -1) host::HostRemoveBlip(rescueState.marker);
    rescueState = RescueState{};
    ReleaseIdentityIfIdle(victim);
}
