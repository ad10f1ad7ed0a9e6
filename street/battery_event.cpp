#include "street/battery_event.h"

void UpdateBatteryRepair(const host::HostPool&, host::HostAddress) {
    // Will fix the car while the player holds the repair key beside it.
}

bool IsBatteryEventPerson(uint32_t) {
    // Will name the stranger of the running battery event.
    return false;
}

void ShiftBatteryEventTimers(uint32_t, uint32_t) {
    // Will shift the running battery event's start and frame ticks.
}
