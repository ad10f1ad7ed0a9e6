#include "phone/meetings.h"

std::unordered_map<uint32_t, MeetingRuntime> meetingRuntimes;

void UpdateAppointments(const host::HostPool&, host::HostAddress, uint32_t) {
    // Will count the appointments down and bring their persons to the meeting point.
}
