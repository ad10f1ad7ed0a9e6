// The game half of the host seam for ped tasks (i686 only): task slots of the
// task manager, the task allocator and the task constructors the plug-in
// calls, each with the arguments the game's own callers pass.
#include <cstdint>

#include "runtime/host/game.h"
#include "runtime/host/game/game_addresses.h"
#include "runtime/host/game/game_memory.h"
#include "runtime/host/game_services.h"

namespace ga = game_addresses;
using game_memory::Function;
using game_memory::Read;
using game_memory::Write;

namespace {

using AllocTaskFn = uint32_t(__cdecl*)(uint32_t size);
using TaskTypeFn = int32_t(__thiscall*)(uint32_t task);
using FlushTasksFn = void(__thiscall*)(uint32_t intelligence, int32_t, int32_t);
using SetPedTaskFn = void(__thiscall*)(uint32_t taskManager, uint32_t task, int32_t slot, int32_t zero);
using SetSecondaryTaskFn = void(__thiscall*)(uint32_t taskManager, uint32_t task, int32_t slot);
// Constructors return the object they built (EAX = this).
using GestureCtorFn = uint32_t(__thiscall*)(uint32_t self, int32_t, int32_t gestureKind, float, int32_t);
using TimedCtorFn = uint32_t(__thiscall*)(uint32_t self, int32_t durationMs);
using AttackCtorFn = uint32_t(__thiscall*)(uint32_t self, uint32_t target, int32_t durationMs, int32_t, int32_t,
                                           int32_t, int32_t);
using FleeCtorFn = uint32_t(__thiscall*)(uint32_t self, uint32_t threat, int32_t, float, int32_t durationMs, int32_t,
                                         float);
using GoToPointCtorFn = uint32_t(__thiscall*)(uint32_t self, int32_t mode, const ga::GameVector* point, float, float,
                                              float, int32_t, int32_t, int32_t);
using AttendCtorFn = uint32_t(__thiscall*)(uint32_t self, int32_t durationMs, int32_t, int32_t, float);
using EnterPassengerCtorFn = uint32_t(__thiscall*)(uint32_t self, uint32_t vehicle, int32_t door, int32_t);
using AnimationCtorFn = uint32_t(__thiscall*)(uint32_t self, const char* animation, const char* block, int32_t, float,
                                              int32_t durationMs, int32_t, int32_t, int32_t, int32_t);
using AnimationBlockFn = uint32_t(__cdecl*)(const char* name);
using BlockAnimationFn = uint32_t(__cdecl*)(const char* name, uint32_t block);

// HostEatAnimationReady and HostNewEatAnimationTask share these names, so the animation tested is
// the one the task plays. As literals they last for the whole run, whoever keeps the pointer.
constexpr const char* kFoodBlock = "FOOD";
constexpr const char* kEatAnimation = "EAT_Burger";
using LeaveVehicleCtorFn = uint32_t(__thiscall*)(uint32_t self, uint32_t vehicle, int32_t, int32_t, int32_t, int32_t);

// Gives raw memory from the game's own allocator, or zero. The size must be that of the class
// whose constructor runs on it next. Each HostNew function follows that pattern: allocate, return
// 0 if there is no memory, construct in place, and return the object's address.
uint32_t AllocTask(uint32_t size) { return Function<AllocTaskFn>(ga::kAllocTaskFunction)(size); }

}  // namespace

