/*
 * Answers questions about the game's vehicles, entrances, peds and camera, and keeps the one route
 * blip. A caller turns an object's address into a reference of slot index and flag byte with the
 * RefOf functions, holds that between frames, and gets the address back through VehicleRefAddress
 * or EntranceRefAddress, which give 0 once the slot no longer matches. The position queries build
 * on GetEntityPosition, and the sight tests raise its result to head height. routeBlip is the
 * state kept here; the queries read the game afresh on each call.
 */
#include "runtime/world_queries.h"

#include <algorithm>
#include <cmath>

#include "runtime/host/game_draw.h"
#include "runtime/host/game_spawn.h"
#include "runtime/host/os.h"

RouteBlip routeBlip;

namespace {

// How far ahead of an entity EntityPointAhead reaches (m).
constexpr float kPointAheadMetres = 2.2f;
// Heads and the like: points raised above a ped's position (m).
constexpr float kHeadHeight = 1.0f;
// The game keeps eight passenger pointers per vehicle.
constexpr int32_t kMaxPassengerSeats = 8;
// The player's ordinary cars (not bikes, boats, planes, trains).
constexpr int32_t kOrdinaryCarClass = 0;

host::HostVec3 Raised(host::HostVec3 point, float metres) {
    point.z += metres;
    return point;
}

}  // namespace

bool IsPoolRefValid(const host::HostPool& pool, int32_t poolIndex, int32_t generation, int32_t modelId) {
    if (!IsPoolSlotLive(pool, poolIndex, generation)) return false;
    // Slot and generation are checked first, so the model is read from a live slot; a different
    // model then makes the reference invalid too.
    return host::HostVehicleModel(PoolObjectAddress(pool, poolIndex, host::kVehicleObjectSize)) == modelId;
}

bool IsActingPlayer(host::HostAddress player) { return player != 0 && host::HostActingPlayerPed() == player; }

