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
// The record of `w` nearest to (x, y) in the plane, its squared distance
// (as dx * dx + dy * dy in float) strictly below `limitSq`, that `fits`:
// of equally near ones the lowest id. This is what a walk over the records in
// id order that keeps only a strictly nearer one finds. 0 when none.
uint32_t NearestPersonWhere(const World& w, float x, float y, float limitSq, PersonFits fits, const void* ctx);

template <typename Fits>
uint32_t NearestPerson(const World& w, float x, float y, float limitSq, const Fits& fits) {
    return NearestPersonWhere(
        w, x, y, limitSq,
        [](const PersonRecord& record, const void* ctx) { return (*static_cast<const Fits*>(ctx))(record); }, &fits);
}