namespace host {

// The task manager sits inside the intelligence object, so its address is a sum and not another
// pointer read. That is why a zero intelligence is tested first: adding the offset to zero would
// give an address that looks valid to callers.
HostAddress HostPedTaskManager(HostAddress ped) {
    if (ped == 0) return 0;
    const uint32_t intelligence = Read<uint32_t>(ped + ga::kPedIntelligenceOffset);
    return intelligence == 0 ? 0 : intelligence + ga::kTaskManagerInIntelligence;
}

// Slots are 4-byte pointers, so slot 3 is 12 bytes past the start of the array. Zero comes back
// for a bad argument as well as for a slot that holds zero.
HostAddress HostPrimaryTask(HostAddress taskManager, int32_t slot) {
    if (taskManager == 0 || slot < 0 || slot >= ga::kPrimaryTaskSlotCount) return 0;
    return Read<uint32_t>(taskManager + ga::kPrimaryTaskSlotsOffset + static_cast<uint32_t>(slot) * 4);
}

HostAddress HostSecondaryTask(HostAddress taskManager, int32_t slot) {
    if (taskManager == 0 || slot < 0 || slot >= ga::kSecondaryTaskSlotCount) return 0;
    return Read<uint32_t>(taskManager + ga::kSecondaryTaskSlotsOffset + static_cast<uint32_t>(slot) * 4);
}

// Asks the task through its own virtual table, so the answer comes from its actual class. No task
// gives -1, which keeps that case apart from type 0.
int32_t HostTaskType(HostAddress task) {
    if (task == 0) return -1;
    const uint32_t table = Read<uint32_t>(task);
    return Function<TaskTypeFn>(Read<uint32_t>(table + ga::kTaskTypeVirtualOffset))(task);
}

// The class of the task is not checked here. The value is a target only for classes that keep one
// at this offset, so find out the type before relying on it.
HostAddress HostTaskTarget(HostAddress task) { return task == 0 ? 0 : Read<uint32_t>(task + ga::kTaskTargetOffset); }

// Same rule as HostTaskTarget, but attack tasks hold their target at a different offset, so the
// two functions cannot stand in for each other.
HostAddress HostAttackTaskTarget(HostAddress task) {
    return task == 0 ? 0 : Read<uint32_t>(task + ga::kAttackTaskTargetOffset);
}

void HostFlushPedTasks(HostAddress ped) {
    if (ped == 0) return;
    // The flush function takes the intelligence object as this, not the task manager inside it, so
    // HostPedTaskManager's result would be the wrong address here.
    const uint32_t intelligence = Read<uint32_t>(ped + ga::kPedIntelligenceOffset);
    if (intelligence != 0) Function<FlushTasksFn>(ga::kFlushPedTasksFunction)(intelligence, 1, 0);
}

// Only the manager is tested. The task goes through as given, zero included, and slot must already
// be a valid primary index.
void HostSetPedTask(HostAddress taskManager, HostAddress task, int32_t slot) {
    if (taskManager != 0) Function<SetPedTaskFn>(ga::kSetPedTaskFunction)(taskManager, task, slot, 0);
}

// Takes the same manager as HostSetPedTask but a secondary slot index; the two slot arrays are
// numbered separately, so an index for one means nothing in the other.
void HostSetSecondaryTask(HostAddress taskManager, HostAddress task, int32_t slot) {
    if (taskManager != 0) Function<SetSecondaryTaskFn>(ga::kSetSecondaryTaskFunction)(taskManager, task, slot);
}

// Changes the flags of the animation the task holds and leaves the task itself alone. A task
// without an animation is left as it is.
void HostReleaseTaskAnimation(HostAddress task) {
    if (task == 0) return;
    const uint32_t association = Read<uint32_t>(task + ga::kTaskAnimationOffset);
    if (association == 0) return;
    const uint16_t flags = Read<uint16_t>(association + ga::kAnimationFlagsOffset);
    // Bits are cleared before others are set, so a bit in both masks ends up set and bits in
    // neither keep their value. With made-up masks, flags 0x0F, cleared 0x03 and set 0x10 give
    // 0x1C.
    Write<uint16_t>(association + ga::kAnimationFlagsOffset,
                    static_cast<uint16_t>((flags & ~ga::kAnimationFlagsCleared) | ga::kAnimationFlagsSet));
}

// The new task belongs to no ped yet. It takes effect once the caller hands it to HostSetPedTask
// or HostSetSecondaryTask, and this holds for the other HostNew functions too.
HostAddress HostNewGestureTask(int32_t gestureKind) {
    const uint32_t memory = AllocTask(ga::kGestureTaskSize);
    if (memory == 0) return 0;
    return Function<GestureCtorFn>(ga::kGestureTaskConstructor)(memory, 0, gestureKind, 4.0f, 0);
}

HostAddress HostNewTimedTask(int32_t durationMs) {
    const uint32_t memory = AllocTask(ga::kTimedTaskSize);
    if (memory == 0) return 0;
    return Function<TimedCtorFn>(ga::kTimedTaskConstructor)(memory, durationMs);
}

HostAddress HostNewAttackTask(HostAddress target, int32_t durationMs) {
    const uint32_t memory = AllocTask(ga::kAttackTaskSize);
    if (memory == 0) return 0;
    return Function<AttackCtorFn>(ga::kAttackTaskConstructor)(memory, target, durationMs, 0, 0, 100, 0);
}

HostAddress HostNewFleeTask(HostAddress threat, int32_t durationMs, float distance) {
    const uint32_t memory = AllocTask(ga::kFleeTaskSize);
    if (memory == 0) return 0;
    // The constructor wants distance before duration, the reverse of this function's parameters.
    return Function<FleeCtorFn>(ga::kFleeTaskConstructor)(memory, threat, 1, distance, durationMs, 1000, 1.0f);
}

// Builds the same class as HostNewAttackTask, with the same size and constructor. Only two
// arguments differ: 350 and 80 here against 0 and 100 there.
HostAddress HostNewArmedAttackTask(HostAddress target, int32_t durationMs) {
    const uint32_t memory = AllocTask(ga::kAttackTaskSize);
    if (memory == 0) return 0;
    return Function<AttackCtorFn>(ga::kAttackTaskConstructor)(memory, target, durationMs, 0, 350, 80, 0);
}

// A flee task with fixed values: distance 12, duration 3500 ms, and 500 where HostNewFleeTask
// passes 1000.
HostAddress HostNewDodgeTask(HostAddress threat) {
    const uint32_t memory = AllocTask(ga::kFleeTaskSize);
    if (memory == 0) return 0;
    return Function<FleeCtorFn>(ga::kFleeTaskConstructor)(memory, threat, 1, 12.0f, 3500, 500, 1.0f);
}

HostAddress HostNewGoToPointTask(const HostVec3& point) {
    const uint32_t memory = AllocTask(ga::kGoToPointTaskSize);
    if (memory == 0) return 0;
    // The constructor copies the point; it need not outlive the call.
    const ga::GameVector target = game_memory::ToGame(point);
    return Function<GoToPointCtorFn>(ga::kGoToPointTaskConstructor)(memory, 4, &target, 2.0f, 3.0f, 2.0f, 0, -1, 1);
}

HostAddress HostNewAttendTask(int32_t durationMs) {
    const uint32_t memory = AllocTask(ga::kAttendTaskSize);
    if (memory == 0) return 0;
    return Function<AttendCtorFn>(ga::kAttendTaskConstructor)(memory, durationMs, 0, 0, 4.0f);
}

HostAddress HostNewEnterAsDriverTask(HostAddress vehicle) {
    using CtorFn = uint32_t(__thiscall*)(uint32_t self, uint32_t vehicle);
    // Tested before the allocation, so a zero vehicle does not leave behind a block that no task
    // uses.
    if (vehicle == 0) return 0;
    const uint32_t memory = AllocTask(ga::kEnterAsDriverTaskSize);
    if (memory == 0) return 0;
    return Function<CtorFn>(ga::kEnterAsDriverTaskConstructor)(memory, vehicle);
}

HostAddress HostNewEnterPassengerTask(HostAddress vehicle, int32_t door) {
    if (vehicle == 0) return 0;
    const uint32_t memory = AllocTask(ga::kEnterPassengerTaskSize);
    if (memory == 0) return 0;
    return Function<EnterPassengerCtorFn>(ga::kEnterPassengerTaskConstructor)(memory, vehicle, door, 0);
}

// Three steps, each relying on the one before: find the block by name, see that its loaded byte is
// set, then look for the animation in it. A block that is known but not loaded gives false before
// the animation lookup runs.
bool HostEatAnimationReady() {
    const uint32_t block = Function<AnimationBlockFn>(ga::kAnimationBlockFunction)(kFoodBlock);
    if (block == 0 || Read<uint8_t>(block + ga::kAnimationBlockLoadedOffset) == 0) return false;
    return Function<BlockAnimationFn>(ga::kBlockAnimationFunction)(kEatAnimation, block) != 0;
}

// Readiness is not tested here, so ask HostEatAnimationReady first. The constructor takes the
// animation name before the block name; both are plain strings, so the compiler would not notice a
// swap.
HostAddress HostNewEatAnimationTask(int32_t durationMs) {
    const uint32_t memory = AllocTask(ga::kAnimationTaskSize);
    if (memory == 0) return 0;
    return Function<AnimationCtorFn>(ga::kAnimationTaskConstructor)(memory, kEatAnimation, kFoodBlock, 0, 4.0f,
                                                                    durationMs, 0, 0, 0, 0);
}

// Unlike the two enter tasks, this passes the vehicle on as given, zero included.
HostAddress HostNewLeaveVehicleTask(HostAddress vehicle) {
    const uint32_t memory = AllocTask(ga::kLeaveVehicleTaskSize);
    if (memory == 0) return 0;
    return Function<LeaveVehicleCtorFn>(ga::kLeaveVehicleTaskConstructor)(memory, vehicle, 0, 0, 1, 0);
}

}  // namespace host
