// The live World's records by the map cell of their last known position, so
// that "the nearest person who ..." costs the cells around a point instead of
// a walk over every record of a full World. Kept up to date as the World
// changes, like the reference index:
// - records added at the end are filed when the index next looks at the
//   World (their position is read then);
// - code that moves a record already in the live World (presence, a recycled
//   record, a generated relative) calls NotePersonMoved;
// - a World put in place of the live one (a load, a profile switch) is filed
//   afresh.
// Another World (a copy, a load being checked, a test's own) is walked.
#pragma once

#include <cstdint>

#include "world/world.h"

// The plane is cut into 64-unit cells over -3072..3072; points beyond that
// fall into the edge cells, which only ever brings cells closer.
constexpr float kPositionCellOrigin = -3072.0f;
constexpr float kPositionCellSize = 64.0f;
constexpr int32_t kPositionCellSide = 96;

// The record `id` of `w` may stand somewhere else now (only the live World's
// records are filed).
void NotePersonMoved(const World& w, uint32_t id);
// Files the live World's records not filed yet (all of them after a reset).
void RefreshPositionIndex(const World& w);
// Forgets every filing: the next look files the World afresh.
void ResetPositionIndex();

// Whether `fits`(record, ctx) holds for a candidate; asked only of a record
// nearer than the best one so far.
using PersonFits = bool (*)(const PersonRecord& record, const void* ctx);
// The nearest record as NearestPerson below, looked for in the cells around
// (x, y) of the live World, ring by ring until no cell left can hold a
// nearer point (only the records within reach are read, however many there
// are): true with `found` set (0 none), or false for another World, `found`
// then left as it was.
bool NearestPersonByCells(const World& w, float x, float y, float limitSq, PersonFits fits, const void* ctx,
                          uint32_t& found);

// The record of `w` nearest to (x, y) in the plane, its squared distance
// (as dx * dx + dy * dy in float) strictly below `limitSq`, for which
// `fits`(record) and `room`(record) hold: of equally near ones the lowest id.
// This is what a walk over the records in id order that keeps only a
// strictly nearer one finds, and what it does for a World not filed:
// `fits` (the record's own fields) asked first, `room` (a count kept
// elsewhere) only of a record that would win. 0 when none.
template <typename Fits, typename Room>
uint32_t NearestPerson(const World& w, float x, float y, float limitSq, const Fits& fits, const Room& room) {
    uint32_t found = 0;
    const auto both = [&fits, &room](const PersonRecord& record) { return fits(record) && room(record); };
    using Both = decltype(both);
    const PersonFits thunk = [](const PersonRecord& record, const void* ctx) {
        return (*static_cast<const Both*>(ctx))(record);
    };
    if (NearestPersonByCells(w, x, y, limitSq, thunk, &both, found)) return found;
    float best = limitSq;
    for (const PersonRecord& r : w.persons) {
        if (!fits(r)) continue;
        const float dx = r.position[0] - x;
        const float dy = r.position[1] - y;
        const float d = dx * dx + dy * dy;
        if (d < best && room(r)) {
            best = d;
            found = r.id;
        }
    }
    return found;
}
