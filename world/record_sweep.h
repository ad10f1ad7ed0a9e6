// A pass over the members of a person set (world/person_sets.h) spread over
// frames: a frame visits a bounded number of them, so a pass over a World
// full of them shows in no single frame. A pass over a few members ends in
// the frame it starts.
#pragma once

#include <algorithm>
#include <cstddef>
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

// The ids of a frame's share, asked of the set in one call and handed out
// one by one. They stay what one-by-one asks would give while no set
// changes and no record is added or moved (a visit may do either: then the
// rest is asked again).
class SweepIds {
public:
    SweepIds(const World& w, PersonSetKind set, bool members) : w_(w), set_(set), members_(members) {}

    // The next id from `from` on, not taken; 0 when none.
    uint32_t Peek(uint32_t from, uint32_t wanted) {
        for (;;) {
            if (next_ == count_) {
                // The ids the set names (for a pass over members, those
                // that still fit: one that no longer does leaves the set
                // now, so that no later pass reads it again); whether a
                // member still fits is read again below, just before it is
                // handed out. Ids already passed over in this frame are not
                // asked again.
                count_ =
                    NextIdsInSet(w_, set_, std::max(from, after_), members_, ids_, std::min<size_t>(wanted, kCapacity));
                next_ = 0;
                Note();
                if (count_ == 0) return 0;
                after_ = ids_[count_ - 1] + 1;
            }
            const uint32_t id = ids_[next_];
            // A named record that no longer fits (or that an earlier visit
            // of this frame changed so) is passed over, as a one-by-one ask
            // would pass over it.
            if (!members_ || FitsPersonSet(w_.persons[id - 1], set_)) return id;
            ++next_;
        }
    }
    void Take() { ++next_; }
    // After a visit: what it changed makes the rest be asked again.
    void AfterVisit() {
        if (version_ != PersonSetsVersion() || records_ != w_.persons.data() || size_ != w_.persons.size()) {
            next_ = count_ = 0;
            after_ = 0;
        }
    }

private:
    static constexpr size_t kCapacity = 33;
    void Note() {
        version_ = PersonSetsVersion();
        records_ = w_.persons.data();
        size_ = w_.persons.size();
    }
    const World& w_;
    PersonSetKind set_;
    bool members_;
    uint32_t ids_[kCapacity] = {};
    size_t count_ = 0;
    size_t next_ = 0;
    uint32_t after_ = 0;  // the id after the last one asked of the set
    uint64_t version_ = 0;
    const PersonRecord* records_ = nullptr;
    size_t size_ = 0;
};

namespace record_sweep_detail {
// A frame's share of a pass over the ids SweepIds(w, set, members) gives:
// `take`(id) tells whether the id is visited; every id given counts towards
// the share.
template <typename Take, typename Visit>
bool ContinueShare(RecordSweep& sweep, const World& w, PersonSetKind set, bool members, Take take, Visit visit,
                   uint32_t perFrame) {
    if (!sweep.running) return true;
    RefreshPersonSets(w, set);
    SweepIds ids(w, set, members);
    for (uint32_t visited = 0;; ++visited) {
        // One more than the share: whether an id is left after it.
        const uint32_t id = ids.Peek(sweep.nextId, perFrame - visited + 1);
        if (id == 0) break;
        if (visited == perFrame) return false;
        ids.Take();
        sweep.nextId = id + 1;
        if (!take(id)) continue;
        if (!visit(w.persons[id - 1])) {
            sweep.running = false;
            return true;
        }
        ids.AfterVisit();
    }
    sweep.running = false;
    return true;
}
}  // namespace record_sweep_detail

// The next share of the pass: `visit`(record) for each member in id order;
// a visit that returns false ends the pass there. True when the pass ended
// in this frame (or none runs). The records are read through the const
// table: a visit that writes takes its record writable for that write only,
// so a pass that finds nothing to do leaves nothing for the autosave to copy.
template <typename Visit>
bool ContinueRecordSweep(RecordSweep& sweep, const World& w, PersonSetKind set, Visit visit,
                         uint32_t perFrame = kSweepVisitsPerFrame) {
    return record_sweep_detail::ContinueShare(
        sweep, w, set, true, [](uint32_t) { return true; }, visit, perFrame);
}

