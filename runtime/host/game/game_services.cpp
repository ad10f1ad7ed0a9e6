// The game half of the car tasks, script cars, ped armour and the emergency
// services (i686 only).
#include "runtime/host/game_services.h"

#include "runtime/host/game/game_addresses.h"
#include "runtime/host/game/game_memory.h"

namespace ga = game_addresses;
using game_memory::Function;
using game_memory::Read;
using game_memory::Write;

namespace {

// Vehicle* (int model, GameVector point by value, bool 0).
constexpr uint32_t kCreateScriptCarFunction = 0x431F80;
// void (Vehicle*).
constexpr uint32_t kCleanUpScriptCarFunction = 0x486670;
// bool (int model, GameVector point by value).
constexpr uint32_t kEmergencyVehicleFunction = 0x42FBC0;
constexpr uint32_t kVehicleMissionOffset = 0x3BA;      // uint8 drive mission
constexpr uint32_t kVehicleCruiseSpeedOffset = 0x3D0;  // uint8
constexpr uint8_t kMissionStopForever = 11;
constexpr uint32_t kPedArmourOffset = 0x548;  // float

}  // namespace

namespace host {

HostAddress HostCreateVehicle(int32_t model, const HostVec3& point) {
    using CreateFn = uint32_t(__cdecl*)(int32_t model, ga::GameVector point, bool cleanUp);
    return Function<CreateFn>(kCreateScriptCarFunction)(model, game_memory::ToGame(point), false);
}

void HostHandVehicleBack(HostAddress vehicle) {
    using CleanUpFn = void(__cdecl*)(uint32_t vehicle);
    if (vehicle != 0) Function<CleanUpFn>(kCleanUpScriptCarFunction)(vehicle);
}

void HostSetVehicleHealth(HostAddress vehicle, float health) {
    if (vehicle != 0) Write<float>(vehicle + ga::kVehicleHealthOffset, health);
}

void HostHaltVehicle(HostAddress vehicle) {
    if (vehicle == 0) return;
    Write<uint8_t>(vehicle + kVehicleMissionOffset, kMissionStopForever);
    Write<uint8_t>(vehicle + kVehicleCruiseSpeedOffset, 0);
}

float HostPedArmour(HostAddress ped) { return ped == 0 ? 0.0f : Read<float>(ped + kPedArmourOffset); }

void HostSetPedArmour(HostAddress ped, float armour) {
    if (ped != 0) Write<float>(ped + kPedArmourOffset, armour);
}

bool HostSendEmergencyVehicle(int32_t model, const HostVec3& point) {
    using SendFn = bool(__cdecl*)(int32_t model, ga::GameVector point);
    return Function<SendFn>(kEmergencyVehicleFunction)(model, game_memory::ToGame(point));
}

}  // namespace host
