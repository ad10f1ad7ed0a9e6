// A pass over every record of the World spread over frames: a frame reads at
// most a bounded share of the records, so a pass over a full World shows in
// no single frame. A World small enough for one share is passed whole in the
// frame the pass starts.
#pragma once

#include <algorithm>
#include <cstddef>

#include "world/world.h"

// Records a sweep reads in one frame: a full World in 32 frames.
constexpr size_t kSweepRecordsPerFrame = 1024;

struct RecordSweep {
    size_t cursor = 0;
    bool running = false;
};

inline void StartRecordSweep(RecordSweep& sweep) {
    sweep.cursor = 0;
    sweep.running = true;
}

// The next share of the pass: `visit`(record) for each record, in id order;
// a visit that returns false ends the pass there. True when the pass ended
// in this frame (or none runs).
template <typename Visit>
bool ContinueRecordSweep(RecordSweep& sweep, World& w, Visit visit, size_t perFrame = kSweepRecordsPerFrame) {
    if (!sweep.running) return true;
    const size_t end = std::min(w.persons.size(), sweep.cursor + perFrame);
    while (sweep.cursor < end) {
        if (!visit(w.persons[sweep.cursor++])) {
            sweep.running = false;
            return true;
        }
    }
    if (sweep.cursor < w.persons.size()) return false;
    sweep.running = false;
    return true;
}
