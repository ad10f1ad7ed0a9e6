// The game half of the host seam over the real game's memory (i686 only):
// pools, entities, peds, vehicles, entrances, the clock and the pad. Each
// function is one read, write or call at the address or offset named in
// game_addresses.h; there is deliberately no logic here beyond refusing a null
// object, so reading this file against the address list is its review.
#include <cstdint>
#include <cstring>

#include "runtime/host/game.h"
#include "runtime/host/game/game_addresses.h"
#include "runtime/host/game/game_memory.h"

namespace ga = game_addresses;
using game_memory::Function;
using game_memory::Read;
using game_memory::ReadVector;
using game_memory::Write;

// Game addresses and pointers are held in uint32_t throughout, and would lose their upper half in
// a 64-bit build.
static_assert(sizeof(void*) == 4, "the game is a 32-bit process");
// The host header repeats the game's object sizes; these three checks stop the build when one side
// changes without the other.
static_assert(host::kPedObjectSize == ga::kPedObjectSize);
static_assert(host::kVehicleObjectSize == ga::kVehicleObjectSize);
static_assert(host::kEntranceObjectSize == ga::kEntranceObjectSize);

namespace {

// Returns values as the full EAX; callers narrow to what the function defines.
using IndexToObjectFn = uint32_t(__cdecl*)(int32_t index);
using NoArgumentFn = uint32_t(__cdecl*)();
using PedPredicateFn = uint32_t(__cdecl*)(uint32_t ped);
using FindPlayerVehicleFn = uint32_t(__cdecl*)(int32_t, int32_t);

// Takes the address of the game's pool pointer, not of the pool: the first read yields the header,
// the later ones its fields. The result is a snapshot, so a caller that keeps it won't see the
// game change the header afterwards.
host::HostPool ReadPool(uint32_t headerPointerAddress) {
    host::HostPool pool;
    const uint32_t header = Read<uint32_t>(headerPointerAddress);
    // A zero pointer means there is no pool yet to read, so the default HostPool goes back without
    // present being set here.
    if (header == 0) return pool;
    pool.present = true;
    // PoolHeader serves as a layout description for offsetof; its fields are fetched one at a time
    // through Read.
    pool.objects = Read<uint32_t>(header + offsetof(ga::PoolHeader, objects));
    pool.flags = Read<uint32_t>(header + offsetof(ga::PoolHeader, flags));
    pool.size = Read<int32_t>(header + offsetof(ga::PoolHeader, size));
    return pool;
}

}  // namespace

namespace host {

// --- executable and code -----------------------------------------------------

void HostReadCode(uint32_t address, uint8_t* out, size_t size) {
    // No check is made on the address or size: the whole range must be readable and out must have
    // room for size bytes.
    std::memcpy(out, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), size);
}

void HostWriteCode(uint32_t address, const uint8_t* data, size_t size) {
    // A plain copy that leaves page protection as it is, so the caller must have made the range
    // writable beforehand; writing to a read-only page faults.
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), data, size);
}

// --- pools -------------------------------------------------------------------

HostPool HostPedPool() { return ReadPool(ga::kPedPoolPointer); }

HostPool HostVehiclePool() { return ReadPool(ga::kVehiclePoolPointer); }

HostPool HostEntryExitPool() { return ReadPool(ga::kEntrancePoolPointer); }

uint8_t HostPoolFlag(const HostPool& pool, int32_t index) {
    // A slot outside the pool reads as free rather than as foreign memory.
    if (!pool.present || pool.flags == 0 || index < 0 || index >= pool.size) {
        // Returning the free bit lets a caller use one test for empty slots and for bad indexes.
        // With a size of 110, indexes 0 to 109 are read from the game and 110 ends here.
        return ga::kPoolSlotFreeBit;
    }
    // There is one flag byte per slot, so index 5 is at flags + 5. The index is known to be
    // non-negative here, so the cast keeps its value.
    return Read<uint8_t>(pool.flags + static_cast<uint32_t>(index));
}

// --- entities ----------------------------------------------------------------

