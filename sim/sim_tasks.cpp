// The simulated game's ped tasks: a task manager per ped slot with primary
// and secondary slots, a task allocator that can run dry, the constructors
// the plug-in calls, host-reserved peds, the game's own conversation and the
// ped-type relation table.
#include <cmath>

#include "runtime/host/game_services.h"
#include "sim/sim.h"

namespace sim {

namespace {

Game& G() { return GameState(); }

// The ped whose task manager is at `manager`, null when none (or the ped has
// no intelligence).
Ped* PedOfTaskManager(host::HostAddress manager) {
    // Undoes the address sum of HostPedTaskManager: base plus two strides gives ped 2. An address
    // that is not the exact start of a manager gives null. The check against the base comes first,
    // because the unsigned subtraction would wrap for a lower address.
    if (manager < kTaskManagersBase) return nullptr;
    const uint32_t offset = manager - kTaskManagersBase;
    if (offset % kTaskManagerStride != 0) return nullptr;
    const uint32_t index = offset / kTaskManagerStride;
    if (index >= G().peds.size()) return nullptr;
    Ped& ped = G().peds[index];
    return ped.hasIntelligence ? &ped : nullptr;
}

// Memory for one task object; 0 once the allocator has run dry.
host::HostAddress Allocate(TaskKind kind, int32_t type, uint32_t size) {
    // A negative taskAllocationsLeft means no limit, a positive one counts down, and 0 makes every
    // further allocation fail. The address comes from the task's index in the list, so ended tasks
    // are flagged disposed and not erased; erasing one would shift the addresses of those after
    // it.
    Game& game = G();
    if (game.taskAllocationsLeft == 0) return 0;
    if (game.taskAllocationsLeft > 0) --game.taskAllocationsLeft;
    Task task;
    task.kind = kind;
    task.type = type;
    task.size = size;
    game.tasks.push_back(task);
    return kTaskObjectsBase + static_cast<uint32_t>(game.tasks.size() - 1) * kTaskObjectStride;
}

// A task built by one of the game's constructors, with what it was given.
host::HostAddress NewTask(TaskKind kind, int32_t type, uint32_t size, int32_t argument, host::HostAddress target = 0,
                          host::HostVec3 point = {}, std::array<float, 4> extras = {}) {
    // back() is the new task only when the allocation succeeded. After a failure it would be an
    // older task, or nothing at all, hence the check before the fields are filled.
    const host::HostAddress address = Allocate(kind, type, size);
    if (address != 0) {
        Task& task = G().tasks.back();
        task.argument = argument;
        task.target = target;
        task.point = point;
        task.extras = extras;
    }
    return address;
}

// Puts a task into a slot; the task the slot held is the game's to drop.
void Place(host::HostAddress& slot, host::HostAddress task) {
    // Putting the same task in again does not dispose of it, and a task of 0 just empties the
    // slot. The placed flag stays set after a task leaves its slot.
    if (slot != 0 && slot != task) {
        if (Task* old = TaskAt(slot)) old->disposed = true;
    }
    slot = task;
    if (Task* t = TaskAt(task)) t->placed = true;
}

// A ped or slot out of range throws here, while the Host setters ignore one. When the allocator is
// dry the task is 0, so the slot ends up empty and its old task is disposed of.
host::HostAddress GiveTask(int32_t ped, int32_t slot, int32_t type, bool secondary) {
    Ped& p = G().peds.at(static_cast<size_t>(ped));
    const host::HostAddress task = Allocate(TaskKind::Game, type, 0);
    auto& slots = secondary ? p.secondaryTasks : p.primaryTasks;
    Place(slots.at(static_cast<size_t>(slot)), task);
    return task;
}

// Works by pointer distance, so the argument must be the element inside peds itself, not a copy of
// it.
int32_t IndexOfPed(const Ped& ped) { return static_cast<int32_t>(&ped - G().peds.data()); }

// Seats the ped of a get-in-as-driver task once the driver's seat is free;
// false while it still waits.
bool SeatDriver(Ped& ped, const Task& task) {
    // Seat -1 is the driver's, while Board passes seats from 0 up. With the car gone this returns
    // true without seating anyone, so RunPedTasks drops the task.
    const int32_t car = VehicleIndexAt(task.target);
    if (car < 0) return true;  // the car is gone: the task gives up
    if (G().vehicles[static_cast<size_t>(car)].driver >= 0) return false;
    PutPedInVehicle(IndexOfPed(ped), car, -1);
    return true;
}

}  // namespace

// Turns an address from Allocate back into its task; 0, an address between two tasks or one past
// the list gives null. A disposed task is still found, so its record can be read after it ended.
Task* TaskAt(host::HostAddress address) {
    if (address < kTaskObjectsBase) return nullptr;
    const uint32_t offset = address - kTaskObjectsBase;
    if (offset % kTaskObjectStride != 0) return nullptr;
    const uint32_t index = offset / kTaskObjectStride;
    return index < G().tasks.size() ? &G().tasks[index] : nullptr;
}

host::HostAddress GiveGameTask(int32_t ped, int32_t slot, int32_t type) { return GiveTask(ped, slot, type, false); }

// The target is filled in after the task is in its slot; with no memory left there is no task to
// fill and 0 is returned.
host::HostAddress GiveGameAttack(int32_t ped, int32_t slot, int32_t type, host::HostAddress target) {
    const host::HostAddress task = GiveTask(ped, slot, type, false);
    if (Task* t = TaskAt(task)) t->target = target;
    return task;
}

host::HostAddress GiveGameSecondaryTask(int32_t ped, int32_t slot, int32_t type) {
    return GiveTask(ped, slot, type, true);
}

namespace {
// The passenger sits down once the boarding time has run and its door's
// seat is free; true when it did.
bool Board(Ped& ped, const Task& task) {
    // The task's argument is a door, and kPassengerSeatDoors gives the seat behind it. A taken
    // seat returns false, so the ped tries again on the next step and does not pick another seat.
    const int32_t vehicle = VehicleIndexAt(task.vehicle);
    if (task.runMs < kBoardingMs || vehicle < 0 || ped.vehicle >= 0) return false;
    for (size_t seat = 0; seat < kPassengerSeatDoors.size(); ++seat) {
        if (kPassengerSeatDoors[seat] != task.argument) continue;
        if (G().vehicles[static_cast<size_t>(vehicle)].passengers[seat] >= 0) return false;
        PutPedInVehicle(IndexOfPed(ped), vehicle, static_cast<int32_t>(seat));
        return true;
    }
    return false;
}

// True once the ped stands outside; it waits while the car still moves.
bool Alight(Ped& ped, const Task& task) {
    // The ped must be in a vehicle, as its index is used unchecked; RunPedTasks tests that first.
    // Squared speed is compared to save the root: 0.0009 is 0.03 squared, so a car at 0.04
    // (0.0016) still makes the ped wait and one at 0.02 (0.0004) does not.
    const Vehicle& car = G().vehicles[static_cast<size_t>(ped.vehicle)];
    const host::HostVec3 v = car.moveSpeed;
    if (v.x * v.x + v.y * v.y + v.z * v.z >= 0.0009f || task.runMs < kAlightingMs) return false;
    TakePedOutOfVehicle(IndexOfPed(ped));
    return true;
}
}  // namespace

void RunPedTasks(uint32_t stepMs) {
    constexpr float kArrivedDistance = 0.5f;
    Game& game = G();
    for (Ped& ped : game.peds) {
        // Only primary slot 3 is run; tasks in other primary slots and in the secondary ones get
        // no time. The slot is a reference, so clearing it at the end changes the ped itself.
        host::HostAddress& slot = ped.primaryTasks[3];
        Task* task = ped.used && ped.hasIntelligence ? TaskAt(slot) : nullptr;
        if (task == nullptr) continue;
        task->runMs += stepMs;
        bool ended = false;
        if (task->kind == TaskKind::GoToPoint) {
            // The task stays in its slot and its time goes on, so the walk resumes once the ped is
            // out.
            if (ped.vehicle >= 0) continue;  // a seated ped does not walk
            float dx = task->point.x - ped.position.x;
            float dy = task->point.y - ped.position.y;
            float dz = task->point.z - ped.position.z;
            float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            // walkSpeed is a distance per second: at 2.0, a step of 16 ms covers 0.032.
            float step = game.walkSpeed * static_cast<float>(stepMs) / 1000.0f;
            // Counting the coming step into the limit keeps the ped from walking past its point.
            // With a step of 0.032 it arrives from 0.532 away and is set exactly on the point. The
            // other branch then never divides by a zero distance.
            if (distance <= step + kArrivedDistance) {
                ped.position = task->point;
                ended = true;
            } else {
                ped.position.x += dx / distance * step;
                ped.position.y += dy / distance * step;
                ped.position.z += dz / distance * step;
                // Heading 0 looks along positive y, and walking along positive x gives minus a
                // quarter turn.
                ped.heading = std::atan2(-dx, dy);
            }
        } else if (task->kind == TaskKind::EnterAsDriver) {
            // The seat is tried only after kEnterCarMs, then on every step until the driver's seat
            // is free.
            ended = task->runMs >= kEnterCarMs && SeatDriver(ped, *task);
        } else if (task->kind == TaskKind::EnterPassenger) {
            ended = Board(ped, *task);
        } else if (task->kind == TaskKind::LeaveVehicle) {
            // A ped already outside ends the task at once, and this test also keeps Alight from
            // using a negative vehicle index.
            ended = ped.vehicle < 0 || Alight(ped, *task);
        } else if (task->kind == TaskKind::Timed || task->kind == TaskKind::Attend || task->kind == TaskKind::Flee ||
                   task->kind == TaskKind::Attack) {
            // For these kinds the argument is a duration in milliseconds. Zero or less never runs
            // out, and testing the sign first keeps a negative value from becoming a huge unsigned
            // one. Kinds not named in this chain, such as gestures, stay until something replaces
            // or flushes them.
            ended = task->argument > 0 && task->runMs >= static_cast<uint32_t>(task->argument);
        }
        if (ended) {
            task->disposed = true;
            slot = 0;
        }
    }
}

// Move speed counts per physics step, not per second, so the elapsed time is turned into a
// fraction or multiple of such steps. Half of kPhysicsStepMs moves a car by half its speed vector.
void MoveVehicles(uint32_t stepMs) {
    Game& game = G();
    const float steps = static_cast<float>(stepMs) / kPhysicsStepMs;
    for (Vehicle& vehicle : game.vehicles) {
        const host::HostVec3 v = vehicle.moveSpeed;
        if (!vehicle.used || (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f)) continue;
        vehicle.position.x += v.x * steps;
        vehicle.position.y += v.y * steps;
        vehicle.position.z += v.z * steps;
        // Occupants take the car's exact position, so distance checks on a seated ped follow the
        // ride. A negative slot is an empty seat.
        auto carry = [&](int32_t slot) {
            if (slot >= 0) game.peds[static_cast<size_t>(slot)].position = vehicle.position;
        };
        carry(vehicle.driver);
        for (int32_t passenger : vehicle.passengers) carry(passenger);
    }
}

// Counts the tasks that were made but never put into a slot. One that was placed and later
// disposed of does not count.
size_t UnplacedTaskCount() {
    size_t count = 0;
    for (const Task& task : G().tasks) count += task.placed ? 0 : 1;
    return count;
}

}  // namespace sim

