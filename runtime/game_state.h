// What every feature reads of the game's time and story: deadlines on the
// millisecond tick clock, and whether a story mission or script is running.
#pragma once

#include <cstdint>

// True when deadline is 0 or not ahead of now (wrap-safe over 32 bits).
bool IsTickReached(uint32_t now, uint32_t deadline);
// A story mission is on: the mission flag, the mission function or a busy script.
bool IsStoryActive();
bool IsHostScriptBusy();

// The game's own solicitation of the player is switched off (the code patch
// is in place); kept by the hook that writes the patch, which also counts
// the times it went on (no solicitation of the game's can start while it
// stays on, so only one that started before is left to clear).
extern bool solicitationGuardOn;
extern uint32_t solicitationGuardTurnsOn;
