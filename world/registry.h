// The registry of ambient pedestrians: identities bound to live game peds,
// and the index of present persons by 128-unit map cell.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"
#include "world/person_sets.h"
#include "world/world.h"

struct PedBinding {
    PedRef ped;
    uint32_t identityId = 0;
};

// The runtime index of bindings, never saved. An identity is bound to at most
// one ped and a pool slot to at most one identity.
struct PedBindings {
    // By pool index (grown to the highest bound slot); identityId 0 is an
    // unbound slot. The pool has a few hundred slots at most.
    std::vector<PedBinding> byPed;
    // By identity (1..kMaxPersons, sized once): the pool index + 1 of its
    // ped, 0 unbound. A binding made or dropped allocates nothing.
    std::vector<uint16_t> byIdentity;
};
extern PedBindings pedBindings;

constexpr float kSpatialCellSize = 128.0f;

// Records start to be reused from this many on.
constexpr size_t kRecycleThreshold = 12000;
// Records each frame between registration passes re-reads for the blank set
// (14 frames of a pass's 15 at 60 fps: a full World of 32768 in about 56 s,
// 12000 in 21 s). Each is a read from memory (about 30 ns at a full World),
// so no frame pays much for it.
constexpr uint32_t kBlankRecheckPerFrame = 10;
// Reattachment: the ped within this plane distance (squared) and height of the
// record's last position.
constexpr float kReattachPlaneDistanceSq = 900.0f;
constexpr float kReattachHeight = 4.0f;

// Cell key of a position: (floor(y / 128), floor(x / 128)) as 32-bit integers.
uint64_t SpatialCellKey(float x, float y);
uint64_t SpatialCellKeyOf(int32_t cellX, int32_t cellY);

bool IsEligibleAmbientPed(host::HostAddress ped, host::HostAddress player);
bool IsHeldPed(host::HostAddress ped);
uint32_t PersonIdForPed(const PedRef& ped);
// The identity bound to pool slot `poolIndex`, 0 when none; the slot's ped
// is not checked (PersonIdForPed does that).
uint32_t BoundIdentityAt(int32_t poolIndex);
// A live ped of the pool bound to a person of the World.
struct BoundPed {
    host::HostAddress ped = 0;
    PedRef ref;
    uint32_t identity = 0;  // 1..persons
};
// Slot `index` of the pool as a bound ped; false for a free slot or a ped
// whose person is not (or no longer) in the World.
bool BoundPedAt(const host::HostPool& pool, int32_t index, BoundPed& out);
// The same for a slot bound to a member of `set` (world/person_sets.h); a
// slot bound to no member is not read from the pool.
bool BoundPedInSetAt(const host::HostPool& pool, int32_t index, PersonSetKind set, BoundPed& out);
bool FindPedForIdentity(uint32_t id, PedRef& out);
// The pool slot of the ped bound to the identity, -1 when none.
int32_t BoundSlotOf(uint32_t id);
// Changes with every binding made or dropped and with every registration
// pass: while it stays, the slots bound to each identity are the same (a
// list of bound slots kept by a feature is still right).
uint64_t RegistrationRevision();
bool IsIdentityBound(uint32_t id);
bool BindPedToIdentity(const PedRef& ped, uint32_t id);
void UnbindIdentityFromPed(int32_t poolIndex);
void UpdatePersonCell(const PersonRecord& person);
// Takes a person out of the index (a recycled record that is not present).
void UnfilePerson(uint32_t id);
// The tick's pass: stale bindings dropped and new peds given their identity;
// the presence of the peds bound before it is read by
// ContinueRegistrationPass over the frames after it (a share each frame), so
// that no frame reads them all; and in a World where records are recycled,
// the new peds that are no known person get their records in the frame after
// the pass, so that the pass's frame does not also search for them.
void RunRegistrationPass(const host::HostPool& pool, host::HostAddress player);
// A frame's share of the pass: the records of the last pass's new peds (in
// the first frame after it), the presence of a few bound peds, and (in a
// World where records are recycled) a few records re-read for the blank set.
void ContinueRegistrationPass(const host::HostPool& pool);
// Appends the identities filed in the cell to `out` (in no set order).
void CollectCellIdentities(int32_t cellX, int32_t cellY, std::vector<uint32_t>& out);
// How many persons the index of present persons holds, and in how many
// cells.
size_t FiledPersonCount();
size_t FiledCellCount();

// Empties both binding maps (a session reset).
void ResetPedBindings();
// Empties the index of present persons.
void ResetSpatialIndex();
