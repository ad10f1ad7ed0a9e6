// The few records that the World's recurring passes are about, kept as sets
// of ids so that a pass visits them and not every record of a full World:
// - contacts: persons in CJ's journal or with a routine of their own;
// - romances: a partner (romance level 3) or anyone with a commitment block;
// - feuds: persons at feud with CJ;
// - grudges: persons with a grudge stance towards CJ;
// - hit: persons a vehicle hit (and no rescue healed since);
// - blank: records that hold nothing of CJ, the ones recycling may reuse.
// A set may hold an id whose record no longer fits (it is dropped when it is
// next met); code that makes a record of the live World fit a set calls
// NotePersonChanged. Records added at the end are looked at when the sets
// are next refreshed, a World put in place of the live one is read afresh,
// and the queries of a small World read its records. Contacts, romances,
// feuds, grudges and hit persons are refreshed together; the blank set on its own, so
// that the recurring passes never read what only recycling needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/world.h"

enum PersonSetKind : uint32_t {
    PERSONS_CONTACTS = 0,
    PERSONS_ROMANCES = 1,
    PERSONS_FEUDS = 2,
    PERSONS_GRUDGES = 3,
    PERSONS_HIT = 4,
    PERSONS_BLANK = 5
};

// Whether the record remembers nothing of CJ: no field of its relation to
// him, its family origin, community memory, commitment or personal story.
bool HoldsNothingOfCj(const PersonRecord& r);
// Whether the record belongs in the set: a contact is in the journal or has
// a routine; a romance is a partner (romance level 3) or holds any field of
// the commitment block; a feud has its feud flag; a grudge has a stance; a
// hit person has the minute of a vehicle's hit; a blank record holds nothing
// of CJ.
bool FitsPersonSet(const PersonRecord& p, PersonSetKind set);
// Whether person `id` of `w` belongs in the set, its record read only when
// the set holds it (or when the sets do not serve: another World, a small
// one, one not read yet). Does not refresh the sets: cheap enough for every
// frame.
bool IsPersonInSet(const World& w, PersonSetKind set, uint32_t id);
// The record `id` of `w` may fit a set now (only the live World's sets are
// kept).
void NotePersonChanged(const World& w, uint32_t id);
// Brings `set` (and the sets refreshed with it) up to date with `w`; a pass
// calls it before it walks.
void RefreshPersonSets(const World& w, PersonSetKind set = PERSONS_CONTACTS);
// The first member of `set` whose id is `from` or above, 0 when none. For a
// World other than the live one the records themselves are walked.
uint32_t NextPersonInSet(const World& w, PersonSetKind set, uint32_t from);
// The same, passing over the ids whose bit is set in `skip` (by id, 64 a
// word; ids past its end are not passed over) without reading their
// records.
uint32_t NextPersonInSetSkipping(const World& w, PersonSetKind set, uint32_t from, const std::vector<uint64_t>& skip);
// Up to `max` ids from `from` on, in id order, into `out`; how many. With
// `members` they are those NextPersonInSet gives one by one (an id whose
// record no longer fits leaves the set); without, the ids the set names,
// their records not read (a member or a record that no longer fits:
// IsPersonInSet tells): one call for a frame's share of a pass. For a World
// other than the live one the records themselves are walked.
size_t NextIdsInSet(const World& w, PersonSetKind set, uint32_t from, bool members, uint32_t* out, size_t max);
// The bits of `set` when the sets serve `w` (the live World, read whole):
// id i is bit i % 64 of word i / 64, and `last` is the highest id they
// cover (records past it are not in the sets yet); nullptr when they do not
// serve it (its queries read the records).
const uint64_t* PersonSetBits(const World& w, PersonSetKind set, size_t& last);
// Changes whenever a set's bits change or the sets are read afresh: ids
// taken from the sets before are still those the sets give while it stays.
uint64_t PersonSetsVersion();
// The first member of `set`, in id order, for which `pred`(record) holds;
// 0 when none. The sets are refreshed first.
template <typename Pred>
uint32_t FirstPersonInSet(const World& w, PersonSetKind set, Pred pred) {
    RefreshPersonSets(w, set);
    for (uint32_t id = NextPersonInSet(w, set, 1); id != 0; id = NextPersonInSet(w, set, id + 1)) {
        if (pred(w.persons[id - 1])) return id;
    }
    return 0;
}
// `visit`(record) for each member of `set` in id order, the sets refreshed
// first.
template <typename Visit>
void ForEachPersonInSet(const World& w, PersonSetKind set, Visit visit) {
    FirstPersonInSet(w, set, [&visit](const PersonRecord& p) {
        visit(p);
        return false;
    });
}
// A safety net for changes no code noted: the next `records` records of the
// live World (from where the last re-check stopped, wrapping) that fit `set`
// join it. Only records the set has read are looked at.
void RecheckPersonSet(const World& w, PersonSetKind set, uint32_t records);
// How many records have joined `set` so far: while it stays, no record has
// come to fit the set (as far as the set knows).
uint64_t PersonSetJoins(PersonSetKind set);
// The next refresh reads the World afresh.
void ResetPersonSets();
