// Queries of the game world: references to vehicles and entrances, entity
// positions, what the camera sees, the small vehicle and route queries, the
// single route blip and the screen fade. Everything fails soft: false, 0, -1
// or a zero position, never a throw or a read through a stale pointer.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

// A game vehicle between frames: slot, generation, its int16 model widened.
struct VehicleRef {
    int32_t poolIndex = -1;
    int32_t generation = 0;
    int32_t modelId = -1;
};

// An interior entrance between frames; entrances have no model (0).
struct EntranceRef {
    int32_t poolIndex = -1;
    int32_t generation = 0;
    int32_t modelId = 0;
};

// The vehicle counterpart of IsPedRefValid, on the vehicle pool's header.
bool IsPoolRefValid(const host::HostPool& pool, int32_t poolIndex, int32_t generation, int32_t modelId);
// The vehicle a reference names, 0 when it is not valid.
host::HostAddress VehicleRefAddress(const host::HostPool& pool, const VehicleRef& ref);
// A reference to a live vehicle of the pool, none when the pointer names no
// live slot.
std::optional<VehicleRef> RefOfLiveVehicle(const host::HostPool& pool, host::HostAddress vehicle);
// The entrance a reference names, 0 when it is not valid (the game's
// entrance pool unusable, the index out of range, or the slot not live with
// that generation).
host::HostAddress EntranceRefAddress(const EntranceRef& ref);
// A reference to a live entrance of the game's pool, none for any other
// address (0 included).
std::optional<EntranceRef> RefOfLiveEntrance(host::HostAddress entrance);

// The game clock's minute of the day, 0..1439.
uint32_t ClockMinuteOfDay();
// Squared 3-D distance between two points (m²).
float SquaredDistance(const host::HostVec3& a, const host::HostVec3& b);
// The ped is the game's acting player (0xB7CD98), whose money the plug-in may
// read and change.
bool IsActingPlayer(host::HostAddress player);
// The matrix position when the entity has a matrix, else its simple position.
host::HostVec3 GetEntityPosition(host::HostAddress entity);
// Squared 3-D distance between two entities' positions (square metres).
float EntityDistanceSq(host::HostAddress a, host::HostAddress b);
// The position moved 2.2 m the way the entity faces (z unchanged); just the
// position without a matrix. For a car this is about its engine.
host::HostVec3 EntityPointAhead(host::HostAddress entity);
// The point 1 m above the ped projects inside the screen (edges included) and
// the camera has a clear line to it.
bool IsPedVisibleOnScreen(host::HostAddress ped);
// A clear line from 1 m above the ped to 1 m above the point.
bool HasLineOfSightToPoint(host::HostAddress ped, const host::HostVec3& point);

// Below this squared speed (game units per frame step) a car stands.
constexpr float kStandingCarSpeedSq = 0.0009f;
bool IsVehicleStanding(host::HostAddress vehicle);
// The door a ped takes to passenger seat 0, 1 or 2 (8, 11, 9); -1 for any
// other seat.
int32_t PassengerDoorForSeat(int32_t seat);
// The ped sits in the vehicle, at the wheel or as a passenger.
bool IsPedSeatedIn(host::HostAddress vehicle, host::HostAddress ped);
// First passenger seat below min(seat count, 8) with nobody in it, else -1.
int32_t FirstFreePassengerSeat(host::HostAddress vehicle);
// The player's vehicle when `ped` drives it and it is an ordinary car, else 0.
host::HostAddress PlayerVehicleIfDriver(host::HostAddress ped);
// The game finds a route from the vehicle to the destination.
bool HasRouteTo(host::HostAddress vehicle, const host::HostVec3& destination);

// The plug-in's one route blip: its handle (-1 none) and when it is due to go
// (GetTickCount ms). The known-persons update removes it once due.
struct RouteBlip {
    int32_t handle = -1;
    uint32_t removeTick = 0;
};
extern RouteBlip routeBlip;
constexpr uint32_t kRouteBlipLifetimeMs = 180000;
constexpr int32_t kRouteBlipSprite = 37;
constexpr int32_t kRouteBlipDisplay = 2;
// Replaces the route blip with one at the point, due in 180000 ms. The handle
// may come back -1 (the game made none); the deadline is set all the same.
void PlaceRouteBlip(const host::HostVec3& point);
// Removes the route blip if there is one.
void RemoveRouteBlip();

// Fades the screen to black (true) or back in (false) over 0.7 s.
constexpr float kFadeSeconds = 0.7f;
void FadeScreen(bool toBlack);

// Back to load time (no route blip).
void ResetWorldQueriesForNewProcess();
