/*
 * Hands out passenger seats from one shared list of timed promises. Reserving and merely asking
 * both run through FindSeat, so a query names the seat a reservation would get at that moment.
 * FindSeat checks the pools, the ped and the vehicle, drops stale entries, looks for a promise the
 * ped already holds and only then scans for a free seat. A query therefore never adds an entry,
 * but it can remove stale ones.
 */
#include "phone/vehicle_seats.h"

#include <algorithm>

#include "runtime/game_state.h"
#include "runtime/host/os.h"

std::vector<SeatReservation> seatReservations;

namespace {

// The generation is compared along with the slot, so a reference to an earlier occupant of a
// reused slot does not match.
bool SameVehicle(const VehicleRef& a, const VehicleRef& b) {
    return a.poolIndex == b.poolIndex && a.generation == b.generation && a.modelId == b.modelId;
}

bool SamePed(const PedRef& a, const PedRef& b) {
    return a.poolIndex == b.poolIndex && a.generation == b.generation && a.modelId == b.modelId;
}

bool SeatHeld(const VehicleRef& vehicle, int32_t seat) {
    return std::any_of(seatReservations.begin(), seatReservations.end(),
                       [&](const SeatReservation& r) { return SameVehicle(r.vehicle, vehicle) && r.seat == seat; });
}

// The seat for the ped in the vehicle by the reservation rules, -1 none;
// with `reserve` a new seat is also recorded.
int32_t FindSeat(const host::HostPool& vehiclePool, const host::HostPool& pedPool, const PedRef& ped,
                 host::HostAddress vehicle, bool reserve) {
    if (!IsHostPoolUsable(vehiclePool) || !IsPedRefValid(pedPool, ped)) return -1;
    const std::optional<VehicleRef> ref = RefOfLiveVehicle(vehiclePool, vehicle);
    if (!ref) return -1;
    // Purging comes before the lookup and the size check, so an expired promise is neither given
    // back to its ped nor counted towards the limit of 16.
    seatReservations.erase(std::remove_if(seatReservations.begin(), seatReservations.end(), IsSeatReservationStale),
                           seatReservations.end());
    // A promise already held is returned before the checks below, so its ped keeps the seat while
    // somebody is getting in or the list is full. The expiry is not extended.
    for (const SeatReservation& r : seatReservations) {
        if (SameVehicle(r.vehicle, *ref) && SamePed(r.ped, ped)) return r.seat;
    }
    if (host::HostVehiclePedsGettingIn(vehicle) != 0 || seatReservations.size() >= kMaxSeatReservations) return -1;
    // With one passenger seat only seat 0 is tried; with eight, seats 0 to 2.
    const int32_t seats = std::min<int32_t>(host::HostVehicleSeatCount(vehicle), kReservableSeats);
    for (int32_t seat = 0; seat < seats; ++seat) {
        // A seat must be both empty and unpromised: with seat 0 occupied and seat 1 reserved, the
        // result is 2.
        if (host::HostVehiclePassenger(vehicle, seat) != 0 || SeatHeld(*ref, seat)) continue;
        if (reserve)
            seatReservations.push_back(SeatReservation{*ref, ped, seat, host::OsTickCount() + kSeatReservationMs});
        return seat;
    }
    return -1;
}

}  // namespace

bool IsSeatReservationStale(const SeatReservation& reservation) {
    // Tick 0 counts as expired, so a default-constructed reservation is stale.
    if (reservation.expiryTick == 0 || IsTickReached(host::OsTickCount(), reservation.expiryTick)) return true;
    if (!IsPedRefValid(host::HostPedPool(), reservation.ped)) return true;
    const host::HostPool vehicles = host::HostVehiclePool();
    return !IsPoolSlotLive(vehicles, reservation.vehicle.poolIndex, reservation.vehicle.generation);
}

int32_t ReserveVehicleSeatImpl(const host::HostPool& vehiclePool, const host::HostPool& pedPool, const PedRef& ped,
                               host::HostAddress vehicle) {
    return FindSeat(vehiclePool, pedPool, ped, vehicle, true);
}

int32_t ReserveVehicleSeat(const PedRef& ped, host::HostAddress vehicle) {
    return ReserveVehicleSeatImpl(host::HostVehiclePool(), host::HostPedPool(), ped, vehicle);
}

int32_t ReservableSeat(const PedRef& ped, host::HostAddress vehicle) {
    return FindSeat(host::HostVehiclePool(), host::HostPedPool(), ped, vehicle, false);
}

void ClearSeatReservations() { seatReservations.clear(); }
