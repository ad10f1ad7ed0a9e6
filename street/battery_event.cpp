#include "street/battery_event.h"

bool IsBatteryEventPerson(uint32_t) {
    // Will name the stranger of the running battery event.
    return false;
}

void ShiftBatteryEventTimers(uint32_t, uint32_t) {
    // Will shift the running battery event's start and frame ticks.
}
