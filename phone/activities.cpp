#include "phone/activities.h"

void ReleaseActivity(bool) {
    // Will end the running activity and release its partner.
}

std::vector<DropOffEntry> dropOffList;

uint32_t ActivityPartnerIdentity() {
    // Will name the partner of the running activity.
    return 0;
}

PedTaskRef* ActivityPartnerTask() {
    // Will give the running activity's partner ped and task.
    return nullptr;
}

void OnActivityWitness(uint32_t, uint32_t) {
    // Will record the deed as a community incident and let the activity partner react.
}

bool NonPoolActivityRunning() {
    // Will report a running activity whose kind is not pool.
    return false;
}

bool OnActivityChoice(uint32_t, uint32_t) {
    // Will turn a street action on the activity partner into the activity's choice.
    return false;
}

void GuardOutingCompanion(const host::HostPool&, const PedRef&, uint32_t) {
    // Will neutralise the ped's fight settings while it keeps CJ company.
}

bool StartActivity(Appointment&, const PedRef&, uint32_t) {
    // Will start the meal, pool game, drive or walk planned for the appointment.
    return false;
}

void ClearSeatReservations() {
    // Will forget the vehicle seats reserved for activity partners.
}

void OnActivityTalk(uint32_t) {
    // Will let CJ ask, joke or listen during the activity and the partner answer.
}

void UpdateActivity(const host::HostPool&, host::HostAddress) {
    // Will run the activity's stages and end it when its conditions fail.
}
