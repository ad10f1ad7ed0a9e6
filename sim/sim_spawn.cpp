// The simulated game's model streaming, ped creation and player money.
#include "runtime/host/game_spawn.h"
#include "runtime/host/os.h"
#include "sim/sim.h"

namespace host {

// Loading finishes only when asked about: with modelLoadMs 200, a request at tick 1000 gives false
// until tick 1200, and the first call from then on moves the model to loadedModels. HostCreatePed
// looks only there, so this call has to come first.
bool HostModelLoaded(int32_t model) {
    sim::Game& game = sim::GameState();
    if (game.loadedModels.count(model) != 0) return true;
    auto loading = game.modelsLoading.find(model);
    if (loading == game.modelsLoading.end() || OsTickCount64() < loading->second) return false;
    game.modelsLoading.erase(loading);
    game.loadedModels.insert(model);
    return true;
}

// Every request is recorded, but a repeated one does not push back the time at which the load is
// due.
void HostRequestModel(int32_t model) {
    sim::Game& game = sim::GameState();
    game.modelRequests.push_back(model);
    if (game.loadedModels.count(model) == 0 && game.modelsLoading.count(model) == 0) {
        game.modelsLoading[model] = OsTickCount64() + game.modelLoadMs;
    }
}

// Drops a pending load too, so a later request starts the full wait again.
void HostReleaseModel(int32_t model) {
    sim::Game& game = sim::GameState();
    game.modelReleases.push_back(model);
    game.loadedModels.erase(model);
    game.modelsLoading.erase(model);
}

// An override replaces only the returned address; the ped is still made and its real index
// recorded.
HostAddress HostCreatePed(int32_t pedType, int32_t model, const HostVec3& point) {
    sim::Game& game = sim::GameState();
    if (game.spawnFails || game.loadedModels.count(model) == 0) return 0;
    const int32_t index = sim::SpawnAmbientPed(static_cast<int16_t>(model), pedType, point.x, point.y, point.z);
    if (index < 0) return 0;
    game.createdPeds.push_back(index);
    return game.spawnResultOverride != 0 ? game.spawnResultOverride : sim::PedAddress(index);
}

void HostSetPedHealth(HostAddress ped, float health) {
    if (sim::Ped* p = sim::PedAt(ped)) p->health = health;
}

void HostSetPedHeadingNow(HostAddress ped, float heading) {
    if (sim::Ped* p = sim::PedAt(ped)) p->heading = heading;
}

void HostPlaceEntity(HostAddress entity, const HostVec3& point) {
    if (sim::Ped* p = sim::PedAt(entity)) p->position = point;
}

// When the acting player is not the player, the address of the last pool slot stands in.
HostAddress HostActingPlayerPed() {
    return sim::GameState().actingPlayerIsPlayer ? HostGetPlayerPed() : sim::PedAddress(sim::kPedPoolSize - 1);
}

int32_t HostPlayerMoney() { return sim::GameState().money; }

void HostSetPlayerMoney(int32_t money) { sim::GameState().money = money; }

}  // namespace host
