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
#include "runtime/host/game.h"

// A help interaction (battery, side request, life offer, ambush) runs.
bool AnyHelpInteractionActive();
// Puts the next side event a full threshold away.
void ScheduleNextSideEvent(uint32_t now);
// Starts the next side event of the rotation when one fits.
void TryStartSideEvent(const host::HostPool& pool, host::HostAddress player);
// A scene event runs.
bool AnySceneEventActive();
// The person takes part in a scene event.
bool IsInSceneEvent(uint32_t identityId);
void ResetAllEvents();
void ResetSceneEvents();
