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

void CancelBatteryEvent(bool) {
    // Will end the battery event, release its person and put the car back.
}

bool BatteryEventPed(PedRef&) {
    // Will give the ped of the running battery event's person.
    return false;
}
