#include "world/person_sets.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// A World up to this size is not kept in the sets: its queries read its
// records, as cheap as one share of a pass, and exact whatever changed them.
constexpr size_t kReadWholeUpTo = 1024;
constexpr size_t kSetCount = 4;

struct PersonSets {
    const PersonRecord* records = nullptr;  // the live World's storage when last read
    size_t recordsRead = 0;                 // records 1..n have been looked at
    bool stale = true;
    std::array<std::vector<uint64_t>, kSetCount> bits;  // by id
};

PersonSets& Sets() {
    static PersonSets sets;
    return sets;
}

void Place(PersonSets& s, const PersonRecord& p, uint32_t id) {
    for (size_t k = 0; k < kSetCount; ++k) {
        uint64_t& word = s.bits[k][id / 64];
        const uint64_t bit = uint64_t{1} << (id % 64);
        if (FitsPersonSet(p, static_cast<PersonSetKind>(k))) {
            word |= bit;
        } else {
            word &= ~bit;
        }
    }
}

void ReadFrom(PersonSets& s, const World& w, size_t first) {
    const size_t count = std::min(w.persons.size(), kMaxPersons);
    for (size_t i = first; i < count; ++i) Place(s, w.persons[i], static_cast<uint32_t>(i + 1));
    s.recordsRead = count;
}

// The first record from `from` to `last` (ids) that fits the set, read
// from the records themselves; 0 when none.
uint32_t FirstFitting(const World& w, PersonSetKind set, size_t from, size_t last) {
    for (size_t id = from; id <= last; ++id) {
        if (FitsPersonSet(w.persons[id - 1], set)) return static_cast<uint32_t>(id);
    }
    return 0;
}

}  // namespace

bool FitsPersonSet(const PersonRecord& p, PersonSetKind set) {
    if (set == PERSONS_CONTACTS) return p.journal != 0 || p.routineAssigned != 0;
    if (set == PERSONS_FEUDS) return p.feud != 0;
    if (set == PERSONS_GRUDGES) return p.stance != 0;
    constexpr uint32_t kPartnerLevel = 3;
    return p.romanceLevel == kPartnerLevel || p.commitment != 0 || p.ceremonyVenue != 0 || p.partnerSince != 0 ||
           p.lastRelationshipTalk != 0 || p.engagedAt != 0 || p.marriedAt != 0;
}

void NotePersonChanged(const World& w, uint32_t id) {
    PersonSets& s = Sets();
    if (&w != &world || s.stale || w.persons.data() != s.records || id == 0 || id > s.recordsRead ||
        id > w.persons.size()) {
        return;  // read whole at the next refresh
    }
    Place(s, w.persons[id - 1], id);
}

void RefreshPersonSets(const World& w) {
    if (&w != &world) return;
    PersonSets& s = Sets();
    if (s.bits[0].empty()) {
        // Room for every identity once: no allocation while the game runs.
        for (auto& set : s.bits) set.assign(kMaxPersons / 64 + 1, 0);
    }
    const size_t count = std::min(w.persons.size(), kMaxPersons);
    if (count <= kReadWholeUpTo) {
        // A small World is read from its records by every query instead, so
        // it is exact whatever changed it; it is read whole once it grows.
        s.stale = true;
        return;
    }
    if (s.stale || w.persons.data() != s.records || count < s.recordsRead) {
        for (auto& set : s.bits) std::fill(set.begin(), set.end(), 0);
        s.records = w.persons.data();
        s.stale = false;
        ReadFrom(s, w, 0);
        return;
    }
    ReadFrom(s, w, s.recordsRead);
}

uint32_t NextPersonInSet(const World& w, PersonSetKind set, uint32_t from) {
    if (from == 0) from = 1;
    const size_t count = std::min(w.persons.size(), kMaxPersons);
    PersonSets& s = Sets();
    if (&w != &world || s.stale || w.persons.data() != s.records) return FirstFitting(w, set, from, count);
    std::vector<uint64_t>& bits = s.bits[set];
    const size_t last = std::min(count, s.recordsRead);
    size_t id = from;
    while (id <= last) {
        uint64_t word = bits[id / 64] >> (id % 64);
        if (word == 0) {
            id = (id / 64 + 1) * 64;
            continue;
        }
        id += static_cast<size_t>(__builtin_ctzll(word));
        if (id > last) break;
        if (FitsPersonSet(w.persons[id - 1], set)) return static_cast<uint32_t>(id);
        bits[id / 64] &= ~(uint64_t{1} << (id % 64));  // no longer fits
        ++id;
    }
    // Records added since the last refresh are not in the sets yet.
    return FirstFitting(w, set, std::max<size_t>(from, last + 1), count);
}

bool IsPersonInSet(const World& w, PersonSetKind set, uint32_t id) {
    if (id == 0 || id > w.persons.size()) return false;
    const PersonSets& s = Sets();
    const bool served = &w == &world && !s.stale && w.persons.data() == s.records &&
                        w.persons.size() > kReadWholeUpTo && id <= s.recordsRead;
    if (served && ((s.bits[set][id / 64] >> (id % 64)) & 1u) == 0) return false;
    return FitsPersonSet(w.persons[id - 1], set);
}

void ResetPersonSets() { Sets().stale = true; }
