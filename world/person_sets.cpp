#include "world/person_sets.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// A World up to this size is not kept in the sets: its queries read its
// records, as cheap as one share of a pass, and exact whatever changed them.
constexpr size_t kReadWholeUpTo = 1024;
constexpr size_t kSetCount = 6;

// Sets read together and what of the live World they have read: contacts,
// romances, feuds, grudges and hit persons, which the recurring passes
// refresh, and the blank set on its own (only the recycling of records reads
// it, and only in a big World).
struct SetGroup {
    PersonSetKind first;
    PersonSetKind last;
    const PersonRecord* records = nullptr;  // the live World's storage when last read
    size_t recordsRead = 0;                 // records 1..n have been looked at
    bool stale = true;
};

struct PersonSets {
    std::array<SetGroup, 2> groups{SetGroup{PERSONS_CONTACTS, PERSONS_HIT}, SetGroup{PERSONS_BLANK, PERSONS_BLANK}};
    std::array<std::vector<uint64_t>, kSetCount> bits;  // by id
    std::array<uint64_t, kSetCount> joins{};            // clear bits set
    std::array<uint32_t, kSetCount> recheckNext{};      // the next id a re-check reads
    uint64_t version = 0;                               // a bit changed, or the sets were read afresh
};

PersonSets& Sets() {
    static PersonSets sets;
    return sets;
}

SetGroup& GroupOf(PersonSets& s, PersonSetKind set) { return s.groups[set == PERSONS_BLANK ? 1 : 0]; }

void Join(PersonSets& s, PersonSetKind set, uint32_t id) {
    uint64_t& word = s.bits[set][id / 64];
    const uint64_t bit = uint64_t{1} << (id % 64);
    if ((word & bit) == 0) {
        ++s.joins[set];
        ++s.version;
    }
    word |= bit;
}

void Leave(PersonSets& s, PersonSetKind set, uint32_t id) {
    uint64_t& word = s.bits[set][id / 64];
    const uint64_t bit = uint64_t{1} << (id % 64);
    if ((word & bit) == 0) return;
    word &= ~bit;
    ++s.version;
}

void Place(PersonSets& s, const SetGroup& g, const PersonRecord& p, uint32_t id) {
    for (uint32_t k = g.first; k <= g.last; ++k) {
        const auto set = static_cast<PersonSetKind>(k);
        if (FitsPersonSet(p, set)) {
            Join(s, set, id);
        } else {
            Leave(s, set, id);
        }
    }
}

void ReadFrom(PersonSets& s, SetGroup& g, const World& w, size_t first) {
    const size_t count = std::min(w.persons.size(), kMaxPersons);
    for (size_t i = first; i < count; ++i) Place(s, g, w.persons[i], static_cast<uint32_t>(i + 1));
    g.recordsRead = count;
}

bool Skipped(const std::vector<uint64_t>* skip, size_t id) {
    return skip != nullptr && id / 64 < skip->size() && ((*skip)[id / 64] >> (id % 64) & 1u) != 0;
}

// The first record from `from` to `last` (ids) that fits the set and is
// not skipped, read from the records themselves; 0 when none.
uint32_t FirstFitting(const World& w, PersonSetKind set, size_t from, size_t last,
                      const std::vector<uint64_t>* skip = nullptr) {
    for (size_t id = from; id <= last; ++id) {
        if (!Skipped(skip, id) && FitsPersonSet(w.persons[id - 1], set)) return static_cast<uint32_t>(id);
    }
    return 0;
}

// Whether the group's bits are those of the live World `w`.
bool Kept(const SetGroup& g, const World& w) { return &w == &world && !g.stale && w.persons.data() == g.records; }

}  // namespace

