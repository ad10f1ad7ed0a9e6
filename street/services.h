// Services and favors of contacts: asked by phone, a contact repairs CJ's
// car, heals him, gives armour, picks him up or lends cash; the repair, the
// healing and the pick-up are visits of the contact in the street.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"
#include "runtime/world_queries.h"
#include "world/world.h"
#include "phone/meetings.h"

// What a contact can do, by its job.
enum FavorKind : uint32_t {
    FAVOR_REPAIR = 0,  // mechanic or electrician: a visit
    FAVOR_HEAL = 1,    // cook or medic: a visit
    FAVOR_ARMOR = 2,   // security guard: at once
    FAVOR_PICKUP = 3,  // driver: a visit with a car
    FAVOR_CASH = 4,    // anybody else: at once
};

// The visit's own kinds.
enum ServiceVisitKind : uint32_t { VISIT_NONE = 0, VISIT_REPAIR = 1, VISIT_HEAL = 2, VISIT_PICKUP = 3 };

struct ServiceVisit {
    uint32_t provider = 0;  // identity, 0 = none
    uint32_t kind = VISIT_NONE;
    uint32_t stage = 0;  // pick-up: 0 get a car, 1 board it, 2 come to CJ, 3 drive him, 4 arrived
    PedRef ped;
    VehicleRef vehicle;  // CJ's car (repair) or the car brought along (pick-up)
    host::HostAddress task = 0;
    uint32_t startTick = 0;
    uint32_t stageTick = 0;
    uint32_t toldTick = 0;
    host::HostVec3 destination;
    uint8_t carSpawned = 0;
    uint8_t modelRequested = 0;  // the pick-up asked the streamer for its car model
    uint8_t greetHeld = 0;
    host::HostAddress playerTask = 0;
    RouteWatch routeWatch;
    uint32_t routeRetries = 0;
};
extern ServiceVisit serviceVisit;

constexpr uint32_t kServiceVisitMs = 240000;
constexpr int32_t kPickupCarModel = 445;

// A service visit is running.
bool ServiceVisitRunning();
// Ends a running service visit and releases its provider.
void CancelServiceVisit();
// Moves the running visit's timers on by time the game spent paused or in
// the background, so its limits count only play.
void ShiftServiceVisitTimers(uint32_t pausedMs);
// The provider of the running service visit, 0 none.
uint32_t ServiceProviderIdentity();
// Asks the contact for a favour by phone; the phone's notice holds the answer.
void AskFavor(host::HostAddress player, uint32_t identityId);
// Starts a service visit of the contact; false when none started (the notice
// says why).
bool StartServiceVisit(host::HostAddress player, uint32_t identityId);
// Runs the visit: the provider's arrival, the pick-up's stages, the work.
void UpdateServiceVisit(const host::HostPool& pool, host::HostAddress player, uint32_t now);
// What the person can do for CJ.
uint32_t ServiceKindForPerson(const PersonRecord& person);
// The text key of a favour kind.
std::string FavorKeyName(uint32_t kind);
// The favour's one-day mark and the person's message about it.
void RecordFavorGiven(World& world, uint32_t identityId, uint32_t kind);
