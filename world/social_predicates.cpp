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

bool HasSpouse(const PersonRecord&) {
    // Will tell whether the person's household holds a spouse.
    return false;
}

bool HasChildren(const PersonRecord&) {
    // Will tell whether the person's household holds children.
    return false;
}