HostAddress HostEntityMatrix(HostAddress entity) {
    // Zero can mean a null entity or an entity whose matrix pointer is zero. HostMatrixPosition
    // and HostMatrixForward accept that zero and return a default vector, so test the matrix
    // before relying on their result.
    return entity == 0 ? 0 : Read<uint32_t>(entity + ga::kEntityMatrixOffset);
}

HostVec3 HostEntitySimplePosition(HostAddress entity) {
    return entity == 0 ? HostVec3{} : ReadVector(entity + ga::kEntitySimplePositionOffset);
}

HostVec3 HostMatrixPosition(HostAddress matrix) {
    return matrix == 0 ? HostVec3{} : ReadVector(matrix + ga::kMatrixPositionOffset);
}

HostVec3 HostMatrixForward(HostAddress matrix) {
    if (matrix == 0) return HostVec3{};
    // The vertical part is replaced by zero, so the result isn't normalised: a forward of (0.6, 0,
    // 0.8) comes back as (0.6, 0, 0), with length 0.6.
    return HostVec3{Read<float>(matrix + ga::kMatrixForwardOffset), Read<float>(matrix + ga::kMatrixForwardOffset + 4),
                    0.0f};
}

// --- the player and peds -----------------------------------------------------

HostAddress HostGetPlayerPed() { return Function<IndexToObjectFn>(ga::kFindPlayerPedFunction)(0); }

int16_t HostPedModel(HostAddress ped) { return ped == 0 ? int16_t{0} : Read<int16_t>(ped + ga::kPedModelOffset); }

uint8_t HostPedArea(HostAddress ped) { return ped == 0 ? uint8_t{0} : Read<uint8_t>(ped + ga::kPedAreaOffset); }

// A null ped gives the same 0.0 as a ped whose stored health is zero; callers that must tell them
// apart have to test the address themselves.
float HostPedHealth(HostAddress ped) { return ped == 0 ? 0.0f : Read<float>(ped + ga::kPedHealthOffset); }

// Reads the pointer without consulting the bit that HostPedInVehicle tests, so a nonzero result
// doesn't by itself show that the bit is set.
HostAddress HostPedVehicle(HostAddress ped) { return ped == 0 ? 0 : Read<uint32_t>(ped + ga::kPedVehicleOffset); }

int32_t HostPedType(HostAddress ped) { return ped == 0 ? 0 : Read<int32_t>(ped + ga::kPedTypeOffset); }

HostAddress HostPedLastDamager(HostAddress ped) {
    return ped == 0 ? 0 : Read<uint32_t>(ped + ga::kPedLastDamagerOffset);
}

uint8_t HostPedCreator(HostAddress ped) { return ped == 0 ? uint8_t{0} : Read<uint8_t>(ped + ga::kPedCreatorOffset); }

bool HostPedInVehicle(HostAddress ped) {
    // Bit 0 alone decides: 0x03 gives true and 0x02 gives false. The null test comes first so that
    // address zero plus the offset is never read.
    return ped != 0 && (Read<uint8_t>(ped + ga::kPedInVehicleOffset) & 0x01u) != 0;
}

float HostPedHeading(HostAddress ped) { return ped == 0 ? 0.0f : Read<float>(ped + ga::kPedHeadingOffset); }

void HostSetPedCreator(HostAddress ped, uint8_t state) {
    using SetCreatorFn = void(__thiscall*)(uint32_t ped, int32_t state);
    // Under __thiscall the ped travels as the this pointer, and the byte is widened to the 32-bit
    // argument the function type declares. The change goes through the game's function, not a
    // direct write to the field HostPedCreator reads.
    if (ped != 0) Function<SetCreatorFn>(ga::kSetPedCreatorFunction)(ped, state);
}

bool HostIsFemaleModel(int32_t model) {
    using IsFemaleFn = uint32_t(__cdecl*)(int32_t model);
    // The answer is in the low byte of EAX and the upper bytes may be leftovers, so testing the
    // full register could turn a no into a yes: 0x12345600 must count as false.
    return game_memory::LowByte(Function<IsFemaleFn>(ga::kIsFemaleModelFunction)(model)) != 0;
}

