/*
 * Turns ambient peds into mission peds while a feature needs their person, and undoes that when
 * the need ends. AddPedHold records a ped under its pool index and changes its creator; the
 * release functions pick holds by owner and pass each one to GiveBack before erasing it.
 * IsIdentityInUse asks the features whether a person is still needed. Pool slots can be reused, so
 * a ped is resolved through its PedRef before it is touched, and a task is cleared only while the
 * slot still holds the remembered one.
 */
#include "phone/ped_holds.h"

#include <vector>

#include "phone/activities.h"
#include "phone/meetings.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_tasks.h"
#include "street/ambient_lines.h"
#include "street/battery_event.h"
#include "street/community_life.h"
#include "street/fare_directions.h"
#include "street/services.h"
#include "street/side_events.h"
#include "street/street_actions.h"
#include "street/street_requests.h"
#include "world/registry.h"
#include "world/routines.h"
#include "world/social_predicates.h"
#include "world/world.h"

// An entry can outlive its ped; only its PedRef tells whether the slot still holds the same one.
std::unordered_map<int32_t, PedHold> pedHolds;

namespace {
constexpr uint8_t kGuardFlagBit = 0x01;

// Gives the ped back what the hold took, when it is still the same ped.
void GiveBack(PedHold& hold) {
    host::HostPool pool = host::HostPedPool();
    host::HostAddress ped = PedRefAddress(pool, hold.ped);
    // A ped that is gone gets nothing back, but the caller still erases its hold.
    if (ped == 0) return;
    if (hold.guarded) {
        uint8_t flags = host::HostPedFightFlagByte(ped);
        // Only a bit that was clear before the guard is cleared again: flags 0x05 become 0x04. The
        // other bits keep what the game has set since.
        if (!hold.savedFlag) host::HostSetPedFightFlagByte(ped, static_cast<uint8_t>(flags & ~kGuardFlagBit));
        // OR-ed back, so bits the game set meanwhile stay.
        for (int i = 0; i < host::kPedFightDwordCount; ++i) {
            host::HostSetPedFightDword(ped, i,
                                       host::HostPedFightDword(ped, i) | hold.savedDwords[static_cast<size_t>(i)]);
        }
        hold.guarded = false;
        hold.savedFlag = false;
        hold.savedDwords.fill(0);
    }
    // The creator is restored only while it is still the mission value AddPedHold wrote; a value
    // set by something else since then is kept.
    if (host::HostPedCreator(ped) == host::kPedCreatorMission) host::HostSetPedCreator(ped, hold.savedCreator);
}

// Takes the plug-in's task out of slot 3 when the slot still holds exactly it.
void ClearTaskIfCurrent(const PedTaskRef& ref) {
    if (ref.task == 0) return;
    host::HostAddress ped = PedRefAddress(host::HostPedPool(), ref.ped);
    if (ped == 0) return;
    host::HostAddress manager = host::HostPedTaskManager(ped);
    // A different task in the slot is not the plug-in's to stop, so it is left running.
    if (manager == 0 || host::HostPrimaryTask(manager, kPlugInPrimarySlot) != ref.task) return;
    host::HostSetPedTask(manager, 0, kPlugInPrimarySlot);
}
}  // namespace

// An entry whose ped has vanished counts as no hold, which lets AddPedHold overwrite it.
bool HasValidHoldAt(int32_t poolIndex) {
    auto it = pedHolds.find(poolIndex);
    return it != pedHolds.end() && IsPedRefValid(host::HostPedPool(), it->second.ped);
}

void AddPedHold(const PedRef& ref, uint32_t owner, SpawnFeature spawnFeature) {
    host::HostAddress ped = PedRefAddress(host::HostPedPool(), ref);
    if (ped == 0) return;
    // A held ped keeps its first owner. Only ambient peds get past this test, so the default
    // savedCreator is already the value to restore.
    if (HasValidHoldAt(ref.poolIndex) || host::HostPedCreator(ped) != host::kPedCreatorAmbient) return;
    PedHold hold;
    hold.ped = ref;
    hold.owner = owner;
    hold.spawnFeature = spawnFeature;
    pedHolds[ref.poolIndex] = hold;
    host::HostSetPedCreator(ped, host::kPedCreatorMission);
}

void ReleasePedHoldsOf(uint32_t owner) {
    for (auto it = pedHolds.begin(); it != pedHolds.end();) {
        if (it->second.owner != owner) {
            ++it;
            continue;
        }
        GiveBack(it->second);
        it = pedHolds.erase(it);
    }
}

// Each pass releases at least the first entry, so the loop ends. The owner is passed by value and
// therefore outlives the erased entry it came from.
void ReleaseAllPedHolds() {
    while (!pedHolds.empty()) ReleasePedHoldsOf(pedHolds.begin()->second.owner);
}

