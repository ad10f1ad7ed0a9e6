// Named journal persons bound to ambient peds around CJ, who stands at the
// origin facing +y, for the tests of feuds and of social street life.
#pragma once

#include <map>
#include <string>

#include "bound_world_fixture.h"
#include "runtime/settings.h"
#include "world/registry.h"
#include "world/world.h"

class StreetPersonsTest : public BoundWorldTest {
protected:
    void SetUp() override {
        BoundWorldTest::SetUp();
        // The player at the origin facing +y, on foot, outdoors.
        sim::GameState().peds[0].position = host::HostVec3{0.0f, 0.0f, 0.0f};
        sim::GameState().peds[0].heading = 0.0f;
        world.clock = 10000;
        freeRoamSettings.sideEvents = 0;  // no stranger's request takes the street
    }
    // A named journal person bound to a new ambient ped at (x, y, z).
    uint32_t BoundPerson(float x, float y, float z = 0.0f, int32_t type = 4) {
        const int32_t slot = sim::SpawnAmbientPed(30, type, x, y, z);
        PersonRecord& p = AddPersonRecord(world, 0);
        p.journal = 1;
        p.knowledge = 1;
        p.present = 1;
        p.model = 30;
        p.pedType = type;
        p.position = {x, y, z};
        EXPECT_TRUE(
            BindPedToIdentity(PedRef{slot, sim::GameState().peds[static_cast<size_t>(slot)].generation, 30}, p.id));
        slots_[p.id] = slot;
        return p.id;
    }
    sim::Ped& PedOf(uint32_t id) { return sim::GameState().peds[static_cast<size_t>(slots_[id])]; }
    const sim::Task* MainTask(uint32_t id) { return sim::TaskAt(PedOf(id).primaryTasks[3]); }
    void ClearMainTask(uint32_t id) {
        host::HostSetPedTask(host::HostPedTaskManager(sim::PedAddress(slots_[id])), 0, 3);
    }
    static std::string AttackLine(uint32_t id) { return "SOCIAL feud attack identity=" + std::to_string(id); }
    std::map<uint32_t, int32_t> slots_;
};
