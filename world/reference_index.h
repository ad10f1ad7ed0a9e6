// Which identities something in the World points at, for the recycling of
// records: a record another record, a connection or a list names is never
// reused. Kept up to date as the World changes, so that asking costs no walk
// over every record and connection:
// - the records' own references (family root, incident victim and source,
//   news source) are counted per identity; code that changes those fields of
//   a record already in the World calls NoteRecordReferences, records added
//   at the end are counted when they are first seen;
// - connections are only ever appended, so each is counted once;
// - the small lists (request, news, sightings, appointments, mailbox,
//   consequences) are read again at every refresh.
// One World is indexed at a time (the process-wide one): another World, or
// one bound in its place (a load, a profile switch: they reset the index),
// is counted afresh.
#pragma once

#include <cstdint>
#include <vector>

#include "world/world.h"

// The reference fields of the record `id` have changed (or may have).
void NoteRecordReferences(uint32_t id);
// Brings the index up to date with `w`.
void RefreshReferenceIndex(const World& w);
// Whether anything in the World pointed at `id` at the last refresh.
bool IsIdentityReferenced(uint32_t id);
// How many connections of `w` name `id`: `w` must be the process-wide
// World (the one indexed), whose connections are only ever appended.
uint32_t IndexedConnectionCount(const World& w, uint32_t id);
// The indexes into `w.connections` of the connections naming `id`, oldest
// first (`w` the live World, as above).
void IndexedConnectionsOf(const World& w, uint32_t id, std::vector<uint32_t>& out);
// How many records of `w` have `id` as their family root, `w` brought up to
// date first (`w` the live World, as above).
uint32_t IndexedRelativeCount(const World& w, uint32_t id);
// Forgets everything counted: the next refresh counts the World afresh.
void ResetReferenceIndex();
