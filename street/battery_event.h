// The dead-battery side event: a stranger by a parked car asks CJ for help,
// and holding Repair at the car's engine for four seconds starts it again.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"
#include "runtime/world_queries.h"
#include "street/street_replies.h"

// One battery event at most; person 0 means none.
struct BatteryEvent {
    uint32_t person = 0;
    PedRef ped;
    VehicleRef car;
    host::HostAddress task = 0;  // the wait task given to the person
    uint32_t startTick = 0;
    uint32_t lastFrameTick = 0;
    uint8_t savedEngineOn = 0;
    uint8_t savedEngineBroken = 0;
    uint32_t holdMs = 0;  // 0..kBatteryHoldMs
    uint8_t completed = 0;
    uint32_t attendTimer = 0;  // first failure of keeping the person with CJ
};
extern BatteryEvent batteryEvent;
// Cars once offered (generation | index << 8), never offered again while the
// process lives.
extern std::unordered_set<uint32_t> offeredCarSet;

constexpr uint32_t kBatteryHoldMs = 4000;
constexpr uint32_t kBatteryHoldStepMs = 250;  // a frame adds at most this much
constexpr uint32_t kBatteryEventMs = 120000;
// The player is at the engine within 2.5 m of the point 2.2 m ahead of the car.
constexpr float kAtEngineSq = 6.25f;

// Starts the event with the first fitting stranger and car; false, with
// nothing changed, when none fits.
bool OfferBatteryEvent(const host::HostPool& pool, host::HostAddress player);
// Keeps, completes or ends the running event; every frame.
void UpdateBatteryRepair(const host::HostPool& pool, host::HostAddress player);
// Ends the event and puts the car back (its engine running after a repair).
void CancelBatteryEvent(bool completed);
// The thanks of a helped person: the record changes and the line to say.
StreetReply ApplyBatteryThanks(PersonRecord& person);
// Moves the running event's timers on by the time the game was paused.
void ShiftBatteryEventTimers(uint32_t pausedMs, uint32_t now);
bool BatteryEventActive();
// The stranger of the running battery event.
bool IsBatteryEventPerson(uint32_t identityId);
// The ped of the running battery event's person.
bool BatteryEventPed(PedRef& out);
// Forgets the offered cars (a new process).
void ResetBatteryEventForNewProcess();
