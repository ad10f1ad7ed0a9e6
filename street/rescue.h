// Rescue of a person a vehicle ran down: found in the street or on a Greet
// nearby, then first aid on foot, an ambulance called or a drive to the
// nearest hospital; the person healed thanks CJ.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"
#include "runtime/world_queries.h"

enum RescueMode : uint32_t {
    RESCUE_FOUND = 0,  // waiting for the player
    RESCUE_FIRST_AID = 1,
    RESCUE_AMBULANCE = 2,
    RESCUE_DRIVE = 3,
};

struct RescueState {
    uint32_t victim = 0;  // identity, 0 = none
    uint32_t mode = RESCUE_FOUND;
    PedRef ped;
    VehicleRef vehicle;          // the player's car in the drive
    host::HostAddress task = 0;  // the victim's enter-car task in the drive
    uint32_t startTick = 0;
    uint32_t firstAidTick = 0;
    host::HostVec3 hospital;
    int32_t marker = -1;  // radar blip on the victim
};
extern RescueState rescueState;

// A person is worth a rescue while its ped's health lies in (1, 35].
constexpr float kRescueMinHealth = 1.0f;
constexpr float kRescueMaxHealth = 35.0f;
// A person is not prompted again for 600 s; the cooldown list keeps the 256
// newest entries.
constexpr uint32_t kRescuePromptCooldownMs = 600000;
constexpr size_t kMaxRescuePromptCooldowns = 256;

// The hospitals of the three cities, in the order the nearest search takes
// them.
constexpr std::array<host::HostVec3, 3> kHospitals = {
    host::HostVec3{1177.0f, -1323.0f, 14.0f},
    host::HostVec3{-2655.0f, 632.0f, 14.5f},
    host::HostVec3{1607.0f, 1817.0f, 10.8f},
};
// The nearest hospital point; of equally near ones the first.
host::HostVec3 NearestHospital(const host::HostVec3& position);

// The first ped of the pool that is a hurt person worth a rescue starts one:
// held, marked on the radar, announced by the banner. True when one started.
bool PromptNearbyRescue(const host::HostPool& pool, host::HostAddress player, uint32_t now);
// Runs the rescue: its end conditions, first aid, the ambulance and the drive.
void UpdateRescueEvent(const host::HostPool& pool, host::HostAddress player, uint32_t now);
// The person of the rescue, 0 none.
uint32_t RescueVictimIdentity();
// Forgets every rescue-prompt cooldown.
void ClearRescuePromptCooldowns();
// Moves the running rescue's timers on by time the game spent paused or in
// the background, so its limits count only play.
void ShiftRescueTimers(uint32_t pausedMs);
