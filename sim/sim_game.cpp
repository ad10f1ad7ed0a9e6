// The simulated game's data: pools of peds, vehicles and entrances, the
// player, clock, pause and story state, the pad. Accessors answer for
// synthetic addresses laid out like the game's.
#include <cmath>
#include <stdexcept>

#include "runtime/host/game_spawn.h"
#include "sim/sim.h"

namespace sim {

// The single world behind both halves of the code: the sim functions set a scene in it, and the
// host accessors read and change it through synthetic addresses. It is static here, so other code
// reaches it by reference through GameState.
static Game game;

Game& GameState() { return game; }

namespace {

// Index of the object at `address` in a pool starting at `base`, -1 when the
// address is not on an object boundary of that many slots.
int32_t SlotAt(host::HostAddress address, uint32_t base, uint32_t stride, size_t slots) {
    // Checked first because the subtraction is unsigned and would wrap for an address below the
    // base.
    if (address < base) return -1;
    const uint32_t offset = address - base;
    // An address inside an object names no object: with a stride of 0x40, base + 0x80 is slot 2
    // while base + 0x84 gives -1.
    if (offset % stride != 0) return -1;
    const uint32_t index = offset / stride;
    return index < slots ? static_cast<int32_t>(index) : -1;
}

// The top bit marks a free slot and the low seven bits hold the generation: generation 5 gives
// 0x05 in use and 0x85 free.
uint8_t FlagByte(bool used, uint8_t generation) {
    return used ? static_cast<uint8_t>(generation & 0x7F) : static_cast<uint8_t>(0x80 | generation);
}

// The next generation of a slot about to be reused (7 bits, as the game's).
uint8_t NextGeneration(uint8_t generation) { return static_cast<uint8_t>((generation + 1) & 0x7F); }

// Heading 0 faces +y and angles grow counter-clockwise, so a quarter turn gives (-1, 0, 0). The
// vector stays level.
host::HostVec3 Forward(float heading) { return host::HostVec3{-std::sin(heading), std::cos(heading), 0.0f}; }

// Matrices stand for the entity of the same slot.
struct MatrixOwner {
    // Points into the pool slot and doubles as the found mark: null means the address leads to no
    // entity with a matrix.
    const host::HostVec3* position = nullptr;
    float heading = 0.0f;
};

// Tries the ped matrices, then the vehicle ones. A matrix address carries the slot number of its
// entity, so nothing has to store which matrix belongs to whom. An entity whose hasMatrix is off
// comes back as no owner.
MatrixOwner MatrixAt(host::HostAddress matrix) {
    int32_t index = SlotAt(matrix, kPedMatricesBase, kMatrixStride, game.peds.size());
    if (index >= 0 && game.peds[static_cast<size_t>(index)].hasMatrix) {
        const Ped& ped = game.peds[static_cast<size_t>(index)];
        return MatrixOwner{&ped.position, ped.heading};
    }
    index = SlotAt(matrix, kVehicleMatricesBase, kMatrixStride, game.vehicles.size());
    if (index >= 0 && game.vehicles[static_cast<size_t>(index)].hasMatrix) {
        const Vehicle& vehicle = game.vehicles[static_cast<size_t>(index)];
        return MatrixOwner{&vehicle.position, vehicle.heading};
    }
    return MatrixOwner{};
}

// Searches all vehicles instead of trusting the ped's own vehicle field, so the ped ends up in no
// seat even where the two disagree. That field is not touched here; the callers set or reset it
// themselves.
void ClearSeat(int32_t pedIndex) {
    for (Vehicle& vehicle : game.vehicles) {
        if (vehicle.driver == pedIndex) vehicle.driver = -1;
        for (int32_t& passenger : vehicle.passengers) {
            if (passenger == pedIndex) passenger = -1;
        }
    }
}

// An absent pool keeps HostPool's defaults, so the addresses and the size passed in are not handed
// out.
host::HostPool PoolHeader(bool present, uint32_t objects, uint32_t flags, int32_t size) {
    host::HostPool pool;
    if (!present) return pool;
    pool.present = true;
    pool.objects = objects;
    pool.flags = flags;
    pool.size = size;
    return pool;
}

}  // namespace

// The reverse of PedIndexAt for a valid index. Nothing is checked, so -1 has to be ruled out
// first: cast to unsigned, it would give an address outside the pool.
host::HostAddress PedAddress(int32_t index) {
    return kPedObjectsBase + static_cast<uint32_t>(index) * host::kPedObjectSize;
}

host::HostAddress VehicleAddress(int32_t index) {
    return kVehicleObjectsBase + static_cast<uint32_t>(index) * host::kVehicleObjectSize;
}

host::HostAddress EntranceAddress(int32_t index) {
    return kEntranceObjectsBase + static_cast<uint32_t>(index) * host::kEntranceObjectSize;
}

// Answers for a free slot too: it tests the address, not whether a ped lives there.
int32_t PedIndexAt(host::HostAddress address) {
    return SlotAt(address, kPedObjectsBase, host::kPedObjectSize, game.peds.size());
}

int32_t VehicleIndexAt(host::HostAddress address) {
    return SlotAt(address, kVehicleObjectsBase, host::kVehicleObjectSize, game.vehicles.size());
}

// The pointer leads into the pool itself, so writes through it change the game state.
Ped* PedAt(host::HostAddress address) {
    const int32_t index = PedIndexAt(address);
    return index < 0 ? nullptr : &game.peds[static_cast<size_t>(index)];
}

Vehicle* VehicleAt(host::HostAddress address) {
    const int32_t index = VehicleIndexAt(address);
    return index < 0 ? nullptr : &game.vehicles[static_cast<size_t>(index)];
}

Entrance* EntranceAt(host::HostAddress address) {
    const int32_t index = SlotAt(address, kEntranceObjectsBase, host::kEntranceObjectSize, game.entrances.size());
    return index < 0 ? nullptr : &game.entrances[static_cast<size_t>(index)];
}

// A field of the object at an address, `none` when the address names none:
// what the game's memory would hold at the field's offset.
template <typename Object, typename Field>
Field FieldAt(Object* (*at)(host::HostAddress), host::HostAddress address, Field Object::*field, Field none = {}) {
    // The accessors below pass no default, so an address that names no object reads as 0 for
    // numbers and false for switches, which looks the same as a field that holds that value.
    const Object* object = at(address);
    return object ? object->*field : none;
}

// The bits of each behaviour field that the plug-in changes and gives back:
// the four combat bytes, then the two hostility masks.
constexpr std::array<uint32_t, 6> kPluginOwnedBits = {0x48, 0x02, 0xFF, 0xFF, 0x101, 0x101};
// Labels for the report of PedFieldsLeftChanged. This list, kPluginOwnedBits and a ped's
// pluginWrites share one field index, so their order must stay the same.
constexpr std::array<const char*, 6> kPluginFieldNames = {"+0x46E", "+0x46F", "+0x719", "+0x71A", "+0x4EC", "+0x4F0"};

// Remembers for each field which owned bits the game itself had, so that a later check can tell
// whether they were given back. Call it before the field is overwritten, as current must be the
// value still in it. With owned bits 0x48, a first write over 0x40 records 0x40 as the game's; a
// second write over the plug-in's own value leaves that record alone.
void NotePluginWrite(Ped& ped, size_t field, uint32_t current, uint32_t value) {
    Ped::PluginWrite& write = ped.pluginWrites[field];
    const uint32_t owned = kPluginOwnedBits[field];
    // Owned bits that differ from the plug-in's last write were set by the game.
    if (!write.written || (current & owned) != (write.lastWritten & owned)) write.gameBits = current & owned;
    write.written = true;
    write.lastWritten = value;
}

// Lists the fields where the plug-in's last write still stands and differs from what the game had.
// Owned bits that no longer match the last write were changed by the game, so they are left out.
// With owned bits 0x48 and 0x40 from the game, a written 0x48 is reported; once 0x40 is written
// back it is not.
std::vector<std::string> PedFieldsLeftChanged() {
    std::vector<std::string> out;
    for (size_t i = 0; i < game.peds.size(); ++i) {
        const Ped& ped = game.peds[i];
        if (!ped.used) continue;
        for (size_t field = 0; field < ped.pluginWrites.size(); ++field) {
            const Ped::PluginWrite& write = ped.pluginWrites[field];
            if (!write.written) continue;
            const uint32_t owned = kPluginOwnedBits[field];
            // Fields past the combat bytes are the hostility masks: the first of them reads
            // fightDwords at kPedHostilityMaskA, the next the entry after it.
            const uint32_t current = field < kCombatFieldCount
                                         ? ped.combatBytes[field]
                                         : ped.fightDwords[field - kCombatFieldCount + host::kPedHostilityMaskA];
            if ((current & owned) == (write.lastWritten & owned) && (current & owned) != write.gameBits) {
                out.push_back("slot " + std::to_string(i) + " field " + kPluginFieldNames[field]);
            }
        }
    }
    return out;
}

// Takes the lowest free slot and returns its index, or -1 when the pool is full. The slot is
// replaced by a freshly built Ped, so tasks, weapons and damage of its former owner don't carry
// over.
int32_t SpawnAmbientPed(int16_t model, int32_t type, float x, float y, float z) {
    for (size_t i = 0; i < game.peds.size(); ++i) {
        Ped& slot = game.peds[i];
        if (slot.used) continue;
        Ped ped;
        ped.used = true;
        // Read from the old slot before it is replaced, so the flag byte of a reused slot differs
        // from the one its former ped had. After 127 the count returns to 0.
        ped.generation = NextGeneration(slot.generation);
        ped.model = model;
        ped.type = type;
        ped.creator = 1;
        ped.position = host::HostVec3{x, y, z};
        slot = ped;
        return static_cast<int32_t>(i);
    }
    return -1;
}

// An index out of range is ignored. The tasks are marked disposed while the ped still holds their
// addresses, since the reset further down wipes both lists.
void RemovePed(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= game.peds.size()) return;
    Ped& ped = game.peds[static_cast<size_t>(index)];
    for (host::HostAddress task : ped.primaryTasks) {
        if (Task* t = TaskAt(task)) t->disposed = true;
    }
    for (host::HostAddress task : ped.secondaryTasks) {
        if (Task* t = TaskAt(task)) t->disposed = true;
    }
    ClearSeat(index);
    // The generation outlives the reset, so the next spawn in this slot counts on from it instead
    // of starting over.
    const uint8_t generation = ped.generation;
    ped = Ped{};
    ped.generation = generation;
}

