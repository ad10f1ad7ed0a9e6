#include "phone/held_ped_tasks.h"

#include "runtime/ped_predicates.h"
#include "runtime/ped_tasks.h"
#include "phone/activities.h"
#include "phone/meetings.h"
#include "street/street_actions.h"
#include "street/street_requests.h"

namespace {
// Takes the plug-in's task out of slot 3 when the slot still holds exactly it.
void ClearTaskIfCurrent(const PedTaskRef& ref) {
    if (ref.task == 0) return;
    host::HostAddress ped = PedRefAddress(host::HostPedPool(), ref.ped);
    if (ped == 0) return;
    host::HostAddress manager = host::HostPedTaskManager(ped);
    if (manager == 0 || host::HostPrimaryTask(manager, kPlugInPrimarySlot) != ref.task) return;
    host::HostSetPedTask(manager, 0, kPlugInPrimarySlot);
}
}  // namespace

void DropIdentityPedTasks(uint32_t identity) {
    for (size_t i = 0; i < streetHoldList.size();) {
        const StreetHoldEntry& entry = streetHoldList[i];
        if (entry.identity != identity) {
            ++i;
            continue;
        }
        ClearTaskIfCurrent(PedTaskRef{entry.ped, entry.task});
        streetHoldList.erase(streetHoldList.begin() + static_cast<std::ptrdiff_t>(i));
    }
    ReleaseIdentityIfIdle(identity);
}

void ReleaseDropOffPeds() {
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
    host::HostAddress manager = host::HostPedTaskManager(ped);
    return manager != 0 && !IsPedUnavailable(ped) &&
           host::HostPrimaryTask(manager, kPlugInPrimarySlot) == partner->task;
}