float SquaredDistance(const host::HostVec3& a, const host::HostVec3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

std::optional<EntranceRef> RefOfLiveEntrance(host::HostAddress entrance) {
    const host::HostPool pool = host::HostEntryExitPool();
    const int32_t index = PoolIndexOf(pool, entrance, host::kEntranceObjectSize);
    if (index < 0) return std::nullopt;
    const uint8_t flag = host::HostPoolFlag(pool, index);
    if (flag & kPoolSlotFree) return std::nullopt;
    // With the free bit clear, the whole flag byte serves as the generation that
    // EntranceRefAddress compares later.
    return EntranceRef{index, flag, 0};
}

host::HostAddress VehicleRefAddress(const host::HostPool& pool, const VehicleRef& ref) {
    if (!IsPoolRefValid(pool, ref.poolIndex, ref.generation, ref.modelId)) return 0;
    return PoolObjectAddress(pool, ref.poolIndex, host::kVehicleObjectSize);
}

std::optional<VehicleRef> RefOfLiveVehicle(const host::HostPool& pool, host::HostAddress vehicle) {
    const int32_t index = PoolIndexOf(pool, vehicle, host::kVehicleObjectSize);
    if (index < 0) return std::nullopt;
    const uint8_t flag = host::HostPoolFlag(pool, index);
    if (flag & kPoolSlotFree) return std::nullopt;
    return VehicleRef{index, flag, host::HostVehicleModel(vehicle)};
}

bool IsVehicleStanding(host::HostAddress vehicle) {
    const host::HostVec3 v = host::HostVehicleMoveSpeed(vehicle);
    // The limit is 0.03 squared, which saves a square root: a speed of (0.02, 0.02, 0) gives
    // 0.0008 and stands, (0.03, 0.01, 0) gives 0.0010 and does not.
    return v.x * v.x + v.y * v.y + v.z * v.z < kStandingCarSpeedSq;
}

int32_t PassengerDoorForSeat(int32_t seat) {
    constexpr int32_t kDoors[] = {8, 11, 9};
    return seat >= 0 && seat < 3 ? kDoors[seat] : -1;
}

bool IsPedSeatedIn(host::HostAddress vehicle, host::HostAddress ped) {
    // Being listed in a seat is not enough: the ped must also count as in a vehicle. The driver is
    // held apart from the passenger seats, so both are searched.
    if (vehicle == 0 || ped == 0 || !host::HostPedInVehicle(ped)) return false;
    if (host::HostVehicleDriver(vehicle) == ped) return true;
    for (int32_t seat = 0; seat < host::kVehiclePassengerSeats; ++seat) {
        if (host::HostVehiclePassenger(vehicle, seat) == ped) return true;
    }
    return false;
}

host::HostAddress EntranceRefAddress(const EntranceRef& ref) {
    const host::HostPool pool = host::HostEntryExitPool();
    if (!IsPoolSlotLive(pool, ref.poolIndex, ref.generation)) return 0;
    return PoolObjectAddress(pool, ref.poolIndex, host::kEntranceObjectSize);
}

uint32_t ClockMinuteOfDay() {
    uint8_t hour = 0;
    uint8_t minute = 0;
    host::HostClockHourMinute(hour, minute);
    return hour * 60u + minute;
}

host::HostVec3 GetEntityPosition(host::HostAddress entity) {
    const host::HostAddress matrix = host::HostEntityMatrix(entity);
    return matrix != 0 ? host::HostMatrixPosition(matrix) : host::HostEntitySimplePosition(entity);
}

float EntityDistanceSq(host::HostAddress a, host::HostAddress b) {
    const host::HostVec3 p = GetEntityPosition(a);
    const host::HostVec3 q = GetEntityPosition(b);
    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return dx * dx + dy * dy + dz * dz;
}

host::HostVec3 EntityPointAhead(host::HostAddress entity) {
    const host::HostAddress matrix = host::HostEntityMatrix(entity);
    if (matrix == 0) return host::HostEntitySimplePosition(entity);
    host::HostVec3 point = host::HostMatrixPosition(matrix);
    const host::HostVec3 forward = host::HostMatrixForward(matrix);
    // An entity at (10, 5, 3) facing (0, 1, 0) gives (10, 7.2, 3). On a slope the x and y parts of
    // a unit forward vector are shorter, so the point lies less than 2.2 m away.
    point.x += kPointAheadMetres * forward.x;
    point.y += kPointAheadMetres * forward.y;
    return point;
}

bool IsPedVisibleOnScreen(host::HostAddress ped) {
    const host::HostVec3 head = Raised(GetEntityPosition(ped), kHeadHeight);
    float x = 0.0f;
    float y = 0.0f;
    if (!host::HostWorldToScreen(head, x, y)) return false;
    const float width = static_cast<float>(host::HostScreenWidth());
    const float height = static_cast<float>(host::HostScreenHeight());
    // Written as a negated range so that a NaN coordinate, which fails each comparison, counts as
    // off screen.
    if (!(x >= 0.0f && x <= width && y >= 0.0f && y <= height)) return false;
    return host::HostHasLineOfSight(host::HostCameraPosition(), head, true);
}

bool HasLineOfSightToPoint(host::HostAddress ped, const host::HostVec3& point) {
    return host::HostHasLineOfSight(Raised(GetEntityPosition(ped), kHeadHeight), Raised(point, kHeadHeight), false);
}

int32_t FirstFreePassengerSeat(host::HostAddress vehicle) {
    // The cap keeps the seat index within the passenger pointers a vehicle has, even if the game
    // reports more seats.
    const int32_t seats = std::min<int32_t>(host::HostVehicleSeatCount(vehicle), kMaxPassengerSeats);
    for (int32_t seat = 0; seat < seats; ++seat) {
        if (host::HostVehiclePassenger(vehicle, seat) == 0) return seat;
    }
    return -1;
}

host::HostAddress PlayerVehicleIfDriver(host::HostAddress ped) {
    const host::HostAddress vehicle = host::HostGetPlayerVehicle();
    if (vehicle == 0 || ped == 0 || host::HostVehicleDriver(vehicle) != ped) return 0;
    return host::HostVehicleClass(vehicle) == kOrdinaryCarClass ? vehicle : 0;
}

bool HasRouteTo(host::HostAddress vehicle, const host::HostVec3& destination) {
    // An infinite or NaN answer stands for no route.
    return vehicle != 0 && std::isfinite(host::HostRouteQuery(vehicle, destination));
}

void PlaceRouteBlip(const host::HostVec3& point) {
    // The record holds a single handle, so the old blip must go first; overwriting its handle
    // would leave it on the map with nothing to remove it by.
    RemoveRouteBlip();
    routeBlip.handle = host::HostAddCoordBlip(point, kRouteBlipDisplay);
    if (routeBlip.handle != -1) host::HostSetBlipSprite(routeBlip.handle, kRouteBlipSprite);
    routeBlip.removeTick = host::OsTickCount() + kRouteBlipLifetimeMs;
}

void RemoveRouteBlip() {
    if (routeBlip.handle != -1) host::HostRemoveBlip(routeBlip.handle);
    routeBlip = RouteBlip{};
}

void FadeScreen(bool toBlack) { host::HostFadeCamera(kFadeSeconds, toBlack ? 0 : 1); }

// Forgets the handle without asking the game to remove the blip, since a handle from the earlier
// process means nothing in a fresh one.
void ResetWorldQueriesForNewProcess() { routeBlip = RouteBlip{}; }
