#include "street/side_events.h"

SideEventClock sideEventClock;

void ResetSideEventClock(uint32_t thresholdMs) {
    sideEventClock = SideEventClock{};
    sideEventClock.thresholdMs = thresholdMs;
}

bool IsInSceneEvent(uint32_t) {
    // Will look through the service visit, rescue, pair talk, walk encounter, street holds and witnesses.
    return false;
}

void ResetAllEvents() {
    // Will cancel every running side event, ambush, rescue and request.
}

void ResetSceneEvents() {
    // Will end the scene events (witness scenes, pair talks) and free their peds.
}
