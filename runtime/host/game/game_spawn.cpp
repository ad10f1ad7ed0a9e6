// The game half of model streaming, ped creation and the player's money.
#include "runtime/host/game_spawn.h"

#include "runtime/host/game/game_addresses.h"
#include "runtime/host/game/game_memory.h"

namespace ga = game_addresses;
using game_memory::Function;
using game_memory::Read;
using game_memory::Write;

namespace {

// Where the code at 0x408B25 keeps the model-info table's base as its operand.
constexpr uint32_t kModelInfoBaseOperand = 0x408B25;
// The entry for a model starts at base + model * 20 and its load state is the byte 16 into it, so
// model 2 is looked up at base + 56.
constexpr uint32_t kModelInfoStride = 20;
constexpr uint32_t kModelInfoLoadStateOffset = 16;
constexpr uint8_t kModelLoaded = 1;
// void (int model, int flags).
constexpr uint32_t kRequestModelFunction = 0x4087E0;
// void (int model).
constexpr uint32_t kReleaseModelFunction = 0x409C10;
// Ped* (int pedType, int model, GameVector* point, bool 1).
constexpr uint32_t kCreatePedFunction = 0x612710;
// void __thiscall (Entity*, float heading).
constexpr uint32_t kSetHeadingFunction = 0x43E0C0;
constexpr uint32_t kPedTargetHeadingOffset = 0x55C;
// void __thiscall (Entity*, GameVector point by value, bool).
constexpr uint32_t kPlaceEntityVirtualOffset = 0x38;
constexpr uint32_t kActingPlayerPed = 0xB7CD98;
constexpr uint32_t kPlayerMoney = 0xB7CE50;

}  // namespace

namespace host {

// The base is fetched again on each call, so a changed operand is followed at once. model must lie
// inside the table; only negative ids are turned away here.
bool HostModelLoaded(int32_t model) {
    // Without this, -1 would wrap in the unsigned arithmetic and read base - 4, just before the
    // table.
    if (model < 0) return false;
    const uint32_t base = Read<uint32_t>(kModelInfoBaseOperand);
    if (base == 0) return false;
    // Any state other than kModelLoaded, including one between requested and loaded, counts as not
    // loaded.
    return Read<uint8_t>(base + static_cast<uint32_t>(model) * kModelInfoStride + kModelInfoLoadStateOffset) ==
           kModelLoaded;
}

// Nothing comes back from the request; HostModelLoaded is the way to learn whether the model is
// there.
void HostRequestModel(int32_t model) {
    using RequestFn = void(__cdecl*)(int32_t model, int32_t flags);
    Function<RequestFn>(kRequestModelFunction)(model, 0);
}

void HostReleaseModel(int32_t model) {
    using ReleaseFn = void(__cdecl*)(int32_t model);
    Function<ReleaseFn>(kReleaseModelFunction)(model);
}

HostAddress HostCreatePed(int32_t pedType, int32_t model, const HostVec3& point) {
    using CreateFn = uint32_t(__cdecl*)(int32_t pedType, int32_t model, const ga::GameVector* point, int32_t always);
    // The game takes this point by address, unlike HostCreateVehicle's by-value one, so the copy
    // has to live until the call returns.
    const ga::GameVector at = game_memory::ToGame(point);
    return Function<CreateFn>(kCreatePedFunction)(pedType, model, &at, 1);
}

void HostSetPedHealth(HostAddress ped, float health) {
    if (ped != 0) Write<float>(ped + ga::kPedHealthOffset, health);
}

float HostPedMaxHealth(HostAddress ped) { return ped == 0 ? 0.0f : Read<float>(ped + ga::kPedMaxHealthOffset); }

// The setter runs first and both stored headings are written after it, so the two fields end equal
// whatever the call left in them.
void HostSetPedHeadingNow(HostAddress ped, float heading) {
    using SetHeadingFn = void(__thiscall*)(uint32_t entity, float heading);
    if (ped == 0) return;
    Function<SetHeadingFn>(kSetHeadingFunction)(ped, heading);
    Write<float>(ped + ga::kPedHeadingOffset, heading);
    Write<float>(ped + kPedTargetHeadingOffset, heading);
}

void HostPlaceEntity(HostAddress entity, const HostVec3& point) {
    using PlaceFn = void(__thiscall*)(uint32_t entity, ga::GameVector point, bool keep);
    if (entity == 0) return;
    // The entity's first dword is its virtual table. Taking the function from there, entry 14
    // (0x38 / 4), runs the version that belongs to the entity's own class.
    const uint32_t table = Read<uint32_t>(entity);
    Function<PlaceFn>(Read<uint32_t>(table + kPlaceEntityVirtualOffset))(entity, game_memory::ToGame(point), false);
}

HostAddress HostActingPlayerPed() { return Read<uint32_t>(kActingPlayerPed); }

int32_t HostPlayerMoney() { return Read<int32_t>(kPlayerMoney); }

// This replaces the whole amount. To pay out 50, read HostPlayerMoney, add 50 and write the sum.
void HostSetPlayerMoney(int32_t money) { Write<int32_t>(kPlayerMoney, money); }

}  // namespace host
