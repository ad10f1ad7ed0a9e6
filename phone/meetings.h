// Meetings in progress: the countdowns of the World's appointments and the
// per-person runtime that brings an invited person to the meeting point.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "runtime/ped_tasks.h"

// Progress of a mover towards its target: the best squared distance so far
// and when it was reached (0: not yet watched).
struct RouteWatch {
    float best = 1e12f;
    uint32_t tick = 0;
};

struct MeetingRuntime {
    PedTaskRef ped;
    int32_t blip = -1;
    uint32_t nextSpawnTick = 0;
    bool arrivalShown = false;
    bool standing = false;  // the task given is the wait in place
    bool sidewalkResolved = false;
    bool started = false;
    uint32_t progressTick = 0;
    float bestDistance = 1000000000.0f;  // squared distance to the meeting point
    uint32_t nextSidewalkTick = 0;
    uint32_t nextCarHintTick = 0;
    uint32_t spawnFailures = 0;
    RouteWatch routeWatch;
    uint32_t routeRetries = 0;
    // A refused start is tried again from this tick on; the banner of the
    // last refusal is not shown again while the same reason stands, but is
    // once the couple stood apart or the start was refused for another
    // reason in between.
    uint32_t nextStartTick = 0;
    std::string refusalShown;
};

// The countdown takes at most this much of one frame (ms).
constexpr uint32_t kMeetingMaxStepMs = 250;
// A start refused while the couple stands together is tried again after
// this long (ms).
constexpr uint32_t kStartRetryMs = 3000;
// A mover counts as stuck after this long without a squared metre of
// progress while more than 4 m (squared 16) from its target.
constexpr uint32_t kRouteStuckMs = 12000;
constexpr float kRouteStuckMinDistanceSq = 16.0f;
constexpr uint32_t kMaxRouteRetries = 3;
// A walk planned with a partner whose wedding is booked is the ceremony.
constexpr uint32_t kCeremonyActivity = 3;

// Runs every appointment's countdown and approach; frameMs is the frame's
// elapsed time.
void UpdateAppointments(const host::HostPool& pool, host::HostAddress player, uint32_t frameMs);
// Drops the person's runtime: its task, its blip and, unless the person is
// the activity partner or being dropped off, its ped holds.
void CancelMeetingApproach(uint32_t identityId);
// The shared progress watchdog: records progress and answers whether the
// mover is stuck.
bool IsRouteStuck(RouteWatch& watch, float squaredDistance, uint32_t now);
// Takes back the runtime's task and blip, and its holds unless the person is
// still needed by the activity or the drop-off (the entry itself stays).
void EndMeetingRuntime(uint32_t identityId, MeetingRuntime& runtime);

// One entry per person with an active appointment, by identity.
extern std::unordered_map<uint32_t, MeetingRuntime> meetingRuntimes;