uint8_t HostPedFightFlagByte(HostAddress ped) {
    return ped == 0 ? uint8_t{0} : Read<uint8_t>(ped + ga::kPedFightFlagOffset);
}

// Replaces the whole byte. To change one flag, start from HostPedFightFlagByte and alter just that
// bit, or the other bits are lost.
void HostSetPedFightFlagByte(HostAddress ped, uint8_t value) {
    if (ped != 0) Write<uint8_t>(ped + ga::kPedFightFlagOffset, value);
}

uint32_t HostPedFightDword(HostAddress ped, int index) {
    // The index selects an entry in a table of offsets, so it is checked before the lookup; a bad
    // one would read past the table and then from an arbitrary place in the ped.
    if (ped == 0 || index < 0 || index >= kPedFightDwordCount) return 0;
    return Read<uint32_t>(ped + ga::kPedFightDwordOffsets[index]);
}

void HostSetPedFightDword(HostAddress ped, int index, uint32_t value) {
    // Bad indexes are dropped silently, mirroring the zero that the reader returns for them.
    if (ped != 0 && index >= 0 && index < kPedFightDwordCount)
        Write<uint32_t>(ped + ga::kPedFightDwordOffsets[index], value);
}

uint8_t HostPedCombatByte(HostAddress ped, int which) {
    // A zero may be a stored value or a refused request, as the two look the same to the caller.
    if (ped == 0 || which < 0 || which >= kPedCombatByteCount) return 0;
    return Read<uint8_t>(ped + ga::kPedCombatByteOffsets[which]);
}

void HostSetPedCombatByte(HostAddress ped, int which, uint8_t value) {
    // The bounds match those in HostPedCombatByte, so an index that can be read can also be
    // written back.
    if (ped != 0 && which >= 0 && which < kPedCombatByteCount)
        Write<uint8_t>(ped + ga::kPedCombatByteOffsets[which], value);
}

HostAddress HostPedModelInstance(HostAddress ped) {
    return ped == 0 ? 0 : Read<uint32_t>(ped + ga::kPedModelInstanceOffset);
}

int32_t HostPedWeaponType(HostAddress ped, int32_t slot) {
    if (ped == 0 || slot < 0 || slot >= ga::kPedWeaponSlotCount) return 0;
    // Slots lie one after another, and the type is the 32-bit value at the start of a slot: slot 3
    // is read at three slot sizes past the base.
    return Read<int32_t>(ped + ga::kPedWeaponSlotsOffset + static_cast<uint32_t>(slot) * ga::kPedWeaponSlotSize);
}

uint8_t HostPedCurrentWeaponSlot(HostAddress ped) {
    // The value is passed on unchecked; HostPedWeaponType does its own range test, so it can be
    // given this result directly.
    return ped == 0 ? uint8_t{0} : Read<uint8_t>(ped + ga::kPedCurrentWeaponSlotOffset);
}

bool HostIsPedReservedByGame(HostAddress ped) {
    if (ped == 0) return false;
    // Converting the low byte to bool makes any nonzero value true, without the upper bytes of EAX
    // taking part.
    return game_memory::LowByte(Function<PedPredicateFn>(ga::kPedReservedByGameFunction)(ped));
}

bool HostNativeConversationActive() { return Read<uint32_t>(ga::kNativeConversationActive) != 0; }

HostAddress HostNativeConversationPartner() { return Read<uint32_t>(ga::kNativeConversationPartner); }

void HostSetNativeConversationStamp(uint32_t gameMs) { Write<uint32_t>(ga::kNativeConversationStamp, gameMs); }

void HostEndNativeConversation() {
    using EndFn = void(__cdecl*)();
    using ResetSpeechFn = void(__cdecl*)(int32_t, int32_t, int32_t, int32_t);
    // Both calls are made whether or not a conversation is running; a caller to whom that matters
    // should ask HostNativeConversationActive first.
    Function<EndFn>(ga::kEndNativeConversationFunction)();
    Function<ResetSpeechFn>(ga::kResetNativeSpeechFunction)(0, 1, 0, 0);
}

