#include "street/side_events.h"

SideEventClock sideEventClock;

void ResetSideEventClock(uint32_t thresholdMs) {
    sideEventClock = SideEventClock{};
    sideEventClock.thresholdMs = thresholdMs;
}

void ResetAllEvents() {
    // Will cancel every running side event, ambush, rescue and request.
}

void ResetSceneEvents() {
    // Will end the scene events (witness scenes, pair talks) and free their peds.
}
