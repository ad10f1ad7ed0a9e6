// Simulated peds, vehicles and places for the tests of the host adapters.
#pragma once

#include <cstdint>
#include <string>

#include "sim_fixture.h"
#include "runtime/ped_refs.h"

class PedSceneTest : public SimTest {
protected:
    static constexpr int16_t kModel = 7;

    static sim::Game& G() { return sim::GameState(); }
    static sim::Ped& PedIn(int32_t index) { return sim::GameState().peds.at(static_cast<size_t>(index)); }
    // An ambient ped of the given type standing at a point.
    static int32_t Spawn(int32_t type = 4, float x = 0.0f, float y = 0.0f, float z = 1.0f) {
        const int32_t index = sim::SpawnAmbientPed(kModel, type, x, y, z);
        EXPECT_GE(index, 0);
        return index;
    }
    static PedRef RefOf(int32_t index) {
        const sim::Ped& ped = PedIn(index);
        return PedRef{index, ped.generation, ped.model};
    }
    static host::HostAddress TaskInSlot3(int32_t index) { return PedIn(index).primaryTasks[3]; }
    static std::string Where(const host::HostVec3& p) {
        return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
    }
};