int32_t HostPlayerWantedLevel() {
    const uint32_t wanted = Function<IndexToObjectFn>(ga::kFindPlayerWantedFunction)(0);
    // The player's wanted object is looked up on each call, and a missing one reads as level 0.
    return wanted == 0 ? 0 : Read<int32_t>(wanted + ga::kWantedLevelOffset);
}

void HostSetPlayerWantedLevel(int32_t level) {
    using SetWantedLevelFn = void(__thiscall*)(uint32_t wanted, int32_t level);
    const uint32_t wanted = Function<IndexToObjectFn>(ga::kFindPlayerWantedFunction)(0);
    // Sets the level through the game's function instead of writing the field that
    // HostPlayerWantedLevel reads. Without a wanted object the request is dropped, and the caller
    // isn't told.
    if (wanted != 0) Function<SetWantedLevelFn>(ga::kSetWantedLevelFunction)(wanted, level);
}

void HostPedLookAt(HostAddress ped, HostAddress target, int32_t durationMs) {
    using LookAtFn = void(__thiscall*)(uint32_t ped, uint32_t target, bool, bool);
    using LookTimerFn = void(__thiscall*)(uint32_t ped, int32_t ms);
    // The ped is the this pointer of both calls, so it must be nonzero. The look is started first
    // and its duration is then set by a separate call.
    Function<LookAtFn>(ga::kPedLookAtFunction)(ped, target, true, false);
    Function<LookTimerFn>(ga::kPedLookTimerFunction)(ped, durationMs);
}

HostVec3 HostVehicleMoveSpeed(HostAddress vehicle) {
    return vehicle == 0 ? HostVec3{} : ReadVector(vehicle + ga::kVehicleMoveSpeedOffset);
}

// Returns the table's address so that a caller can fetch it once and pass it to
// HostPedTypeRelationMasks for several ped types.
HostAddress HostPedTypeRelationTable() { return Read<uint32_t>(ga::kPedTypeRelationTablePointer); }

HostPedTypeMasks HostPedTypeRelationMasks(HostAddress table, int32_t pedType) {
    if (table == 0) return HostPedTypeMasks{};
    // Rows are indexed by ped type, so type 2 starts two row sizes into the table. The type isn't
    // range-checked, so the caller must pass one that has a row.
    const uint32_t row = table + static_cast<uint32_t>(pedType) * ga::kPedTypeRelationRowSize;
    return HostPedTypeMasks{Read<uint32_t>(row + ga::kPedTypeRelationMaskA),
                            Read<uint32_t>(row + ga::kPedTypeRelationMaskB)};
}

// --- vehicles --------------------------------------------------------------------

int16_t HostVehicleModel(HostAddress vehicle) {
    return vehicle == 0 ? int16_t{0} : Read<int16_t>(vehicle + ga::kVehicleModelOffset);
}

HostAddress HostVehicleDriver(HostAddress vehicle) {
    return vehicle == 0 ? 0 : Read<uint32_t>(vehicle + ga::kVehicleDriverOffset);
}

HostAddress HostVehiclePassenger(HostAddress vehicle, int32_t seat) {
    // The limit is the number of pointer slots in the object, not the figure from
    // HostVehicleSeatCount. The driver is held apart from this array and comes from
    // HostVehicleDriver.
    if (vehicle == 0 || seat < 0 || seat >= ga::kVehiclePassengerSlots) return 0;
    // Pointers are four bytes wide, so seat 2 is 8 bytes into the array. Zero here means that the
    // slot holds no ped.
    return Read<uint32_t>(vehicle + ga::kVehiclePassengersOffset + static_cast<uint32_t>(seat) * 4);
}

uint8_t HostVehicleSeatCount(HostAddress vehicle) {
    return vehicle == 0 ? uint8_t{0} : Read<uint8_t>(vehicle + ga::kVehicleSeatCountOffset);
}

int32_t HostVehicleClass(HostAddress vehicle) {
    return vehicle == 0 ? 0 : Read<int32_t>(vehicle + ga::kVehicleClassOffset);
}

