// A person bound to an ambient ped near CJ, who stands at the origin facing
// +y, on foot, outdoors.
#pragma once

#include "bound_world_fixture.h"
#include "world/registry.h"
#include "world/world.h"

class BoundPersonTest : public BoundWorldTest {
protected:
    void SetUp() override {
        BoundWorldTest::SetUp();
        // The player at the origin facing +y, on foot, outdoors.
        sim::GameState().peds[0].position = host::HostVec3{0.0f, 0.0f, 0.0f};
        sim::GameState().peds[0].heading = 0.0f;
        sim::RunFrames(1);  // the camera takes its place behind him
    }
    uint32_t BoundPerson(float x, float y, float z) {
        slot_ = sim::SpawnAmbientPed(30, 4, x, y, z);
        PersonRecord& p = AddPersonRecord(world, 0);
        p.journal = 1;
        p.knowledge = 1;
        p.present = 1;
        p.model = 30;
        p.pedType = 4;
        p.position = {x, y, z};
        EXPECT_TRUE(BindPedToIdentity(PedRef{slot_, Ped().generation, 30}, p.id));
        return p.id;
    }
    sim::Ped& Ped() { return sim::GameState().peds[static_cast<size_t>(slot_)]; }
    static host::HostAddress Player() { return sim::PedAddress(0); }
    int32_t slot_ = -1;
};
