#include "street/side_events.h"

#include "world/community_memory.h"

SideEventClock sideEventClock;

void ResetSideEventClock(uint32_t thresholdMs) {
    sideEventClock = SideEventClock{};
    sideEventClock.thresholdMs = thresholdMs;
}

bool AnyHelpInteractionActive() {
    // Will report a running battery event, side request, life offer or ambush.
    return false;
}

void ScheduleNextSideEvent(uint32_t) {
    // Will restart the side-event clock towards the next event.
}

void TryStartSideEvent(const host::HostPool&, host::HostAddress) {
    // Will start the side event whose turn it is when its conditions hold.
}

bool AnySceneEventActive() {
    // Will report a running scene event (service visit, rescue, pair talk, walk encounter, witness scene).
    return false;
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
    ResetCommunityIncidents();
}
