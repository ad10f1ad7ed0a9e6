// Ambient lines of persons near the player and the recognition approach.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"

// Keeps the game's own dealer prompt quiet while the plug-in talks (on) or
// gives it back (off).
void SuppressNativeDealerPrompt(const host::HostPool& pool, host::HostAddress player, bool suppress);
void CancelRecognitionApproach();
// Persons near the player comment on what they see.
void UpdateAmbientLines(const host::HostPool& pool, host::HostAddress player);
// The person is walking up to CJ to be recognised.
bool IsRecognitionApproachPerson(uint32_t identityId);
// Session reset: the ambient lines' cooldowns, timers and recent lines.
void ResetAmbientLinesForSession();
