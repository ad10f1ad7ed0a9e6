// The CLEO build's front-end: binding to CLEO when the library is attached,
// and the two callbacks that start the plug-in and run its frames.
#pragma once

#include <cstdint>

#include "runtime/host/os.h"

// CLEO's callback ids: once the game is ready, and once per game frame.
inline constexpr uint32_t kCleoCallbackAfterInit = 11;
inline constexpr uint32_t kCleoCallbackTick = 14;

// The library's process attach: binds to CLEO, checks its version and
// registers the callbacks at the given entry addresses. False refuses the
// module (the loader unloads it).
bool CleoLibraryAttach(host::ModuleHandle module, uintptr_t initEntry, uintptr_t tickEntry);
// Callback 11: starts the plug-in once.
void CleoInitCallback();
// Callback 14: starts the plug-in if that has not happened yet, then one
// frame of it.
void CleoTickCallback();

// Back to a freshly loaded library (the simulated game's new process).
void ResetCleoFrontForNewProcess();
