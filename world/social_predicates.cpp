#include "world/social_predicates.h"

namespace {
constexpr uint32_t kApproachableAnger = 29;
constexpr uint32_t kApproachableGrievance = 39;
constexpr uint32_t kLifeSick = 1;
constexpr uint32_t kLifeFamily = 4;
}  // namespace

bool HasActiveAppointment(const World& w, uint32_t identityId) {
    for (const Appointment& appointment : w.appointments) {
        if (appointment.personId == identityId &&
            (appointment.state == APPT_SCHEDULED || appointment.state == APPT_DUE)) {
            return true;
        }
    }
    return false;
}

bool IsApproachable(const PersonRecord& p) {
    return p.alive && p.present && !p.blocked && !p.robbed && p.anger <= kApproachableAnger &&
           p.grievance <= kApproachableGrievance;
}

bool IsLifeStateBlocking(const World& w, const PersonRecord& p) {
    return w.clock < p.lifeUntil && (p.lifeState == kLifeSick || p.lifeState == kLifeFamily);
}
