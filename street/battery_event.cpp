#include "street/battery_event.h"

void ShiftBatteryEventTimers(uint32_t, uint32_t) {
    // Will shift the running battery event's start and frame ticks.
}
