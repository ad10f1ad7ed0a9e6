// Appointments with known persons: invitations and venues.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/host/game.h"
#include "world/world_lists.h"

// Some appointment of the World is scheduled or due.
bool AnyMeetingPending();
// Invites the selected contact to a meeting for the chosen activity.
void InviteToMeeting(host::HostAddress player);
// The text key of the venue nearest a meeting point; empty when none is near.
std::string VenueKeyNear(float x, float y);
// The appointment is scheduled or due.
bool IsMeetingActive(const Appointment& appointment);
// Forgets every person's invitation cooldown.
void ClearInviteCooldowns();
