// Save profiles: which saved world is bound to the game's current save.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/paths.h"

enum PendingProfile : uint8_t { PENDING_NONE = 0, PENDING_NEW_GAME = 1, PENDING_LOADED_SAVE = 2 };

extern uint8_t worldActive;  // a profile is bound and the World may be used
extern uint8_t worldDirty;   // the World changed since it was last written
extern PendingProfile pendingProfile;
extern std::string activeProfileKey;  // empty = the new-game profile
extern WidePath livePath;
extern WidePath pendingSavePath;

// Binds the pending profile (the tick calls it while one is pending).
void ApplyPendingProfile();
// Writes the World to the active profile's live archive now; never throws.
bool SaveArchive();
// The restart hook's work before the game's own restart or new game.
void RunRestartSteps();
// Start-up: an empty World, no profile bound, the new-game profile pending.
void ResetWorldForStartup();
// state\worlds\<key>\live.dat, or state\worlds\new-game\live.dat for "".
WidePath LiveSavePath(const WidePath& state, const std::string& key);