namespace host {

// 0 stands for both an unknown ped and one without intelligence, and the slot functions below turn
// that 0 into "no task".
HostAddress HostPedTaskManager(HostAddress ped) {
    const int32_t index = sim::PedIndexAt(ped);
    if (index < 0 || !sim::GameState().peds[static_cast<size_t>(index)].hasIntelligence) return 0;
    return sim::kTaskManagersBase + static_cast<uint32_t>(index) * sim::kTaskManagerStride;
}

// An empty slot, a slot out of range and an unknown manager all give 0.
HostAddress HostPrimaryTask(HostAddress taskManager, int32_t slot) {
    const sim::Ped* ped = sim::PedOfTaskManager(taskManager);
    if (!ped || slot < 0 || slot >= sim::kTaskSlots) return 0;
    return ped->primaryTasks[static_cast<size_t>(slot)];
}

HostAddress HostSecondaryTask(HostAddress taskManager, int32_t slot) {
    const sim::Ped* ped = sim::PedOfTaskManager(taskManager);
    if (!ped || slot < 0 || slot >= sim::kTaskSlots) return 0;
    return ped->secondaryTasks[static_cast<size_t>(slot)];
}

int32_t HostTaskType(HostAddress task) {
    const sim::Task* t = sim::TaskAt(task);
    return t ? t->type : -1;
}

HostAddress HostTaskTarget(HostAddress task) {
    const sim::Task* t = sim::TaskAt(task);
    return t ? t->target : 0;
}

// A task of 0 empties the slot. With a bad manager or slot nothing happens, and a new task then
// stays among those UnplacedTaskCount reports.
void HostSetPedTask(HostAddress taskManager, HostAddress task, int32_t slot) {
    sim::Ped* ped = sim::PedOfTaskManager(taskManager);
    if (ped && slot >= 0 && slot < sim::kTaskSlots) sim::Place(ped->primaryTasks[static_cast<size_t>(slot)], task);
}

void HostSetSecondaryTask(HostAddress taskManager, HostAddress task, int32_t slot) {
    sim::Ped* ped = sim::PedOfTaskManager(taskManager);
    if (ped && slot >= 0 && slot < sim::kTaskSlots) sim::Place(ped->secondaryTasks[static_cast<size_t>(slot)], task);
}

// The kind of gesture goes into the argument, which RunPedTasks does not treat as a time for this
// kind. The animation fields are set only when the allocation succeeded.
HostAddress HostNewGestureTask(int32_t gestureKind) {
    const HostAddress address = sim::NewTask(sim::TaskKind::Gesture, sim::kGestureTaskType, 32, gestureKind);
    if (sim::Task* task = sim::TaskAt(address)) {
        task->animation = true;
        task->animationFlags = sim::kGestureAnimationFlags;
    }
    return address;
}

// Clears bit 0x02 and sets 0x18, leaving the other bits alone: 0x07 becomes 0x1D. A second call
// changes nothing, and tasks without an animation are left as they are.
void HostReleaseTaskAnimation(HostAddress task) {
    sim::Task* t = sim::TaskAt(task);
    if (t != nullptr && t->animation) t->animationFlags = static_cast<uint16_t>((t->animationFlags & ~0x02) | 0x18);
}

HostAddress HostNewTimedTask(int32_t durationMs) {
    return sim::NewTask(sim::TaskKind::Timed, sim::kTimedTaskType, 52, durationMs);
}

// Differs from the armed attack only in the extras, which are kept for a reader of the task;
// RunPedTasks ends both by their duration alone.
HostAddress HostNewAttackTask(HostAddress target, int32_t durationMs) {
    return sim::NewTask(sim::TaskKind::Attack, sim::kAttackTaskType, 56, durationMs, target, {}, {0, 0, 100, 0});
}

HostAddress HostNewArmedAttackTask(HostAddress target, int32_t durationMs) {
    return sim::NewTask(sim::TaskKind::Attack, sim::kAttackTaskType, 56, durationMs, target, {}, {0, 350, 80, 0});
}

// The distance is only recorded, in the second extra. RunPedTasks does not move a fleeing ped, so
// the duration is what ends the task.
HostAddress HostNewFleeTask(HostAddress threat, int32_t durationMs, float distance) {
    return sim::NewTask(sim::TaskKind::Flee, sim::kFleeTaskType, 64, durationMs, threat, {}, {1, distance, 1000, 1.0f});
}

// A flee task with a fixed 3500 ms and a distance of 12, so HostTaskType cannot tell it from
// HostNewFleeTask's.
HostAddress HostNewDodgeTask(HostAddress threat) {
    return sim::NewTask(sim::TaskKind::Flee, sim::kFleeTaskType, 64, 3500, threat, {}, {1, 12.0f, 500, 1.0f});
}

// The simulated tasks keep one target, whatever the task's class.
HostAddress HostAttackTaskTarget(HostAddress task) { return HostTaskTarget(task); }

// Goes through Place so that each task held is marked disposed, not just dropped from its slot.
void HostFlushPedTasks(HostAddress ped) {
    sim::Ped* p = sim::PedAt(ped);
    if (!p || !p->hasIntelligence) return;
    for (HostAddress& slot : p->primaryTasks) sim::Place(slot, 0);
    for (HostAddress& slot : p->secondaryTasks) sim::Place(slot, 0);
}

HostAddress HostNewGoToPointTask(const HostVec3& point) {
    return sim::NewTask(sim::TaskKind::GoToPoint, sim::kGoToPointTaskType, 96, 0, 0, point);
}

HostAddress HostNewAttendTask(int32_t durationMs) {
    return sim::NewTask(sim::TaskKind::Attend, sim::kAttendTaskType, 32, durationMs);
}

// Address 0 is turned away before the allocation, so a refused call uses up none of
// taskAllocationsLeft.
HostAddress HostNewEnterAsDriverTask(HostAddress vehicle) {
    if (vehicle == 0) return 0;
    return sim::NewTask(sim::TaskKind::EnterAsDriver, sim::kEnterAsDriverTaskType, 80, 0, vehicle);
}

// The car goes into the task's vehicle field, where Board looks for it, and not into its target;
// HostTaskTarget therefore gives 0 for this task.
HostAddress HostNewEnterPassengerTask(HostAddress vehicle, int32_t door) {
    if (vehicle == 0) return 0;
    const HostAddress task = sim::NewTask(sim::TaskKind::EnterPassenger, sim::kEnterPassengerTaskType, 80, door);
    if (sim::Task* t = sim::TaskAt(task)) t->vehicle = vehicle;
    return task;
}

bool HostEatAnimationReady() { return sim::GameState().foodAnimationLoaded; }

// The duration is recorded, but RunPedTasks does not end this kind when it has passed.
HostAddress HostNewEatAnimationTask(int32_t durationMs) {
    const HostAddress task = sim::NewTask(sim::TaskKind::EatAnimation, sim::kEatAnimationTaskType, 100, durationMs);
    if (sim::Task* t = sim::TaskAt(task)) {
        t->animation = true;
        t->animationFlags = sim::kGestureAnimationFlags;
    }
    return task;
}

// The vehicle is only recorded as the target; Alight works with the car the ped is sitting in.
HostAddress HostNewLeaveVehicleTask(HostAddress vehicle) {
    return sim::NewTask(sim::TaskKind::LeaveVehicle, sim::kLeaveVehicleTaskType, 52, 0, vehicle);
}

bool HostIsPedReservedByGame(HostAddress ped) {
    const sim::Ped* p = sim::PedAt(ped);
    return p && p->hostReserved;
}

bool HostNativeConversationActive() { return sim::GameState().conversationActive; }

HostAddress HostNativeConversationPartner() {
    const int32_t partner = sim::GameState().conversationPartner;
    return partner >= 0 ? sim::PedAddress(partner) : 0;
}

void HostSetNativeConversationStamp(uint32_t gameMs) { sim::GameState().conversationStamp = gameMs; }

void HostEndNativeConversation() {
    sim::Game& game = sim::GameState();
    game.conversationActive = false;
    game.conversationPartner = -1;
    ++game.conversationsEnded;
}

int32_t HostPlayerWantedLevel() { return sim::GameState().wantedLevel; }

void HostSetPlayerWantedLevel(int32_t level) { sim::GameState().wantedLevel = level; }

void HostPedLookAt(HostAddress ped, HostAddress target, int32_t durationMs) {
    if (sim::Ped* p = sim::PedAt(ped)) {
        p->lookTarget = target;
        p->lookMs = durationMs;
    }
}

HostVec3 HostVehicleMoveSpeed(HostAddress vehicle) {
    const sim::Vehicle* v = sim::VehicleAt(vehicle);
    return v ? v->moveSpeed : HostVec3{};
}

HostAddress HostPedTypeRelationTable() {
    return sim::GameState().relationTablePresent ? sim::kRelationTableAddress : 0;
}

// A foreign table address or a type outside the rows gives default masks. The sign is tested
// before the cast, which would turn a negative type into a huge index.
HostPedTypeMasks HostPedTypeRelationMasks(HostAddress table, int32_t pedType) {
    const auto& rows = sim::GameState().pedTypeRelations;
    if (table != sim::kRelationTableAddress || pedType < 0 || static_cast<size_t>(pedType) >= rows.size()) {
        return HostPedTypeMasks{};
    }
    return rows[static_cast<size_t>(pedType)];
}

}  // namespace host