// Follows the slot rules of SpawnAmbientPed. seatCount is a stored value for HostVehicleSeatCount
// and sets no limit in PutPedInVehicle, which checks seats against the passengers array.
int32_t SpawnVehicle(int16_t model, float x, float y, float z, uint8_t seatCount) {
    for (size_t i = 0; i < game.vehicles.size(); ++i) {
        Vehicle& slot = game.vehicles[i];
        if (slot.used) continue;
        Vehicle vehicle;
        vehicle.used = true;
        vehicle.generation = NextGeneration(slot.generation);
        vehicle.model = model;
        vehicle.position = host::HostVec3{x, y, z};
        vehicle.seatCount = seatCount;
        slot = vehicle;
        return static_cast<int32_t>(i);
    }
    return -1;
}

// Peds inside lose their link to the vehicle but stay in the pool at their last position. The
// generation is carried over the reset as in RemovePed.
void RemoveVehicle(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= game.vehicles.size()) return;
    for (Ped& ped : game.peds) {
        if (ped.vehicle == index) ped.vehicle = -1;
    }
    Vehicle& vehicle = game.vehicles[static_cast<size_t>(index)];
    const uint8_t generation = vehicle.generation;
    vehicle = Vehicle{};
    vehicle.generation = generation;
}

// A negative seat is the driver's; 0 and up index the passengers. Both directions are written,
// seat to ped and ped to vehicle, because the accessors read either one alone. An index out of
// range throws std::out_of_range from at().
void PutPedInVehicle(int32_t ped, int32_t vehicle, int32_t seat) {
    Ped& p = game.peds.at(static_cast<size_t>(ped));
    Vehicle& v = game.vehicles.at(static_cast<size_t>(vehicle));
    // The old seat is given up before the new one is taken, so a ped that changes seats is not
    // left in two of them.
    ClearSeat(ped);
    if (seat < 0) {
        v.driver = ped;
    } else {
        v.passengers.at(static_cast<size_t>(seat)) = ped;
    }
    p.vehicle = vehicle;
    p.position = v.position;
}

