#include "phone/meetings.h"

std::unordered_map<uint32_t, MeetingRuntime> meetingRuntimes;
