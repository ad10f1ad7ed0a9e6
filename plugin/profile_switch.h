// Switching the bound World: the pending profile the tick binds, the restart
// hook's steps and the phone's import of the legacy world. Each ends every
// running feature around the switch.
#pragma once

// Binds the pending profile (the tick calls it while one is pending).
void ApplyPendingProfile();
// The restart hook's work before the game's own restart or new game.
void RunRestartSteps();
// The phone's import confirmation: binds the legacy World to the active
// profile, saves it and shows the settings page with the outcome as notice.
void ImportLegacyWorld();