// Does nothing for a ped on foot. Otherwise the seat is freed and the ped stands 2 units to the
// left of the vehicle's position: at heading 0 that is x - 2 with y unchanged. The ped's own
// heading stays as it was.
void TakePedOutOfVehicle(int32_t ped) {
    Ped& p = game.peds.at(static_cast<size_t>(ped));
    if (p.vehicle < 0) return;
    const Vehicle& v = game.vehicles.at(static_cast<size_t>(p.vehicle));
    ClearSeat(ped);
    p.vehicle = -1;
    // Left of a car facing (-sin h, cos h) is (-cos h, -sin h).
    p.position = host::HostVec3{v.position.x - 2.0f * std::cos(v.heading), v.position.y - 2.0f * std::sin(v.heading),
                                v.position.z};
}

// health is the value the ped is left with, not the damage dealt. The vehicle is kept as an
// address, the form HostPedLastDamager returns.
void HitPedWithVehicle(int32_t ped, int32_t vehicle, float health) {
    Ped& p = game.peds.at(static_cast<size_t>(ped));
    p.health = health;
    p.lastDamager = VehicleAddress(vehicle);
}

// Takes the lowest free slot and returns its index, or -1 when the pool is full. No partner is
// linked here; a caller that needs a pair sets link itself.
int32_t AddEntrance(const std::string& name, host::HostRect rect, float z, uint16_t flags, uint8_t area) {
    for (size_t i = 0; i < game.entrances.size(); ++i) {
        Entrance& slot = game.entrances[i];
        if (slot.used) continue;
        Entrance entrance;
        entrance.used = true;
        entrance.generation = NextGeneration(slot.generation);
        // Eight characters are all that HostEntranceName can return.
        entrance.name = name.substr(0, 8);
        entrance.rect = rect;
        entrance.z = z;
        entrance.flags = flags;
        entrance.area = area;
        // The exit point is the middle of the rectangle: x1 = 10 and x2 = 14 give x = 12.
        entrance.exitPoint = host::HostVec3{(rect.x1 + rect.x2) / 2.0f, (rect.y1 + rect.y2) / 2.0f, z};
        slot = entrance;
        return static_cast<int32_t>(i);
    }
    return -1;
}

