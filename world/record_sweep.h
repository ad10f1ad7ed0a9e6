// A pass over the members of a person set (world/person_sets.h) spread over
// frames: a frame visits a bounded number of them, so a pass over a World
// full of them shows in no single frame. A pass over a few members ends in
// the frame it starts.
#pragma once

#include <cstdint>

#include "world/person_sets.h"
#include "world/world.h"

// Members a pass visits in one frame.
constexpr uint32_t kSweepVisitsPerFrame = 16;

struct RecordSweep {
    uint32_t nextId = 1;  // the first id the pass has not looked at
    bool running = false;
};

inline void StartRecordSweep(RecordSweep& sweep) {
    sweep.nextId = 1;
    sweep.running = true;
}

// The next share of the pass: `visit`(record) for each member in id order;
// a visit that returns false ends the pass there. True when the pass ended
// in this frame (or none runs). The records are read through the const
// table: a visit that writes takes its record writable for that write only,
// so a pass that finds nothing to do leaves nothing for the autosave to copy.
template <typename Visit>
bool ContinueRecordSweep(RecordSweep& sweep, const World& w, PersonSetKind set, Visit visit,
                         uint32_t perFrame = kSweepVisitsPerFrame) {
    if (!sweep.running) return true;
    RefreshPersonSets(w, set);
    for (uint32_t visited = 0; visited < perFrame; ++visited) {
        const uint32_t id = NextPersonInSet(w, set, sweep.nextId);
        if (id == 0) break;
        sweep.nextId = id + 1;
        if (!visit(w.persons[id - 1])) {
            sweep.running = false;
            return true;
        }
    }
    if (NextPersonInSet(w, set, sweep.nextId) != 0) return false;
    sweep.running = false;
    return true;
}

// The same pass for a visit that most members cannot want, as it tells from
// the id alone: `wanted`(id) is asked first, and an id it refuses counts
// towards the frame's share without its record being read.
template <typename Wanted, typename Visit>
bool ContinueRecordSweepOf(RecordSweep& sweep, const World& w, PersonSetKind set, Wanted wanted, Visit visit,
                           uint32_t perFrame = kSweepVisitsPerFrame) {
    if (!sweep.running) return true;
    RefreshPersonSets(w, set);
    for (uint32_t visited = 0; visited < perFrame; ++visited) {
        const uint32_t id = NextNamedInSet(w, set, sweep.nextId);
        if (id == 0) break;
        sweep.nextId = id + 1;
        if (!wanted(id) || !IsPersonInSet(w, set, id)) continue;
        if (!visit(w.persons[id - 1])) {
            sweep.running = false;
            return true;
        }
    }
    if (NextNamedInSet(w, set, sweep.nextId) != 0) return false;
    sweep.running = false;
    return true;
}