float HostVehicleHealth(HostAddress vehicle) {
    return vehicle == 0 ? 0.0f : Read<float>(vehicle + ga::kVehicleHealthOffset);
}

uint8_t HostVehicleCreatedBy(HostAddress vehicle) {
    return vehicle == 0 ? uint8_t{0} : Read<uint8_t>(vehicle + ga::kVehicleCreatedByOffset);
}

uint8_t HostVehiclePassengerCount(HostAddress vehicle) {
    return vehicle == 0 ? uint8_t{0} : Read<uint8_t>(vehicle + ga::kVehiclePassengerCountOffset);
}

uint8_t HostVehiclePedsGettingIn(HostAddress vehicle) {
    return vehicle == 0 ? uint8_t{0} : Read<uint8_t>(vehicle + ga::kVehicleGettingInOffset);
}

namespace {
// The bit argument is a mask such as 0x10, not a bit number.
bool VehicleBit(HostAddress vehicle, uint32_t offset, uint8_t bit) {
    return vehicle != 0 && (Read<uint8_t>(vehicle + offset) & bit) != 0;
}
void SetVehicleBit(HostAddress vehicle, uint32_t offset, uint8_t bit, bool on) {
    if (vehicle == 0) return;
    // The byte is read first so that its other bits survive the write. With mask 0x10, switching
    // on turns 0x05 into 0x15, and switching off turns 0x15 back into 0x05.
    const uint8_t value = Read<uint8_t>(vehicle + offset);
    game_memory::Write<uint8_t>(vehicle + offset,
                                on ? static_cast<uint8_t>(value | bit) : static_cast<uint8_t>(value & ~bit));
}
}  // namespace

bool HostVehicleEngineOn(HostAddress vehicle) {
    return VehicleBit(vehicle, ga::kVehicleEngineOnOffset, ga::kVehicleEngineOnBit);
}

void HostSetVehicleEngineOn(HostAddress vehicle, bool on) {
    // Changes the stored bit and calls no game function.
    SetVehicleBit(vehicle, ga::kVehicleEngineOnOffset, ga::kVehicleEngineOnBit, on);
}

bool HostVehicleEngineBroken(HostAddress vehicle) {
    return VehicleBit(vehicle, ga::kVehicleEngineBrokenOffset, ga::kVehicleEngineBrokenBit);
}

void HostSetVehicleEngineBroken(HostAddress vehicle, bool broken) {
    // Independent of HostSetVehicleEngineOn: neither setter calls the other, so a caller wanting
    // both states changed must make both calls.
    SetVehicleBit(vehicle, ga::kVehicleEngineBrokenOffset, ga::kVehicleEngineBrokenBit, broken);
}

bool HostVehicleOwnedByPlayer(HostAddress vehicle) {
    return VehicleBit(vehicle, ga::kVehicleOwnedOffset, ga::kVehicleOwnedBit);
}

HostAddress HostGetPlayerVehicle() { return Function<FindPlayerVehicleFn>(ga::kFindPlayerVehicleFunction)(0, 0); }

// --- clock, pause and story state --------------------------------------------

uint32_t HostGameMilliseconds() { return Read<uint32_t>(ga::kGameMilliseconds); }

bool HostPausedOrInMenu() {
    // Three separate bytes can each stop play, and one nonzero byte is enough. Testing fewer would
    // miss a pause that comes from another source.
    return Read<uint8_t>(ga::kUserPauseByte) != 0 || Read<uint8_t>(ga::kCodePauseByte) != 0 ||
           Read<uint8_t>(ga::kMenuActiveByte) != 0;
}

bool HostMissionFlagSet() { return Read<uint8_t>(ga::kMissionFlagByte) != 0; }

// Uses the low byte alone for the same reason as HostIsFemaleModel.
bool HostMissionFunctionBusy() { return game_memory::LowByte(Function<NoArgumentFn>(ga::kMissionBusyFunction)()); }