// Each house takes two slots, from the top of the pool down: the outside in the higher one and its
// inside just below. In a pool of 40 the first house gets 39 and 38, the sixth 29 and 28. The
// slots are written whether or not they are in use, so the pool must have at least twelve entries
// and its top twelve must be free.
void AddStockHouseEntrances() {
    struct Door {
        const char* name;
        float x, y, z;
        uint8_t interior;
    };
    constexpr Door kDoors[] = {
        {"GANTON1", 2495.0f, -1691.0f, 14.8f, 3},  {"GANTON2", 2459.0f, -1691.0f, 13.5f, 2},
        {"GANTON3", 2524.0f, -1679.0f, 15.5f, 8},  {"ELSHOUS1", 2808.0f, -1190.0f, 25.3f, 10},
        {"ELSHOUS2", 2770.0f, -1628.0f, 12.2f, 5}, {"SFHOUS1", -2159.0f, 156.0f, 35.3f, 12},
    };
    int32_t slot = static_cast<int32_t>(game.entrances.size()) - 1;
    for (const Door& door : kDoors) {
        // The inside entry carries the interior number as its area, and its exit point is the spot
        // of the outside door.
        Entrance inside;
        inside.used = true;
        inside.generation = NextGeneration(game.entrances[static_cast<size_t>(slot - 1)].generation);
        inside.name = door.name;
        inside.area = door.interior;
        inside.exitPoint = host::HostVec3{door.x, door.y, door.z};
        Entrance outside;
        outside.used = true;
        outside.generation = NextGeneration(game.entrances[static_cast<size_t>(slot)].generation);
        outside.name = door.name;
        // A square of 2 by 2 units around the door: x = 2495 spans 2494 to 2496.
        outside.rect = {door.x - 1.0f, door.y - 1.0f, door.x + 1.0f, door.y + 1.0f};
        outside.z = door.z;
        outside.flags = 0x1000;  // a house
        // The link runs from the outside to the inside, and no link back is set here.
        outside.link = slot - 1;
        game.entrances[static_cast<size_t>(slot)] = outside;
        game.entrances[static_cast<size_t>(slot - 1)] = inside;
        slot -= 2;
    }
}

}  // namespace sim

