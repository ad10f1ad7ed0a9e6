/*
 * Puts tasks into primary slot 3 and gestures into secondary slot 4 of peds, and takes slot 3
 * tasks away again. The ped is checked first, then the task is set and, if tracked, recorded with
 * an expiry tick in trackedPedTasks. Recorded tasks end at their expiry only if
 * StopExpiredPedTasks is called repeatedly. Slot 3 is cleared only while it still holds the
 * recorded task, because another task may have taken its place. Peds are remembered by reference,
 * not by pointer, and looked up again on each use.
 */
#include "runtime/ped_tasks.h"

#include <optional>

#include "runtime/game_state.h"
#include "runtime/host/os.h"
#include "runtime/ped_predicates.h"

// One entry per placed task, not per ped. When a ped gets a second task, the older entry stays
// until the sweep finds that slot 3 no longer holds its task.
std::vector<TrackedPedTask> trackedPedTasks;
// Gestures placed by GivePedSecondaryTask, which refuses new ones once kMaxEatTasks entries are
// listed. StopExpiredPedTasks does not go through this list.
std::vector<EatTask> eatTasks;

namespace {

// A live ped of the ped pool with a task manager and an empty slot 3: where a
// tracked task can go. Found before any task is built, so that a refusal
// builds nothing (a task built and never set into a slot would never be
// freed).
struct FreeMainSlot {
    PedRef ref;
    host::HostAddress manager = 0;
};

std::optional<FreeMainSlot> FindFreeMainSlot(host::HostAddress ped) {
    // Comes first, so the pointer is known to name a live slot of the ped pool before its task
    // manager is read.
    const std::optional<PedRef> ref = RefOfLivePed(host::HostPedPool(), ped);
    if (!ref) return std::nullopt;
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    if (manager == 0 || host::HostPrimaryTask(manager, kPlugInPrimarySlot) != 0) return std::nullopt;
    return FreeMainSlot{*ref, manager};
}

bool PlaceTracked(const FreeMainSlot& slot, host::HostAddress task, uint32_t durationMs, bool attack) {
    // A task that could not be built leaves both the slot and the list untouched.
    if (task == 0) return false;
    host::HostSetPedTask(slot.manager, task, kPlugInPrimarySlot);
    trackedPedTasks.push_back(TrackedPedTask{slot.ref.poolIndex, slot.ref.generation, slot.ref.modelId, task,
                                             host::OsTickCount() + durationMs, static_cast<uint8_t>(attack ? 1 : 0)});
    return true;
}

// The task manager of the ped a reference names, 0 when the reference is not
// valid or the ped has none.
host::HostAddress TaskManagerOfRef(const host::HostPool& pool, int32_t poolIndex, int32_t generation, int32_t modelId) {
    const host::HostAddress ped = PedRefAddress(pool, PedRef{poolIndex, generation, modelId});
    return ped == 0 ? 0 : host::HostPedTaskManager(ped);
}

bool IsDeadlineAhead(uint32_t now, uint32_t deadline) { return !IsTickReached(now, deadline); }

}  // namespace

bool IsEatTaskListFull() { return eatTasks.size() >= kMaxEatTasks; }

// Takes a task the caller has already built and does not ask for an empty slot 3, so it can
// replace a task there. On false the task went into no slot and is still the caller's.
bool GivePedTrackedTask(host::HostAddress ped, host::HostAddress task, uint32_t durationMs, bool attack) {
    const std::optional<PedRef> ref = RefOfLivePed(host::HostPedPool(), ped);
    if (!ref) return false;
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    if (manager == 0) return false;
    return PlaceTracked(FreeMainSlot{*ref, manager}, task, durationMs, attack);
}

bool GivePedTimedTask(host::HostAddress ped) {
    const std::optional<FreeMainSlot> slot = FindFreeMainSlot(ped);
    if (!slot) return false;
    return PlaceTracked(*slot, host::HostNewTimedTask(static_cast<int32_t>(kTimedTaskMs)), kTimedTaskMs, false);
}

