// Questions about a person that features outside the World ask.
#pragma once

#include <cstdint>
#include <string>

#include "world/households.h"

// The person's ped is present and near the player.
// The identity's bound ped is alive, in the player's area and within 30
// units of the player.
constexpr float kNearPlayerDistanceSq = 900.0f;
bool IsIdentityNearPlayer(uint32_t identityId);
// The person and CJ know each other: its name learned, in the journal,
// helped, out together, or one of CJ's own gang.
bool IsAcquainted(const PersonRecord& person);
