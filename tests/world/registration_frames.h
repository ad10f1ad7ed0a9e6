// The registration as the running tick does it, for tests and benchmarks that
// set up their street without running the rest of the frame: a pass, then
// the frames after it until the next pass is due (250 ms at 60 fps), which
// read the presence of the peds bound before it and, in a World where
// records are recycled, give its newcomers their records.
#pragma once

#include "runtime/host/game.h"
#include "world/registry.h"

namespace registration_frames {

constexpr int kFramesBetweenPasses = 15;

inline void RegisterLikeTheTick(const host::HostPool& pool, host::HostAddress player) {
    RunRegistrationPass(pool, player);
    for (int frame = 0; frame < kFramesBetweenPasses; ++frame) ContinueRegistrationPass(pool);
}

}  // namespace registration_frames