bool HoldsNothingOfCj(const PersonRecord& r) {
    // The fields at the record's start first: most records that hold
    // something show it there, so a search reads one cache line of them.
    if (r.meetings || r.knowledge || r.affinity || r.anger || r.streetTalks || r.lastReaction || r.familiarity ||
        r.encounters || r.helped || r.lastInteraction || r.journal || r.robbed || r.helpBits || r.grievance ||
        r.newsSource || r.newsKind || r.provocations || r.blocked || r.dates || r.nightsTogether || r.pregnancy ||
        r.feud || r.romanceLevel || r.familyRoot || r.familyRole) {
        return false;
    }
    // Community memory, commitment and personal story blocks.
    if (r.communityOpinion || r.space || r.recentContacts || r.lastContact || r.lastFavourDay || r.lastRescueDay ||
        r.incidentId || r.incidentVictim || r.incidentSource || r.incidentKind || r.incidentScope || r.incidentMinute ||
        r.lastTold || r.driveWarnings || r.lastVehicleHit) {
        return false;
    }
    if (r.commitment || r.ceremonyVenue || r.partnerSince || r.lastRelationshipTalk || r.engagedAt || r.marriedAt) {
        return false;
    }
    return !(r.grudge || r.severity || r.stance || r.demands || r.lifeState || r.lastStoryKind || r.lastStoryEvent ||
             r.nextReaction || r.lastPeace || r.nextLifeEvent || r.lifeUntil || r.lastAsk);
}

bool FitsPersonSet(const PersonRecord& p, PersonSetKind set) {
    if (set == PERSONS_CONTACTS) return p.journal != 0 || p.routineAssigned != 0;
    if (set == PERSONS_FEUDS) return p.feud != 0;
    if (set == PERSONS_GRUDGES) return p.stance != 0;
    if (set == PERSONS_HIT) return p.lastVehicleHit != 0;
    if (set == PERSONS_BLANK) return HoldsNothingOfCj(p);
    constexpr uint32_t kPartnerLevel = 3;
    return p.romanceLevel == kPartnerLevel || p.commitment != 0 || p.ceremonyVenue != 0 || p.partnerSince != 0 ||
           p.lastRelationshipTalk != 0 || p.engagedAt != 0 || p.marriedAt != 0;
}

void NotePersonChanged(const World& w, uint32_t id) {
    PersonSets& s = Sets();
    if (id == 0 || id > w.persons.size()) return;
    for (SetGroup& g : s.groups) {
        // A record not read yet is read at the group's next refresh, a World
        // not kept whole.
        if (Kept(g, w) && id <= g.recordsRead) Place(s, g, w.persons[id - 1], id);
    }
}

void RefreshPersonSets(const World& w, PersonSetKind set) {
    if (&w != &world) return;
    PersonSets& s = Sets();
    if (s.bits[0].empty()) {
        // Room for every identity once: no allocation while the game runs.
        for (auto& bits : s.bits) bits.assign(kMaxPersons / 64 + 1, 0);
    }
    SetGroup& g = GroupOf(s, set);
    const size_t count = std::min(w.persons.size(), kMaxPersons);
    if (count <= kReadWholeUpTo) {
        // A small World is read from its records by every query instead, so
        // it is exact whatever changed it; it is read whole once it grows.
        g.stale = true;
        return;
    }
    if (!Kept(g, w) || count < g.recordsRead) {
        for (uint32_t k = g.first; k <= g.last; ++k) std::fill(s.bits[k].begin(), s.bits[k].end(), 0);
        g.records = w.persons.data();
        g.stale = false;
        ++s.version;
        ReadFrom(s, g, w, 0);
        return;
    }
    ReadFrom(s, g, w, g.recordsRead);
}

