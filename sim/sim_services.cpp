// The simulated game's car tasks, cars made for the plug-in, ped armour and
// the emergency services.
#include "runtime/host/game_services.h"
#include "sim/sim.h"

namespace host {

// Gives 0 when spawning is set to fail or the model is not in loadedModels, which HostModelLoaded
// fills once a requested load is due. A negative index from SpawnVehicle becomes 0 too, so a
// caller has one failure value to test.
HostAddress HostCreateVehicle(int32_t model, const HostVec3& point) {
    sim::Game& game = sim::GameState();
    if (game.spawnFails || game.loadedModels.count(model) == 0) return 0;
    const int32_t index = sim::SpawnVehicle(static_cast<int16_t>(model), point.x, point.y, point.z, 3);
    if (index < 0) return 0;
    sim::Vehicle& car = game.vehicles[static_cast<size_t>(index)];
    car.madeForPlugin = true;
    car.createdBy = 2;  // a mission car, never a parked one of the streets
    return sim::VehicleAddress(index);
}

void HostHandVehicleBack(HostAddress vehicle) {
    if (sim::Vehicle* v = sim::VehicleAt(vehicle)) v->handedBack = true;
}

void HostSetVehicleHealth(HostAddress vehicle, float health) {
    if (sim::Vehicle* v = sim::VehicleAt(vehicle)) v->health = health;
}

// With a zero speed MoveVehicles skips the car, so it and its occupants are no longer carried
// along; halted stays set as a record.
void HostHaltVehicle(HostAddress vehicle) {
    if (sim::Vehicle* v = sim::VehicleAt(vehicle)) {
        v->halted = true;
        v->moveSpeed = HostVec3{};
    }
}

float HostPedArmour(HostAddress ped) {
    const sim::Ped* p = sim::PedAt(ped);
    return p ? p->armour : 0.0f;
}

void HostSetPedArmour(HostAddress ped, float armour) {
    if (sim::Ped* p = sim::PedAt(ped)) p->armour = armour;
}

// Only the point is recorded, and a refused call leaves emergencyCalls as it was.
bool HostSendEmergencyVehicle(int32_t, const HostVec3& point) {
    sim::Game& game = sim::GameState();
    if (game.emergencyRefused) return false;
    game.emergencyCalls.push_back(point);
    return true;
}

}  // namespace host
