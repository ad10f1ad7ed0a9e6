// Start-up of the plug-in: the host check, the single-instance mutex, the
// configuration and the hooks, run once per process.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/host/os.h"

inline constexpr const char* kPluginVersion = "0.18.0";

// This module's handle, stored on process attach.
extern host::ModuleHandle pluginModule;
// The named mutex held for the life of the process once start-up passed it.
extern void* runtimeMutexHandle;
// Set when hook installation is refused, start-up throws or the tick's crash
// guard fires; never cleared. While set, the tick, the render frame and the
// HUD hooks do nothing.
extern uint8_t pluginDisabled;

// The ASI build's process attach: stores the module, writes the start-up log
// line and, under the mod loader's folder, starts the plug-in at once.
void AsiProcessAttach(host::ModuleHandle module);
// The once-only start-up of the ASI build (InitializeASI).
void StartPlugin();
// The CLEO build's start-up: the same, with the hook set that leaves the
// frame step to CLEO's tick callback.
void StartCleoRuntime();

bool IsSupportedSinglePlayerHost();
bool IsUnderModLoaderTree(const std::u16string& exePath, const std::u16string& modulePath);

// Forgets the once-only start so the simulated game can start a fresh
// process image; never called by the deliverables.
void ResetStartupForNewProcess();