namespace host {

using sim::game;

// Builds a fresh header on each call, so a changed presence or size shows at once. The size comes
// from pedPoolSize and not from the length of game.peds, which is why HostPoolFlag checks against
// both.
HostPool HostPedPool() {
    return sim::PoolHeader(game.pedPoolPresent, sim::kPedObjectsBase, sim::kPedFlagsBase, game.pedPoolSize);
}

HostPool HostVehiclePool() {
    return sim::PoolHeader(game.vehiclePoolPresent, sim::kVehicleObjectsBase, sim::kVehicleFlagsBase,
                           game.vehiclePoolSize);
}

HostPool HostEntryExitPool() {
    return sim::PoolHeader(game.entrancePoolPresent, sim::kEntranceObjectsBase, sim::kEntranceFlagsBase,
                           game.entrancePoolSize);
}

// Finds the pool by its flags address and returns the slot's flag byte. A read outside the pool
// looks like a free slot (0x80), so a caller's scan simply passes over it, while strayReads
// records that it happened.
uint8_t HostPoolFlag(const HostPool& pool, int32_t index) {
    if (index < 0 || index >= pool.size) {
        ++game.strayReads;
        return 0x80;
    }
    const size_t i = static_cast<size_t>(index);
    if (pool.flags == sim::kPedFlagsBase && i < game.peds.size()) {
        return sim::FlagByte(game.peds[i].used, game.peds[i].generation);
    }
    if (pool.flags == sim::kVehicleFlagsBase && i < game.vehicles.size()) {
        return sim::FlagByte(game.vehicles[i].used, game.vehicles[i].generation);
    }
    if (pool.flags == sim::kEntranceFlagsBase && i < game.entrances.size()) {
        return sim::FlagByte(game.entrances[i].used, game.entrances[i].generation);
    }
    // Reached when the header's size exceeds the pool behind it, or when its flags address belongs
    // to none of the three pools.
    ++game.strayReads;
    return 0x80;
}

// --- entities ------------------------------------------------------------------

HostAddress HostEntityMatrix(HostAddress entity) {
    // Ped addresses are tried before vehicle ones. The result is a synthetic address that MatrixAt
    // maps back to the same slot. 0 means no such entity or one without a matrix; in the second
    // case HostEntitySimplePosition still gives its position.
    int32_t index = sim::PedIndexAt(entity);
    if (index >= 0) {
        return game.peds[static_cast<size_t>(index)].hasMatrix
                   ? sim::kPedMatricesBase + static_cast<uint32_t>(index) * sim::kMatrixStride
                   : 0;
    }
    index = sim::VehicleIndexAt(entity);
    if (index >= 0) {
        return game.vehicles[static_cast<size_t>(index)].hasMatrix
                   ? sim::kVehicleMatricesBase + static_cast<uint32_t>(index) * sim::kMatrixStride
                   : 0;
    }
    return 0;
}

HostVec3 HostEntitySimplePosition(HostAddress entity) {
    if (const sim::Ped* ped = sim::PedAt(entity)) return ped->position;
    if (const sim::Vehicle* vehicle = sim::VehicleAt(entity)) return vehicle->position;
    return HostVec3{};
}

HostVec3 HostMatrixPosition(HostAddress matrix) {
    const sim::MatrixOwner owner = sim::MatrixAt(matrix);
    return owner.position ? *owner.position : HostVec3{};
}

HostVec3 HostMatrixForward(HostAddress matrix) {
    const sim::MatrixOwner owner = sim::MatrixAt(matrix);
    return owner.position ? sim::Forward(owner.heading) : HostVec3{};
}

// --- the player and peds -----------------------------------------------------

HostAddress HostGetPlayerPed() {
    // The configured fault comes before the other checks, so it is thrown even when there is no
    // player. The first kind derives from std::exception; the second is a plain int, which a
    // handler for std::exception does not catch.
    if (game.playerReadFault == sim::ReadFault::StandardException) throw std::runtime_error(game.faultMessage);
    if (game.playerReadFault == sim::ReadFault::OtherException) throw 42;
    if (game.playerIndex < 0 || static_cast<size_t>(game.playerIndex) >= game.peds.size()) return 0;
    // A player index that points at a freed slot counts as no player.
    if (!game.peds[static_cast<size_t>(game.playerIndex)].used) return 0;
    return sim::PedAddress(game.playerIndex);
}

int16_t HostPedModel(HostAddress ped) { return sim::FieldAt(sim::PedAt, ped, &sim::Ped::model); }

uint8_t HostPedArea(HostAddress ped) { return sim::FieldAt(sim::PedAt, ped, &sim::Ped::area); }

float HostPedHealth(HostAddress ped) { return sim::FieldAt(sim::PedAt, ped, &sim::Ped::health); }

float HostPedMaxHealth(HostAddress ped) { return sim::FieldAt(sim::PedAt, ped, &sim::Ped::maxHealth); }

HostAddress HostPedVehicle(HostAddress ped) {
    const sim::Ped* p = sim::PedAt(ped);
    return p && p->vehicle >= 0 ? sim::VehicleAddress(p->vehicle) : 0;
}

int32_t HostPedType(HostAddress ped) { return sim::FieldAt(sim::PedAt, ped, &sim::Ped::type); }

HostAddress HostPedLastDamager(HostAddress ped) { return sim::FieldAt(sim::PedAt, ped, &sim::Ped::lastDamager); }

uint8_t HostPedCreator(HostAddress ped) { return sim::FieldAt(sim::PedAt, ped, &sim::Ped::creator); }

bool HostPedInVehicle(HostAddress ped) {
    const sim::Ped* p = sim::PedAt(ped);
    return p && p->vehicle >= 0;
}

float HostPedHeading(HostAddress ped) { return sim::FieldAt(sim::PedAt, ped, &sim::Ped::heading); }

void HostSetPedCreator(HostAddress ped, uint8_t state) {
    if (sim::Ped* p = sim::PedAt(ped)) {
        p->creator = state;
        // Counts each call that reaches a ped, even when the state stays the same.
        ++p->creatorChanges;
    }
}

bool HostIsFemaleModel(int32_t model) { return game.femaleModels.count(model) != 0; }

uint8_t HostPedFightFlagByte(HostAddress ped) { return sim::FieldAt(sim::PedAt, ped, &sim::Ped::fightFlagByte); }

void HostSetPedFightFlagByte(HostAddress ped, uint8_t value) {
    if (sim::Ped* p = sim::PedAt(ped)) p->fightFlagByte = value;
}

// A bad address or index reads as 0 and is not counted in strayReads.
uint32_t HostPedFightDword(HostAddress ped, int index) {
    const sim::Ped* p = sim::PedAt(ped);
    return p && index >= 0 && index < kPedFightDwordCount ? p->fightDwords[static_cast<size_t>(index)] : 0;
}

void HostSetPedFightDword(HostAddress ped, int index, uint32_t value) {
    sim::Ped* p = sim::PedAt(ped);
    if (!p || index < 0 || index >= kPedFightDwordCount) return;
    uint32_t& field = p->fightDwords[static_cast<size_t>(index)];
    // Of these dwords, only the two hostility masks are tracked. They follow the combat bytes in
    // pluginWrites, so mask A lands at kCombatFieldCount. The note is taken while field still
    // holds the old value.
    if (index == kPedHostilityMaskA || index == kPedHostilityMaskB) {
        sim::NotePluginWrite(*p, static_cast<size_t>(sim::kCombatFieldCount + index - kPedHostilityMaskA), field,
                             value);
    }
    field = value;
}

uint8_t HostPedCombatByte(HostAddress ped, int which) {
    const sim::Ped* p = sim::PedAt(ped);
    return p && which >= 0 && which < kPedCombatByteCount ? p->combatBytes[static_cast<size_t>(which)] : 0;
}

// All combat bytes are tracked, so which is also the index into pluginWrites. Noting has to come
// before the store, or the bits the game had set would be lost.
void HostSetPedCombatByte(HostAddress ped, int which, uint8_t value) {
    sim::Ped* p = sim::PedAt(ped);
    if (!p || which < 0 || which >= kPedCombatByteCount) return;
    uint8_t& field = p->combatBytes[static_cast<size_t>(which)];
    sim::NotePluginWrite(*p, static_cast<size_t>(which), field, value);
    field = value;
}

HostAddress HostPedModelInstance(HostAddress ped) {
    const sim::Ped* p = sim::PedAt(ped);
    // Any non-zero value stands for the game's pointer.
    return p && p->modelInstance ? ped + 0x18 : 0;
}

int32_t HostPedWeaponType(HostAddress ped, int32_t slot) {
    const sim::Ped* p = sim::PedAt(ped);
    // A bad slot gives 0, the same answer as a slot that holds 0.
    if (!p || slot < 0 || slot >= sim::kWeaponSlots) return 0;
    return p->weapons[static_cast<size_t>(slot)];
}

uint8_t HostPedCurrentWeaponSlot(HostAddress ped) {
    return sim::FieldAt(sim::PedAt, ped, &sim::Ped::currentWeaponSlot);
}

// --- vehicles --------------------------------------------------------------------

int16_t HostVehicleModel(HostAddress vehicle) { return sim::FieldAt(sim::VehicleAt, vehicle, &sim::Vehicle::model); }

// Seats hold ped indices with -1 for empty, so the test is for 0 and up: index 0 is a valid ped.
HostAddress HostVehicleDriver(HostAddress vehicle) {
    const sim::Vehicle* v = sim::VehicleAt(vehicle);
    return v && v->driver >= 0 ? sim::PedAddress(v->driver) : 0;
}

HostAddress HostVehiclePassenger(HostAddress vehicle, int32_t seat) {
    const sim::Vehicle* v = sim::VehicleAt(vehicle);
    // The bound is the passengers array, not seatCount, so a seat beyond the vehicle's own count
    // is still looked up.
    if (!v || seat < 0 || seat >= static_cast<int32_t>(v->passengers.size())) return 0;
    const int32_t ped = v->passengers[static_cast<size_t>(seat)];
    return ped >= 0 ? sim::PedAddress(ped) : 0;
}

uint8_t HostVehicleSeatCount(HostAddress vehicle) {
    return sim::FieldAt(sim::VehicleAt, vehicle, &sim::Vehicle::seatCount);
}

int32_t HostVehicleClass(HostAddress vehicle) {
    return sim::FieldAt(sim::VehicleAt, vehicle, &sim::Vehicle::vehicleClass);
}

float HostVehicleHealth(HostAddress vehicle) { return sim::FieldAt(sim::VehicleAt, vehicle, &sim::Vehicle::health); }

uint8_t HostVehicleCreatedBy(HostAddress vehicle) {
    return sim::FieldAt(sim::VehicleAt, vehicle, &sim::Vehicle::createdBy);
}

uint8_t HostVehiclePedsGettingIn(HostAddress vehicle) {
    return sim::FieldAt(sim::VehicleAt, vehicle, &sim::Vehicle::gettingIn);
}

// Counted from the seats on each call, so it can't drift from them. The driver is not included.
uint8_t HostVehiclePassengerCount(HostAddress vehicle) {
    const sim::Vehicle* v = sim::VehicleAt(vehicle);
    if (!v) return 0;
    uint8_t count = 0;
    for (int32_t seat : v->passengers) count += seat >= 0 ? 1 : 0;
    return count;
}

bool HostVehicleEngineOn(HostAddress vehicle) { return sim::FieldAt(sim::VehicleAt, vehicle, &sim::Vehicle::engineOn); }

void HostSetVehicleEngineOn(HostAddress vehicle, bool on) {
    if (sim::Vehicle* v = sim::VehicleAt(vehicle)) v->engineOn = on;
}

bool HostVehicleEngineBroken(HostAddress vehicle) {
    return sim::FieldAt(sim::VehicleAt, vehicle, &sim::Vehicle::engineBroken);
}

void HostSetVehicleEngineBroken(HostAddress vehicle, bool broken) {
    if (sim::Vehicle* v = sim::VehicleAt(vehicle)) v->engineBroken = broken;
}

bool HostVehicleOwnedByPlayer(HostAddress vehicle) {
    return sim::FieldAt(sim::VehicleAt, vehicle, &sim::Vehicle::ownedByPlayer);
}

// Reads the pool directly and not through HostGetPlayerPed, so a configured playerReadFault does
// not throw here.
HostAddress HostGetPlayerVehicle() {
    if (game.playerIndex < 0 || static_cast<size_t>(game.playerIndex) >= game.peds.size()) return 0;
    const sim::Ped& player = game.peds[static_cast<size_t>(game.playerIndex)];
    if (!player.used || player.vehicle < 0) return 0;
    return sim::VehicleAddress(player.vehicle);
}

// --- clock, pause and story state --------------------------------------------

uint32_t HostGameMilliseconds() { return game.gameMs; }

bool HostPausedOrInMenu() { return game.paused || game.menu; }

bool HostMissionFlagSet() { return game.missionFlag; }

bool HostMissionFunctionBusy() { return game.missionFunction; }

bool HostScriptStateBusy() { return game.scriptBusy; }

HostAddress HostPad0() { return game.padPresent ? sim::kPadAddress : 0; }

// kPadAddress is the one pad: another address, 0 included, reads as 0 and the setter ignores it.
// padPresent is not consulted, so an address fetched earlier goes on working after the pad is
// switched off.
uint16_t HostPadLockWord(HostAddress pad) { return pad == sim::kPadAddress ? game.padLockWord : 0; }

void HostSetPadLockWord(HostAddress pad, uint16_t value) {
    if (pad == sim::kPadAddress) game.padLockWord = value;
}

PadWords HostReadPadWords(HostAddress pad) { return pad == sim::kPadAddress ? game.padWords : PadWords{}; }

void HostWritePadWords(HostAddress pad, const PadWords& words) {
    if (pad == sim::kPadAddress) game.padWords = words;
}

// --- entrances -------------------------------------------------------------------

uint16_t HostEntranceFlags(HostAddress entrance) {
    return sim::FieldAt(sim::EntranceAt, entrance, &sim::Entrance::flags);
}

void HostSetEntranceFlags(HostAddress entrance, uint16_t flags) {
    if (sim::Entrance* e = sim::EntranceAt(entrance)) e->flags = flags;
}

std::array<char, 8> HostEntranceName(HostAddress entrance) {
    // Starts as zeros, which pad a shorter name. A name of eight characters such as ELSHOUS1 fills
    // the array and leaves no terminator, so the result must not be read as a C string.
    std::array<char, 8> name{};
    if (const sim::Entrance* e = sim::EntranceAt(entrance)) {
        for (size_t i = 0; i < name.size() && i < e->name.size(); ++i) name[i] = e->name[i];
    }
    return name;
}

HostRect HostEntranceRect(HostAddress entrance) {
    return sim::FieldAt(sim::EntranceAt, entrance, &sim::Entrance::rect);
}

float HostEntranceZ(HostAddress entrance) { return sim::FieldAt(sim::EntranceAt, entrance, &sim::Entrance::z); }

uint8_t HostEntranceArea(HostAddress entrance) { return sim::FieldAt(sim::EntranceAt, entrance, &sim::Entrance::area); }

// The stored link is a slot index; a negative one means no partner and gives 0. For a stock house
// this leads from the outside door to its inside.
HostAddress HostEntranceLink(HostAddress entrance) {
    const sim::Entrance* e = sim::EntranceAt(entrance);
    return e && e->link >= 0 ? sim::EntranceAddress(e->link) : 0;
}

HostVec3 HostEntranceExitPoint(HostAddress entrance) {
    return sim::FieldAt(sim::EntranceAt, entrance, &sim::Entrance::exitPoint);
}

}  // namespace host
