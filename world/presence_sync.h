// Presence sync: a bound ped's state copied into its person's record, and who
// hurt the person.
#pragma once

#include "runtime/host/game.h"
#include "world/world.h"

// Health change beyond this counts as damage.
constexpr float kDamageHealthDrop = 0.5f;
// An offender brought down to this health or below counts as stopped.
constexpr float kOffenderStoppedHealth = 25.0f;

void SyncRecordFromPed(PersonRecord& record, host::HostAddress ped);
