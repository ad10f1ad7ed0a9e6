#include "phone/appointments.h"

bool AnyMeetingPending() {
    // Will look for a World appointment that is scheduled or due.
    return false;
}

void InviteToMeeting(host::HostAddress) {
    // Will ask the selected contact to meet and store the appointment, or show the refusal.
}

std::string VenueKeyNear(float, float) {
    // Will name the venue that lies at the meeting point.
    return {};
}

bool IsMeetingActive(const Appointment&) {
    // Will report an appointment that is scheduled or due.
    return false;
}

void ClearInviteCooldowns() {
    // Will empty the per-person invitation cooldowns.
}