bool HostScriptStateBusy() {
    // Either dword being nonzero counts as busy; both must be zero for false.
    return Read<uint32_t>(ga::kScriptBusyDwordA) != 0 || Read<uint32_t>(ga::kScriptBusyDwordB) != 0;
}

// --- pad -----------------------------------------------------------------------

HostAddress HostPad0() { return Function<IndexToObjectFn>(ga::kGetPadFunction)(0); }

uint16_t HostPadLockWord(HostAddress pad) {
    return pad == 0 ? uint16_t{0} : Read<uint16_t>(pad + ga::kPadLockWordOffset);
}

// Writes all 16 bits, so a caller adding or removing one lock should combine it with the word from
// HostPadLockWord to keep the others.
void HostSetPadLockWord(HostAddress pad, uint16_t value) {
    if (pad != 0) Write<uint16_t>(pad + ga::kPadLockWordOffset, value);
}

PadWords HostReadPadWords(HostAddress pad) {
    // Starts zeroed, so a null pad reads as a pad with nothing pressed.
    PadWords words{};
    if (pad == 0) return words;
    for (size_t i = 0; i < words.size(); ++i) {
        // Words are 16 bits wide and adjacent, so words[3] is read 6 bytes past the first. The
        // array's own size sets how many are read.
        words[i] = Read<int16_t>(pad + ga::kPadCurrentWordsOffset + static_cast<uint32_t>(2 * i));
    }
    return words;
}

void HostWritePadWords(HostAddress pad, const PadWords& words) {
    if (pad == 0) return;
    // Writes the full array, not just changed entries. Fill it from HostReadPadWords first if the
    // remaining words are to keep their values.
    for (size_t i = 0; i < words.size(); ++i) {
        Write<int16_t>(pad + ga::kPadCurrentWordsOffset + static_cast<uint32_t>(2 * i), words[i]);
    }
}

// --- entrances -------------------------------------------------------------------

uint16_t HostEntranceFlags(HostAddress entrance) {
    return entrance == 0 ? uint16_t{0} : Read<uint16_t>(entrance + ga::kEntranceFlagsOffset);
}

void HostSetEntranceFlags(HostAddress entrance, uint16_t flags) {
    // Replaces the full flag word; bits that should stay must be carried over from
    // HostEntranceFlags.
    if (entrance != 0) Write<uint16_t>(entrance + ga::kEntranceFlagsOffset, flags);
}

std::array<char, 8> HostEntranceName(HostAddress entrance) {
    std::array<char, 8> name{};
    if (entrance == 0) return name;
    // The size constant must not exceed the array's 8 characters, as the index isn't checked. A
    // name using all 8 leaves no terminating zero, so treat the result as a fixed-width field and
    // not as a C string.
    for (uint32_t i = 0; i < ga::kEntranceNameSize; ++i) {
        name[i] = Read<char>(entrance + ga::kEntranceNameOffset + i);
    }
    return name;
}

HostRect HostEntranceRect(HostAddress entrance) {
    if (entrance == 0) return HostRect{};
    const uint32_t rect = entrance + ga::kEntranceRectOffset;
    // The four floats are passed on in memory order, so the field order of HostRect has to match
    // the game's layout.
    return HostRect{Read<float>(rect), Read<float>(rect + 4), Read<float>(rect + 8), Read<float>(rect + 12)};
}

float HostEntranceZ(HostAddress entrance) {
    return entrance == 0 ? 0.0f : Read<float>(entrance + ga::kEntranceZOffset);
}

uint8_t HostEntranceArea(HostAddress entrance) {
    return entrance == 0 ? uint8_t{0} : Read<uint8_t>(entrance + ga::kEntranceAreaOffset);
}

HostAddress HostEntranceLink(HostAddress entrance) {
    // The result can be handed straight to the other entrance functions, which accept zero when
    // there is no linked entrance.
    return entrance == 0 ? 0 : Read<uint32_t>(entrance + ga::kEntranceLinkOffset);
}

HostVec3 HostEntranceExitPoint(HostAddress entrance) {
    return entrance == 0 ? HostVec3{} : game_memory::ReadVector(entrance + ga::kEntranceExitOffset);
}

}  // namespace host
