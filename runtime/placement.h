// Searches for a place where a person can stand or appear: a grounded spawn
// point, the nearest pedestrian path node, an arrival point out of the
// player's sight, the nearest house entrance. All fail soft (false) on missing
// game data; a failed search may have changed the caller's point, which the
// caller then does not use.
#pragma once

#include "runtime/host/game.h"
#include "runtime/world_queries.h"

// Free room a standing person needs (sphere radius, m).
constexpr float kStandingRoomRadius = 0.45f;
constexpr float kSidewalkRoomRadius = 0.5f;

// Grounds the point: probes the ground from 1 m (exact) or 3 m (loose) above
// it, fails when the ground is missing, not finite, or farther than 1 m from
// point.z - 1 (exact) or 4 m from point.z (loose); then sets point.z to 1 m
// above the ground and succeeds when that spot is free (ignoring
// ignoredEntity).
bool FindGroundedSpawnPoint(host::HostVec3& point, host::HostAddress ignoredEntity, bool exact);
// The nearest usable pedestrian path node at least 3 m and less than `radius`
// from (x, y, z), within 4 m of height, on ground no more than 1.5 m off and
// with free room; out is 1 m above that ground. Ties keep the first found.
bool FindSidewalkPoint(float x, float y, float z, host::HostAddress ignoredEntity, host::HostVec3& out, float radius);
// Where an absent person can appear near the target without being seen doing
// so. Strict: 12..22 m offsets, a clear line to the target, 8 m from the
// reference ped and off screen. Relaxed: 30..55 m offsets, 30 m from the
// reference ped, sight and screen not asked.
bool FindSafeArrivalPoint(float targetX, float targetY, float targetZ, host::HostAddress referencePed,
                          host::HostVec3& out, bool relaxed);
// A house entrance (flag 0x1000 or a name beginning "BURHOUS") whose interior
// (its link's area, else its own) is a house area 1..18: the centre of its
// rectangle at its z.
bool HouseEntranceCentre(host::HostAddress entrance, host::HostVec3& centre);
// The nearest house entrance (flag 0x1000 or a name beginning "BURHOUS",
// interior area 1..18) within 350 m and less than 8 m of height; its reference
// and the centre of its rectangle at its z.
bool FindNearestHouseEntrance(float x, float y, float z, EntranceRef& outRef, host::HostVec3& outCentre);
