// The dead-battery side event.
#pragma once

#include <cstdint>

// Moves the running event's timers on by the time the game was paused.
void ShiftBatteryEventTimers(uint32_t pausedMs, uint32_t now);
#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

// The repair of a running battery event: holding the repair key beside the car.
void UpdateBatteryRepair(const host::HostPool& pool, host::HostAddress player);
// The stranger of the running battery event.
bool IsBatteryEventPerson(uint32_t identityId);
// Ends the battery event (completed or not) and puts the car back.
void CancelBatteryEvent(bool completed);
// The ped of the running battery event's person.
bool BatteryEventPed(PedRef& out);
