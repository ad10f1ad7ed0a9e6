// The dead-battery side event.
#pragma once

#include <cstdint>

// Moves the running event's timers on by the time the game was paused.
void ShiftBatteryEventTimers(uint32_t pausedMs, uint32_t now);
// The stranger of the running battery event.
bool IsBatteryEventPerson(uint32_t identityId);