namespace {
// The walk of the set's bits from `from`, passing over `skip`: up to `max`
// ids into `out`, in id order; how many. With `readRecords` a named id's
// record is read, and one that no longer fits leaves the set and is passed
// over; without, the named ids are given as they are.
size_t WalkSet(const World& w, PersonSetKind set, uint32_t from, const std::vector<uint64_t>* skip, bool readRecords,
               uint32_t* out, size_t max) {
    if (from == 0) from = 1;
    size_t n = 0;
    const size_t count = std::min(w.persons.size(), kMaxPersons);
    PersonSets& s = Sets();
    const SetGroup& g = GroupOf(s, set);
    size_t id = from;
    if (Kept(g, w)) {
        // The bits a word at a time: the ids up to the last record read.
        const std::vector<uint64_t>& bits = s.bits[set];
        const size_t last = std::min(count, g.recordsRead);
        const auto wordAt = [&bits, skip](size_t index) {
            uint64_t word = bits[index];
            if (skip != nullptr && index < skip->size()) word &= ~(*skip)[index];
            return word;
        };
        if (id <= last) {
            size_t index = id / 64;
            uint64_t word = wordAt(index) & (~uint64_t{0} << (id % 64));
            for (;;) {
                while (word == 0 && index < last / 64) word = wordAt(++index);
                if (word == 0) break;
                const size_t found = index * 64 + static_cast<size_t>(__builtin_ctzll(word));
                if (found > last) break;
                word &= word - 1;
                if (!readRecords || FitsPersonSet(w.persons[found - 1], set)) {
                    out[n++] = static_cast<uint32_t>(found);
                    if (n == max) return n;
                } else {
                    Leave(s, set, static_cast<uint32_t>(found));  // no longer fits
                }
            }
        }
        id = std::max<size_t>(from, last + 1);
    }
    // The rest (records not in the sets yet, or a World not kept) one by one.
    while (n < max) {
        const uint32_t next = FirstFitting(w, set, id, count, skip);
        if (next == 0) break;
        out[n++] = next;
        id = size_t{next} + 1;
    }
    return n;
}

uint32_t NextMember(const World& w, PersonSetKind set, uint32_t from, const std::vector<uint64_t>* skip,
                    bool readRecords) {
    uint32_t id = 0;
    WalkSet(w, set, from, skip, readRecords, &id, 1);
    return id;
}
}  // namespace

size_t NextIdsInSet(const World& w, PersonSetKind set, uint32_t from, bool members, uint32_t* out, size_t max) {
    return WalkSet(w, set, from, nullptr, members, out, max);
}

const uint64_t* PersonSetBits(const World& w, PersonSetKind set, size_t& last) {
    PersonSets& s = Sets();
    const SetGroup& g = GroupOf(s, set);
    if (!Kept(g, w) || w.persons.size() <= kReadWholeUpTo) return nullptr;
    last = std::min({w.persons.size(), kMaxPersons, g.recordsRead});
    return s.bits[set].data();
}

uint64_t PersonSetsVersion() { return Sets().version; }

uint32_t NextPersonInSet(const World& w, PersonSetKind set, uint32_t from) {
    return NextMember(w, set, from, nullptr, true);
}

uint32_t NextPersonInSetSkipping(const World& w, PersonSetKind set, uint32_t from, const std::vector<uint64_t>& skip) {
    return NextMember(w, set, from, &skip, true);
}

void RecheckPersonSet(const World& w, PersonSetKind set, uint32_t records) {
    PersonSets& s = Sets();
    const SetGroup& g = GroupOf(s, set);
    const size_t last = std::min(w.persons.size(), g.recordsRead);
    if (!Kept(g, w) || last == 0) return;  // read whole at its next refresh
    uint32_t& next = s.recheckNext[set];
    for (uint32_t n = 0; n < records && n < last; ++n) {
        if (next == 0 || next > last) next = 1;
        const uint32_t id = next++;
        if ((s.bits[set][id / 64] >> (id % 64) & 1u) == 0 && FitsPersonSet(w.persons[id - 1], set)) Join(s, set, id);
    }
}

bool IsPersonInSet(const World& w, PersonSetKind set, uint32_t id) {
    if (id == 0 || id > w.persons.size()) return false;
    PersonSets& s = Sets();
    const SetGroup& g = GroupOf(s, set);
    const bool served = Kept(g, w) && w.persons.size() > kReadWholeUpTo && id <= g.recordsRead;
    if (served && ((s.bits[set][id / 64] >> (id % 64)) & 1u) == 0) return false;
    return FitsPersonSet(w.persons[id - 1], set);
}

uint64_t PersonSetJoins(PersonSetKind set) { return Sets().joins[set]; }

void ResetPersonSets() {
    for (SetGroup& g : Sets().groups) g.stale = true;
    ++Sets().version;
}
