#include "runtime/frame_schedule.h"

void UpdateFrameSchedule(uint32_t, const host::HostPool&, host::HostAddress) {
    // Will advance the game-minute clock, run the feature schedule, autosave and the control edges.
}

void ResetFrameSchedule() {
    // Will clear the schedule's deadlines and latches.
}
