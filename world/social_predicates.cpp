#include "world/social_predicates.h"

bool HasActiveAppointment(const World& w, uint32_t identityId) {
    for (const Appointment& appointment : w.appointments) {
        if (appointment.personId == identityId &&
            (appointment.state == APPT_SCHEDULED || appointment.state == APPT_DUE)) {
            return true;
        }
    }
    return false;
}

bool IsLifeStateBlocking(const World&, const PersonRecord&) {
    // Will test the person's life state (sick or with family) against its end.
    return false;
}
