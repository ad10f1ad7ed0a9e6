// The side-event scheduler and the reset of every running street event.
#pragma once

#include <cstdint>

struct SideEventClock {
    uint32_t freeRoamMs = 0;
    uint32_t thresholdMs = 45000;
    uint32_t failures = 0;
    uint32_t startedCount = 0;
};
extern SideEventClock sideEventClock;

// Starts the side-event clock afresh with the first event's threshold.
void ResetSideEventClock(uint32_t thresholdMs);
// The person takes part in a scene event.
bool IsInSceneEvent(uint32_t identityId);
void ResetAllEvents();
void ResetSceneEvents();
