// A simulated process with the plug-in started and the new-game World bound,
// as after the first frame of a game.
#pragma once

#include "sim_fixture.h"
#include "world/profiles.h"

class BoundWorldTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        sim::StartStockPlugin();
        sim::RunFrames(1);
        ASSERT_EQ(worldActive, 1);
    }
};
