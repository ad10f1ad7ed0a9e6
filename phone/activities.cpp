#include "phone/activities.h"

#include <algorithm>

#include "runtime/game_state.h"
#include "runtime/host/game_services.h"
#include "runtime/host/os.h"

namespace {
std::vector<SeatReservation> seatReservations;
constexpr int32_t kReservableSeats = 3;
}  // namespace

bool IsSeatReservationStale(const SeatReservation& r, uint32_t now) {
    return IsTickReached(now, r.expiryTick) || !IsPedRefValid(host::HostPedPool(), r.ped) ||
           !IsPoolSlotLive(host::HostVehiclePool(), r.vehicle.poolIndex, r.vehicle.generation);
}

int32_t ReserveVehicleSeat(const PedRef& ped, host::HostAddress vehicle) {
    const host::HostPool cars = host::HostVehiclePool();
    std::optional<VehicleRef> car = RefOfLiveVehicle(cars, vehicle);
    if (!IsHostPoolUsable(host::HostPedPool()) || !car || !IsPedRefValid(host::HostPedPool(), ped)) return -1;
    const uint32_t now = host::OsTickCount();
    std::erase_if(seatReservations, [now](const SeatReservation& r) { return IsSeatReservationStale(r, now); });
    auto sameCar = [&car](const SeatReservation& r) {
        return r.vehicle.poolIndex == car->poolIndex && r.vehicle.generation == car->generation;
    };
    for (const SeatReservation& r : seatReservations) {
        if (sameCar(r) && r.ped.poolIndex == ped.poolIndex && r.ped.generation == ped.generation) return r.seat;
    }
    if (host::HostVehicleSeatsLocked(vehicle) || seatReservations.size() >= kMaxSeatReservations) return -1;
    const int32_t seats = std::min<int32_t>(host::HostVehicleSeatCount(vehicle), kReservableSeats);
    for (int32_t seat = 0; seat < seats; ++seat) {
        if (host::HostVehiclePassenger(vehicle, seat) != 0) continue;
        if (std::any_of(seatReservations.begin(), seatReservations.end(),
                        [&](const SeatReservation& r) { return sameCar(r) && r.seat == seat; })) {
            continue;
        }
        seatReservations.push_back(SeatReservation{*car, ped, seat, now + kSeatReservationMs});
        return seat;
    }
    return -1;
}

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

bool IsActivityKindRunning(uint32_t) {
    // Will compare the running activity's kind.
    return false;
}

void ChangeActivityMood(int32_t) {
    // Will move the running activity's mood, kept within its bounds.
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

void ClearSeatReservations() { seatReservations.clear(); }

void OnActivityTalk(uint32_t) {
    // Will let CJ ask, joke or listen during the activity and the partner answer.
}