bool MakePedAttack(host::HostAddress ped, host::HostAddress target, bool streetRule) {
    const std::optional<FreeMainSlot> slot = FindFreeMainSlot(ped);
    // streetRule picks who may attack: a ped of type 8 can pass with it but never without it,
    // since IsUnarmedCivilian accepts only types 4, 5, 21 and 22.
    if (!slot || !(streetRule ? IsStreetEligiblePed(ped) : IsUnarmedCivilian(ped)) || IsPedUnavailable(ped)) {
        return false;
    }
    return PlaceTracked(*slot, host::HostNewAttackTask(target, static_cast<int32_t>(kAttackTaskMs)), kAttackTaskMs,
                        true);
}

// Unlike MakePedAttack this sets no rule on ped type or weapons; being available with an empty
// slot 3 is enough.
bool MakePedFleeFrom(host::HostAddress ped, host::HostAddress threat) {
    const std::optional<FreeMainSlot> slot = FindFreeMainSlot(ped);
    if (!slot || IsPedUnavailable(ped)) return false;
    return PlaceTracked(*slot, host::HostNewFleeTask(threat, static_cast<int32_t>(kFleeTaskMs), kFleeDistance),
                        kFleeTaskMs, false);
}

namespace {
// Builds a task only for an available ped with a task manager and an empty
// slot 3, so no task is made that could not be handed over.
template <typename Build>
host::HostAddress GiveUntrackedTask(host::HostAddress ped, Build build) {
    if (ped == 0 || IsPedUnavailable(ped)) return 0;
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    if (manager == 0 || host::HostPrimaryTask(manager, kPlugInPrimarySlot) != 0) return 0;
    const host::HostAddress task = build();
    if (task != 0) host::HostSetPedTask(manager, task, kPlugInPrimarySlot);
    return task;
}
}  // namespace

// The task is not entered in trackedPedTasks, so no sweep ends it. The caller needs the returned
// address to stop it through StopPedTaskIfCurrent; 0 means no task was given.
host::HostAddress GivePedGoToPointTask(host::HostAddress ped, const host::HostVec3& point) {
    return GiveUntrackedTask(ped, [&point] { return host::HostNewGoToPointTask(point); });
}

// The duration goes to the task alone; as with the go-to-point task, no expiry is recorded here.
host::HostAddress GivePedWaitTask(host::HostAddress ped, int32_t durationMs) {
    return GiveUntrackedTask(ped, [durationMs] { return host::HostNewAttendTask(durationMs); });
}

void GivePedSecondaryTask(const host::HostPool& pool, int32_t poolIndex, int32_t generation, int32_t modelId,
                          int32_t gestureKind) {
    const PedRef ref{poolIndex, generation, modelId};
    const host::HostAddress ped = PedRefAddress(pool, ref);
    if (ped == 0 || IsEatTaskListFull()) return;
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    if (manager == 0 || host::HostPedModelInstance(ped) == 0) return;
    // Anything already in the slot wins. This and the other refusals come before the gesture is
    // built, so none is left without an owner.
    if (host::HostSecondaryTask(manager, kPlugInSecondarySlot) != 0) return;
    const host::HostAddress task = host::HostNewGestureTask(gestureKind);
    if (task == 0) return;
    host::HostSetSecondaryTask(manager, task, kPlugInSecondarySlot);
    eatTasks.push_back(EatTask{ref, task, host::OsTickCount() + kGestureTaskMs});
}

// Keeps an attend task on the ped and tells whether the caller may carry on. The task still in
// place, or a rebuilt one in an empty slot 3, clears the failure time. Otherwise the answer stays
// true until kAttendGraceMs has passed since the first failure.
bool EnsurePedAttendsPlayer(host::HostAddress ped, host::HostAddress& task, uint32_t& firstFailureTick,
                            uint32_t durationMs) {
    const host::HostAddress manager = host::HostPedTaskManager(ped);
    if (manager == 0) return false;
    const host::HostAddress current = host::HostPrimaryTask(manager, kPlugInPrimarySlot);
    const bool unavailable = IsPedUnavailable(ped);
    if (current == task && !unavailable) {
        firstFailureTick = 0;
        return true;
    }
    // Only an empty slot is refilled; a different task in slot 3 is left alone and counts as a
    // failure. The caller's task is updated, so the next call recognises the new one.
    if (current == 0 && !unavailable) {
        const host::HostAddress rebuilt = host::HostNewAttendTask(static_cast<int32_t>(durationMs));
        if (rebuilt != 0) {
            host::HostSetPedTask(manager, rebuilt, kPlugInPrimarySlot);
            task = rebuilt;
            firstFailureTick = 0;
            return true;
        }
    }
    const uint32_t now = host::OsTickCount();
    if (firstFailureTick == 0) firstFailureTick = now;
    // Unsigned subtraction stays right when the tick counter wraps: a first failure at 0xFFFFFF00
    // and now at 0x100 are 512 ms apart.
    return now - firstFailureTick < kAttendGraceMs;
}

