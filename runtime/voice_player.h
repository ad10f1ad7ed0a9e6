// The voice player: clips of the player, pedestrians and honor sounds.
#pragma once

#include "runtime/paths.h"

// Reads [Audio] and prepares playback; `settingsPath` may be empty.
void ConfigureAudio(const WidePath& stateDirectory, const WidePath& resourcesDirectory, const WidePath& settingsPath);
// Stops every channel and empties the queues.
void ResetVoicePlayer();