bool IsIdentityInUse(uint32_t identity) {
    return IsInSceneEvent(identity) || ActivityPartnerIdentity() == identity || HasActiveAppointment(world, identity) ||
           IsQueuedForDropOff(identity) || IsRecognitionApproachPerson(identity) || IsLifeOfferPerson(identity) ||
           IsBatteryEventPerson(identity) || IsSideRequestAsker(identity);
}

bool IsSpawnFeatureRunning(SpawnFeature feature, uint32_t identity) {
    // Identity 0 means nobody; without this test it would match an activity partner of 0.
    if (identity == 0) return false;
    const ActiveRequest& request = world.activeRequest;
    switch (feature) {
        case SPAWN_FOR_MEETING:
            return HasActiveAppointment(world, identity);
        case SPAWN_FOR_ACTIVITY:
            return ActivityPartnerIdentity() == identity;
        case SPAWN_FOR_SERVICE:
            return ServiceProviderIdentity() == identity;
        case SPAWN_FOR_SCENE:
            return IsCommunitySceneIdentity(identity);
        case SPAWN_FOR_RIDE:
            // A talk request involves two people, so either of them keeps it running.
            return request.state == REQUEST_ACCEPTED &&
                   (request.requester == identity || (request.kind == REQUEST_TALK && request.partner == identity));
        default:
            return false;
    }
}

void ReleaseHoldsOfEndedSpawns() {
    // Owners are gathered first because ReleasePedHoldsOf erases from the map being walked.
    // Release goes by owner, so a natural hold of the same person goes too, and an owner listed
    // twice finds nothing left the second time.
    static std::vector<uint32_t> ended;
    ended.clear();
    for (const auto& [index, hold] : pedHolds) {
        if (hold.spawnFeature != SPAWN_NATURAL && !IsSpawnFeatureRunning(hold.spawnFeature, hold.owner) &&
            !IsIdentityInUse(hold.owner)) {
            ended.push_back(hold.owner);
        }
    }
    for (uint32_t owner : ended) ReleasePedHoldsOf(owner);
}

void ReleaseIdentityIfIdle(uint32_t identity) {
    if (!IsIdentityInUse(identity)) ReleasePedHoldsOf(identity);
}

void DropIdentityPedTasks(uint32_t identity) {
    for (size_t i = 0; i < streetHoldList.size();) {
        const StreetHoldEntry& entry = streetHoldList[i];
        if (entry.identity != identity) {
            ++i;
            continue;
        }
        // The task is cleared before the erase because entry refers into the list. The index then
        // stays, as the next entry has moved into its place.
        ClearTaskIfCurrent(PedTaskRef{entry.ped, entry.task});
        streetHoldList.erase(streetHoldList.begin() + static_cast<std::ptrdiff_t>(i));
    }
    ReleaseIdentityIfIdle(identity);
}

void ReleaseDropOffPeds() {
    // Releases directly, not through ReleaseIdentityIfIdle, so the holds go even if another
    // feature uses the person.
    for (const DropOffEntry& entry : dropOffList) ReleasePedHoldsOf(entry.identity);
    dropOffList.clear();
}

void ReleaseMeetingPeds() {
    for (auto& [person, runtime] : meetingRuntimes) EndMeetingRuntime(person, runtime);
    meetingRuntimes.clear();
}

void AbortPartnerTask() {
    if (PedTaskRef* partner = ActivityPartnerTask()) {
        ClearTaskIfCurrent(*partner);
        // A task of 0 means none of ours: ClearTaskIfCurrent and IsPedIdleOrPartner both stop at
        // it.
        partner->task = 0;
    }
}

void AbortCompanionTask() {
    if (PedTaskRef* companion = LifeOfferCompanionTask()) {
        ClearTaskIfCurrent(*companion);
        companion->task = 0;
    }
}

bool IsPedIdleOrPartner(host::HostAddress ped, uint32_t identity) {
    if (IsPedIdle(ped)) return true;
    PedTaskRef* partner = ActivityPartnerTask();
    // Not during the meal scene or the vows: the partner's task then is the
    // scene's own, and a pair talk would speak over it.
    if (partner == nullptr || ActivityPartnerIdentity() != identity || partner->task == 0 ||
        activityState.stage >= STAGE_MEAL_SCENE) {
        return false;
    }
    // The remembered task must also be the one the ped has in the plug-in's slot now.
    host::HostAddress manager = host::HostPedTaskManager(ped);
    return manager != 0 && !IsPedUnavailable(ped) &&
           host::HostPrimaryTask(manager, kPlugInPrimarySlot) == partner->task;
}

// Forgets the holds without giving anything back; no ped is touched.
void ResetPedHoldsForNewProcess() { pedHolds.clear(); }
