// Appointments with known persons: who may be invited, the invitation from
// the phone, the World's appointment list and the fixed venues meetings are
// held at.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/host/game.h"
#include "world/venues.h"
#include "world/world.h"

// The venue table holds this many rows.
constexpr size_t kVenueCount = 13;

// The countdowns of an invitation to a venue, and to a free spot nearby (ms).
constexpr uint32_t kVenueStartMs = 20000;
constexpr uint32_t kVenueGraceMs = 480000;
constexpr uint32_t kSpotStartMs = 15000;
constexpr uint32_t kSpotGraceMs = 300000;
// The same person may be invited again this long after an invitation (ms).
constexpr uint32_t kInviteCooldownMs = 60000;
// Radius of the sidewalk search around a meeting point (m).
constexpr float kMeetingSidewalkRadius = 65.0f;
// Below this squared speed a car counts as standing.
constexpr float kStillCarSpeedSq = 0.0009f;

// Tick before which a person cannot be invited again, by identity; memory only.
extern std::unordered_map<uint32_t, uint32_t> inviteCooldowns;
// Forgets every person's invitation cooldown.
void ClearInviteCooldowns();

// State is scheduled or due.
bool IsMeetingActive(const Appointment& appointment);
// Some appointment of the World is scheduled or due.
bool AnyMeetingPending();
bool IsInvitable(const PersonRecord& person);
// Why the person cannot be invited now ("" when free). Changes nothing: the
// contact limit is tested on a copy of the record.
std::string InviteReplyKey(const World& world, uint32_t identityId);
// The phone's invitation of its selected contact to its chosen activity;
// answers through the phone's notice.
void InviteToMeeting(host::HostAddress playerPed);
// A scheduled appointment with activity 0 for the person, reusing the person's
// inactive entry or, with 8 entries, the first inactive one. False when the
// person cannot be invited, already has an active one, or all 8 are active.
bool AddAppointment(World& world, uint32_t identityId, float x, float y, float z, uint32_t msUntilStart,
                    uint32_t graceMs);

// The venue of an activity near (x, y): the pool hall, the nearest food place,
// or one of the three nearest venues 120 m to 4 km away; null when none.
const VenueRow* PickVenue(float x, float y, uint32_t seed, uint32_t activity);
const VenueRow* PickFallbackVenue(float x, float y, uint32_t seed);
// Wedding venue of a choice 1..3 (0 counts as 1, larger values wrap).
const VenueRow& CeremonyVenue(uint32_t choice);
// Key of the first venue closer than 60 m (plane distance), else "".
std::string VenueKeyNear(float x, float y);
// Index of the nearest venue strictly closer than `radius` (plane), -1 none.
int32_t NearestVenueWithin(float x, float y, float radius);
