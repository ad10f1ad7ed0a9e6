// The simulated game's data: pools, the player, clock, pause and story state,
// the pad. Accessors answer for synthetic addresses laid out like the game's.
#include <stdexcept>

#include "sim/sim.h"

namespace sim {

static Game game;

Game& GameState() { return game; }

host::HostAddress PedAddress(int32_t index) {
    return kPedObjectsBase + static_cast<uint32_t>(index) * host::kPedObjectSize;
}

// The ped at a synthetic address, null when the address names none.
static Ped* PedAt(host::HostAddress address) {
    if (address < kPedObjectsBase) return nullptr;
    uint32_t offset = address - kPedObjectsBase;
    if (offset % host::kPedObjectSize != 0) return nullptr;
    uint32_t index = offset / host::kPedObjectSize;
    if (index >= game.peds.size()) return nullptr;
    return &game.peds[index];
}

}  // namespace sim

namespace host {

using sim::game;

HostPool HostPedPool() {
    HostPool pool;
    if (!game.pedPoolPresent) return pool;
    pool.present = true;
    pool.objects = sim::kPedObjectsBase;
    pool.flags = sim::kPedFlagsBase;
    pool.size = game.pedPoolSize;
    return pool;
}

HostPool HostEntryExitPool() { return HostPool{}; }

uint8_t HostPoolFlag(const HostPool& pool, int32_t index) {
    if (pool.flags == sim::kPedFlagsBase && index >= 0 && static_cast<size_t>(index) < game.peds.size()) {
        const sim::Ped& ped = game.peds[static_cast<size_t>(index)];
        return ped.used ? static_cast<uint8_t>(ped.generation & 0x7F) : static_cast<uint8_t>(0x80 | ped.generation);
    }
    return 0x80;
}

HostAddress HostGetPlayerPed() {
    if (game.playerReadFault == sim::ReadFault::StandardException) throw std::runtime_error(game.faultMessage);
    if (game.playerReadFault == sim::ReadFault::OtherException) throw 42;
    if (game.playerIndex < 0 || static_cast<size_t>(game.playerIndex) >= game.peds.size()) return 0;
    if (!game.peds[static_cast<size_t>(game.playerIndex)].used) return 0;
    return sim::PedAddress(game.playerIndex);
}

int16_t HostPedModel(HostAddress ped) {
    const sim::Ped* p = sim::PedAt(ped);
    return p ? p->model : 0;
}

uint8_t HostPedArea(HostAddress ped) {
    const sim::Ped* p = sim::PedAt(ped);
    return p ? p->area : 0;
}

float HostPedHealth(HostAddress ped) {
    const sim::Ped* p = sim::PedAt(ped);
    return p ? p->health : 0.0f;
}

int32_t HostPedType(HostAddress ped) {
    const sim::Ped* p = sim::PedAt(ped);
    return p ? p->type : 0;
}

HostAddress HostPedLastDamager(HostAddress ped) {
    const sim::Ped* p = sim::PedAt(ped);
    return p ? p->lastDamager : 0;
}

uint32_t HostGameMilliseconds() { return game.gameMs; }

bool HostPausedOrInMenu() { return game.paused || game.menu; }

bool HostMissionFlagSet() { return game.missionFlag; }

bool HostMissionFunctionBusy() { return game.missionFunction; }

bool HostScriptStateBusy() { return game.scriptBusy; }

HostAddress HostPad0() { return game.padPresent ? sim::kPadAddress : 0; }

uint16_t HostPadLockWord(HostAddress pad) { return pad == sim::kPadAddress ? game.padLockWord : 0; }

void HostSetPadLockWord(HostAddress pad, uint16_t value) {
    if (pad == sim::kPadAddress) game.padLockWord = value;
}

uint16_t HostEntranceFlags(HostAddress) { return 0; }

void HostSetEntranceFlags(HostAddress, uint16_t) {}

}  // namespace host
