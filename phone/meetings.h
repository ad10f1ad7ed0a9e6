// Meetings in progress: the per-person runtime of an active appointment.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "runtime/ped_tasks.h"

struct RouteWatch {
    float best = 1e12f;  // squared distance to the walk target
    uint32_t tick = 0;
};

struct MeetingRuntime {
    PedTaskRef ped;
    int32_t blip = -1;
    uint32_t nextSpawnTick = 0;
    bool arrivalShown = false;
    bool standing = false;
    bool sidewalkResolved = false;
    bool started = false;
    uint32_t progressTick = 0;
    float bestDistance = 1000000000.0f;
    uint32_t nextSidewalkTick = 0;
    uint32_t nextCarHintTick = 0;
    uint32_t spawnFailures = 0;
    RouteWatch routeWatch;
    uint32_t routeRetries = 0;
};

// Runs every appointment's countdown and approach.
void UpdateAppointments(const host::HostPool& pool, host::HostAddress player, uint32_t frameDeltaMs);

// One entry per person with an active appointment, by identity.
extern std::unordered_map<uint32_t, MeetingRuntime> meetingRuntimes;
