// Tasks the plug-in gives game peds and takes back. The plug-in writes only
// primary slot 3 and secondary slot 4, never frees a game task (setting a slot
// hands the task to the game, clearing it lets the game dispose of it) and
// clears a slot only while it still holds exactly the task the plug-in put
// there. Task pointers kept here are only compared with what a ped holds,
// never dereferenced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

// A ped and the task the plug-in gave it (0 when none), kept by the feature
// that gave it (meetings, partners) to take the task back itself.
struct PedTaskRef {
    PedRef ped;
    host::HostAddress task = 0;
};

// A primary task the plug-in gave and ends when its expiry passes.
struct TrackedPedTask {
    int32_t poolIndex = -1;
    int32_t generation = 0;
    int32_t modelId = -1;
    host::HostAddress task = 0;
    uint32_t expiryTick = 0;  // GetTickCount ms; 0 = already due
    uint8_t attack = 0;       // 1 for attack tasks
};
// In insertion order, unbounded; other features read it to tell whether a ped
// runs a task the plug-in gave it.
extern std::vector<TrackedPedTask> trackedPedTasks;

// A secondary-slot task (gesture or eating) and when it ends.
struct EatTask {
    PedRef ped;
    host::HostAddress task = 0;
    uint32_t expiryTick = 0;  // GetTickCount ms
};
// Gestures and eating share one list of at most kMaxEatTasks entries; nothing
// is built for a ninth.
constexpr size_t kMaxEatTasks = 8;
extern std::vector<EatTask> eatTasks;
bool IsEatTaskListFull();

// How long each kind of task the plug-in gives runs (ms).
constexpr uint32_t kTimedTaskMs = 4000;
constexpr uint32_t kAttackTaskMs = 15000;
constexpr uint32_t kFleeTaskMs = 15000;
// How far a ped running from a threat keeps from it (m).
constexpr float kFleeDistance = 45.0f;
constexpr uint32_t kGestureTaskMs = 1300;
// The game's gesture kind of two people chatting.
constexpr int32_t kChatGesture = 12;
// EnsurePedAttendsPlayer keeps answering true this long after its first
// failure (ms).
constexpr uint32_t kAttendGraceMs = 6000;

// Puts a task the caller built into primary slot 3 of a live ped of the ped
// pool (replacing what was there) and tracks it for durationMs. False, with
// nothing done, for a null task or a pointer that is no live ped with a task
// manager. The caller has tested the ped and built the task for it.
bool GivePedTrackedTask(host::HostAddress ped, host::HostAddress task, uint32_t durationMs, bool attack);
// The 4000 ms timed task (robbery): needs a live ped with a task manager and
// an empty slot 3.
bool GivePedTimedTask(host::HostAddress ped);
// An attack on target for 15000 ms. With streetRule the ped must be
// street-eligible, else an unarmed civilian; then available, with a task
// manager and an empty slot 3.
bool MakePedAttack(host::HostAddress ped, host::HostAddress target, bool streetRule);
// Running from threat for 15000 ms: available, task manager, empty slot 3.
bool MakePedFleeFrom(host::HostAddress ped, host::HostAddress threat);
// Walking to a point, in slot 3, untracked: the caller keeps the returned task
// (0 on any failure) and takes it back itself.
host::HostAddress GivePedGoToPointTask(host::HostAddress ped, const host::HostVec3& point);
// Waiting in place (the attend task, radius 4 m) for durationMs, the same way.
host::HostAddress GivePedWaitTask(host::HostAddress ped, int32_t durationMs);
// A short gesture in secondary slot 4 for the ped a reference names, listed
// with the eating tasks for 1300 ms. Nothing happens when the reference is not
// valid, the list is full, the ped has no task manager or model instance, or
// its secondary slot 4 is taken.
void GivePedSecondaryTask(const host::HostPool& pool, int32_t poolIndex, int32_t generation, int32_t modelId,
                          int32_t gestureKind);
// Keeps the ped with the player through the attend task in slot 3, rebuilding
// it when its slot has emptied. task and firstFailureTick are the caller's:
// the task it remembers and when the ped first could not be kept (0: never).
// True while the ped is kept, and for kAttendGraceMs after a first failure;
// false without a task manager or once the grace has run out.
bool EnsurePedAttendsPlayer(host::HostAddress ped, host::HostAddress& task, uint32_t& firstFailureTick,
                            uint32_t durationMs);

// Clears slot 3 of the referenced ped while it still holds `task` (non-null).
void StopPedTaskIfCurrent(const host::HostPool& pool, int32_t poolIndex, int32_t generation, int32_t modelId,
                          host::HostAddress task);
// The same on the game's ped pool; the remembered task is forgotten always.
void AbortPedTaskRef(PedTaskRef& taskRef);
// Walks the tracked tasks in order: entries whose ped is gone or holds another
// task are dropped (the ped left alone); entries that expired, whose ped the
// game has reserved, or all with force, are ended (slot 3 cleared).
void StopExpiredPedTasks(const host::HostPool& pool, bool force);
// The referenced ped runs an attack the plug-in gave it and that has not
// expired.
bool HasLiveTrackedTask(const host::HostPool& pool, int32_t poolIndex, int32_t generation, int32_t modelId);

// Both lists back to load time.
void ResetPedTasksForNewProcess();