// The same pass for a visit that most members cannot want, as it tells from
// the id alone: `wanted`(id) is asked first, and an id it refuses counts
// towards the frame's share without its record being read.
template <typename Wanted, typename Visit>
bool ContinueRecordSweepOf(RecordSweep& sweep, const World& w, PersonSetKind set, Wanted wanted, Visit visit,
                           uint32_t perFrame = kSweepVisitsPerFrame) {
    return record_sweep_detail::ContinueShare(
        sweep, w, set, false, [&](uint32_t id) { return wanted(id) && IsPersonInSet(w, set, id); }, visit, perFrame);
}

// The same pass where what a visit may want is told 64 ids at a time:
// `wantedWord`(i) has bit b set when id i * 64 + b may be wanted. The set's
// bits are walked a word at a time: the ids the word names count towards
// the frame's share by their number, and only the wanted ones are looked at
// one by one (a share passes through a word or two where it would ask the
// set and `wanted` sixteen times).
template <typename WantedWord, typename Visit>
bool ContinueRecordSweepOfWords(RecordSweep& sweep, const World& w, PersonSetKind set, WantedWord wantedWord,
                                Visit visit, uint32_t perFrame = kSweepVisitsPerFrame) {
    if (!sweep.running) return true;
    RefreshPersonSets(w, set);
    const auto wanted = [&wantedWord](uint32_t id) { return ((wantedWord(id / 64) >> (id % 64)) & 1u) != 0; };
    size_t last = 0;
    const uint64_t* bits = PersonSetBits(w, set, last);
    if (bits == nullptr) return ContinueRecordSweepOf(sweep, w, set, wanted, visit, perFrame);
    uint32_t visited = 0;
    size_t id = std::max<uint32_t>(sweep.nextId, 1);
    while (id <= last) {
        const size_t index = id / 64;
        uint64_t word = bits[index] & (~uint64_t{0} << (id % 64));
        if (index == last / 64 && last % 64 != 63) word &= (uint64_t{1} << (last % 64 + 1)) - 1;
        if (word == 0) {
            id = (index + 1) * 64;
            continue;
        }
        if (visited == perFrame) return false;  // a named id is left for the next frame
        // The named ids of this word that fit in the frame's share.
        uint64_t share = word;
        const uint32_t room = perFrame - visited;
        if (static_cast<uint32_t>(__builtin_popcountll(word)) > room) {
            share = 0;
            for (uint32_t k = 0; k < room; ++k) {
                share |= word & (~word + 1);
                word &= word - 1;
            }
        }
        const uint64_t hits = share & wantedWord(static_cast<uint32_t>(index));
        if (hits == 0) {
            visited += static_cast<uint32_t>(__builtin_popcountll(share));
            id = index * 64 + (63 - static_cast<size_t>(__builtin_clzll(share))) + 1;
            sweep.nextId = static_cast<uint32_t>(id);
            continue;
        }
        // The first wanted id: the named ids up to it are passed, it is
        // looked at, and the walk reads the set again after it (a visit may
        // change the sets).
        const uint32_t bit = static_cast<uint32_t>(__builtin_ctzll(hits));
        const uint64_t upTo = bit == 63 ? ~uint64_t{0} : (uint64_t{1} << (bit + 1)) - 1;
        visited += static_cast<uint32_t>(__builtin_popcountll(share & upTo));
        const uint32_t hit = static_cast<uint32_t>(index * 64 + bit);
        sweep.nextId = hit + 1;
        id = hit + 1;
        if (!IsPersonInSet(w, set, hit)) continue;
        if (!visit(w.persons[hit - 1])) {
            sweep.running = false;
            return true;
        }
        bits = PersonSetBits(w, set, last);
        if (bits == nullptr) break;
    }
    // Records the sets have not read yet (or no longer serve), id by id.
    return ContinueRecordSweepOf(sweep, w, set, wanted, visit, perFrame - visited);
}