void StopPedTaskIfCurrent(const host::HostPool& pool, int32_t poolIndex, int32_t generation, int32_t modelId,
                          host::HostAddress task) {
    if (task == 0) return;
    const host::HostAddress manager = TaskManagerOfRef(pool, poolIndex, generation, modelId);
    if (manager != 0 && host::HostPrimaryTask(manager, kPlugInPrimarySlot) == task) {
        host::HostSetPedTask(manager, 0, kPlugInPrimarySlot);
    }
}

void AbortPedTaskRef(PedTaskRef& taskRef) {
    StopPedTaskIfCurrent(host::HostPedPool(), taskRef.ped.poolIndex, taskRef.ped.generation, taskRef.ped.modelId,
                         taskRef.task);
    // Cleared whether or not the slot was, so aborting twice does nothing the second time.
    taskRef.task = 0;
}

// Keeps the surviving entries by moving them to the front. If the second of three has lost its
// slot, the first stays at 0, the third moves to 1 and the list shrinks to 2. With force no entry
// survives.
void StopExpiredPedTasks(const host::HostPool& pool, bool force) {
    const uint32_t now = host::OsTickCount();
    size_t kept = 0;
    for (size_t i = 0; i < trackedPedTasks.size(); ++i) {
        const TrackedPedTask entry = trackedPedTasks[i];
        const host::HostAddress manager = TaskManagerOfRef(pool, entry.poolIndex, entry.generation, entry.modelId);
        // The ped is gone or slot 3 holds something else, so the entry is dropped without touching
        // the slot.
        if (manager == 0 || host::HostPrimaryTask(manager, kPlugInPrimarySlot) != entry.task) continue;
        const host::HostAddress ped = PoolObjectAddress(pool, entry.poolIndex, host::kPedObjectSize);
        // A ped the game has reserved loses the task before its deadline. Its address can be
        // computed directly, as TaskManagerOfRef has just validated the reference.
        if (!force && IsDeadlineAhead(now, entry.expiryTick) && !IsHostReservedPed(ped)) {
            trackedPedTasks[kept++] = entry;
            continue;
        }
        host::HostSetPedTask(manager, 0, kPlugInPrimarySlot);
    }
    trackedPedTasks.resize(kept);
}

bool HasLiveTrackedTask(const host::HostPool& pool, int32_t poolIndex, int32_t generation, int32_t modelId) {
    const host::HostAddress manager = TaskManagerOfRef(pool, poolIndex, generation, modelId);
    if (manager == 0) return false;
    const host::HostAddress current = host::HostPrimaryTask(manager, kPlugInPrimarySlot);
    const uint32_t now = host::OsTickCount();
    for (const TrackedPedTask& entry : trackedPedTasks) {
        // Only attack entries count, so a ped with a running flee or timed task gets false. The
        // entry must also be unexpired and its task still in slot 3, as stale entries remain
        // listed until the next sweep.
        if (entry.poolIndex == poolIndex && entry.generation == generation && entry.modelId == modelId &&
            entry.attack != 0 && entry.expiryTick != 0 && IsDeadlineAhead(now, entry.expiryTick) &&
            entry.task == current) {
            return true;
        }
    }
    return false;
}

// Only the records are dropped and no slot is cleared, because the entries name peds and tasks of
// the process that has ended.
void ResetPedTasksForNewProcess() {
    trackedPedTasks.clear();
    eatTasks.clear();
}
