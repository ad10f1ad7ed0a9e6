// Passenger seats promised to peds on their way into a vehicle, so that two
// features never send two peds to one seat.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/ped_refs.h"
#include "runtime/world_queries.h"

struct SeatReservation {
    VehicleRef vehicle;
    PedRef ped;
    int32_t seat = -1;        // passenger seat 0..2
    uint32_t expiryTick = 0;  // GetTickCount ms
};

// At most this many reservations, each kept this long (ms); only the first
// three passenger seats are handed out.
constexpr size_t kMaxSeatReservations = 16;
constexpr uint32_t kSeatReservationMs = 30000;
constexpr int32_t kReservableSeats = 3;

extern std::vector<SeatReservation> seatReservations;

// The seat the ped may take in the vehicle, -1 when none is free. A ped that
// holds a reservation for the vehicle gets its seat again.
int32_t ReserveVehicleSeat(const PedRef& ped, host::HostAddress vehicle);
int32_t ReserveVehicleSeatImpl(const host::HostPool& vehiclePool, const host::HostPool& pedPool, const PedRef& ped,
                               host::HostAddress vehicle);
// Expired, or its ped or vehicle gone.
bool IsSeatReservationStale(const SeatReservation& reservation);
// The seat ReserveVehicleSeat would give the ped now, -1 when none, without
// reserving it: a car counts as ready for a passenger by the same rule.
int32_t ReservableSeat(const PedRef& ped, host::HostAddress vehicle);
// Forgets which vehicle seats were reserved.
void ClearSeatReservations();
