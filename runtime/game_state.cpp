/*
 * Answers time and story questions from the host's state, keeping no deadlines itself.
 */
#include "runtime/game_state.h"

#include "runtime/host/game.h"

bool solicitationGuardOn = false;
uint32_t solicitationGuardTurnsOn = 0;

// Unsigned subtraction wraps: now 5 with deadline 0xFFFFFFFB gives 10, reached; deadline 10 gives
// 0xFFFFFFFB, not reached.
bool IsTickReached(uint32_t now, uint32_t deadline) { return deadline == 0 || now - deadline <= 0x7FFFFFFFu; }

bool IsHostScriptBusy() { return host::HostScriptStateBusy(); }

bool IsStoryActive() { return host::HostMissionFlagSet() || host::HostMissionFunctionBusy() || IsHostScriptBusy(); }
