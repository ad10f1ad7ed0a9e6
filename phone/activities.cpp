#include "phone/activities.h"

#include <algorithm>
#include <optional>

#include "runtime/game_state.h"
#include "runtime/host/os.h"
#include "runtime/ped_refs.h"

void ReleaseActivity(bool) {
    // Will end the running activity and release its partner.
}

std::vector<DropOffEntry> dropOffList;

uint32_t ActivityPartnerIdentity() {
    // Will name the partner of the running activity.
    return 0;
}

PedTaskRef* ActivityPartnerTask() {
    // Will give the running activity's partner ped and task.
    return nullptr;
}

void OnActivityWitness(uint32_t, uint32_t) {
    // Will record the deed as a community incident and let the activity partner react.
}

bool NonPoolActivityRunning() {
    // Will report a running activity whose kind is not pool.
    return false;
}

bool OnActivityChoice(uint32_t, uint32_t) {
    // Will turn a street action on the activity partner into the activity's choice.
    return false;
}

void GuardOutingCompanion(const host::HostPool&, const PedRef&, uint32_t) {
    // Will neutralise the ped's fight settings while it keeps CJ company.
}

bool StartActivity(Appointment&, const PedRef&, uint32_t) {
    // Will start the meal, pool game, drive or walk planned for the appointment.
    return false;
}

namespace {
std::vector<SeatReservation> seatReservations;
}  // namespace

bool IsSeatReservationStale(const SeatReservation& reservation) {
    if (reservation.expiryTick == 0 || IsTickReached(host::OsTickCount(), reservation.expiryTick)) return true;
    if (!IsPedRefValid(host::HostPedPool(), reservation.ped)) return true;
    return !IsPoolSlotLive(host::HostVehiclePool(), reservation.vehicle.poolIndex, reservation.vehicle.generation);
}

int32_t ReserveVehicleSeat(const PedRef& ped, host::HostAddress vehicle) {
    const host::HostPool vehicles = host::HostVehiclePool();
    const host::HostPool peds = host::HostPedPool();
    if (!IsHostPoolUsable(peds) || !IsPedRefValid(peds, ped)) return -1;
    const std::optional<VehicleRef> car = RefOfLiveVehicle(vehicles, vehicle);
    if (!car) return -1;
    std::erase_if(seatReservations, IsSeatReservationStale);
    auto sameCar = [&car](const SeatReservation& r) {
        return r.vehicle.poolIndex == car->poolIndex && r.vehicle.generation == car->generation;
    };
    for (const SeatReservation& r : seatReservations) {
        if (sameCar(r) && r.ped.poolIndex == ped.poolIndex && r.ped.generation == ped.generation) return r.seat;
    }
    if (host::HostVehicleSeatsBlocked(vehicle) || seatReservations.size() >= kMaxSeatReservations) return -1;
    const int32_t seats = std::min<int32_t>(host::HostVehicleSeatCount(vehicle), kReservableSeats);
    for (int32_t seat = 0; seat < seats; ++seat) {
        if (host::HostVehiclePassenger(vehicle, seat) != 0) continue;
        if (std::any_of(seatReservations.begin(), seatReservations.end(),
                        [&](const SeatReservation& r) { return sameCar(r) && r.seat == seat; })) {
            continue;
        }
        seatReservations.push_back(SeatReservation{*car, ped, seat, host::OsTickCount() + kSeatReservationMs});
        return seat;
    }
    return -1;
}

void ClearSeatReservations() { seatReservations.clear(); }

void OnActivityTalk(uint32_t) {
    // Will let CJ ask, joke or listen during the activity and the partner answer.
}
