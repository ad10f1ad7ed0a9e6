#include "phone/appointments.h"

bool AnyMeetingPending() {
    // Will look for a World appointment that is scheduled or due.
    return false;
}
