// Cars, ped upkeep and the emergency services through the host seam: the
// tasks that seat a ped in a car, cars the plug-in creates and hands back,
// a car's health and halt, a ped's armour and maximum health, and the
// ambulance the game sends.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"

namespace host {

// Task objects of 80 bytes from the game's task allocator, 0 when it has no
// memory; set them into a slot at once (see the task section of game.h).
// Getting in as the driver: 0x6402F0(vehicle).
HostAddress HostNewEnterAsDriverTask(HostAddress vehicle);
// A car of a loaded model made for the plug-in at a point, 0x431F80(model,
// point, 0); 0 when the game made none.
HostAddress HostCreateVehicle(int32_t model, const HostVec3& point);
// Hands a car the plug-in made back to the game's own bookkeeping,
// 0x486670(vehicle).
void HostHandVehicleBack(HostAddress vehicle);
void HostSetVehicleHealth(HostAddress vehicle, float health);  // f32 +0x4C0
// Stops a car on the road: its drive mission byte (+0x3BA) becomes 11 and its
// cruise speed byte (+0x3D0) 0.
void HostHaltVehicle(HostAddress vehicle);
// A ped's armour (f32 +0x548) and maximum health (f32 +0x544).
float HostPedArmour(HostAddress ped);
void HostSetPedArmour(HostAddress ped, float armour);
float HostPedMaxHealth(HostAddress ped);
// The game sends an emergency vehicle of the model to a point,
// 0x42FBC0(model, point); false when it sent none.
bool HostSendEmergencyVehicle(int32_t model, const HostVec3& point);

}  // namespace host
