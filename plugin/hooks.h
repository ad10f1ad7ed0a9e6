// Redirection of the game's call instructions and the hooks installed at
// start-up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/host/hook_glue.h"

// Call sites of the game (1.0 US) that the plug-in redirects.
namespace hook_sites {
inline constexpr uint32_t kSaveCall = 0x619081;       // the game's save routine
inline constexpr uint32_t kLoadCall = 0x53C70B;       // the game's load routine
inline constexpr uint32_t kFrameStepCall = 0x53E981;  // per-frame game step
inline constexpr uint32_t kRenderCall = 0x53EBB1;     // per-frame render step
inline constexpr uint32_t kPadUpdateCall = 0x53BEE6;  // pad update
inline constexpr uint32_t kRestartCall = 0x748E48;    // restart or new game
inline constexpr uint32_t kSaveTarget = 0x5D13E0;     // stock target of the save call
inline constexpr uint32_t kLoadTarget = 0x5D17B0;     // stock target of the load call
// Entry of the game function deciding on the native solicitation of the
// player; the guard patches it to return 0.
inline constexpr uint32_t kSolicitationEntry = 0x611790;
}  // namespace hook_sites

bool InstallCallHook(uint32_t site, uint32_t replacement, uint32_t& savedTarget);
bool RedirectCallIfTarget(uint32_t site, uint32_t newTarget, uint32_t expectedCurrentTarget);

// One site of an optional group: redirect the call at `site` from `expected`
// to `replacement`.
struct CallRedirect {
    uint32_t site;
    uint32_t replacement;
    uint32_t expected;
};
// True when every site holds a call to its expected target (nothing changes).
bool VerifyCallGroup(const CallRedirect* sites, size_t count);
// Verifies the group, then redirects it in order; when one redirection fails
// the ones done are undone in reverse order. True when all are in place.
bool InstallCallGroup(const CallRedirect* sites, size_t count);
// The ASI hook set; true when every mandatory hook is in place.
bool InstallHooks();
// The CLEO hook set: the same without the frame-step hook.
bool InstallCleoHooks();
void SetNativeSolicitationGuard(bool on);
// UpdateFrame inside the tick's crash guard (the frame hook's body after the
// game's step, and the CLEO tick callback).
void RunGuardedFrameTick();
// Exceptions a hook's crash guard stopped since the process began (the tick,
// render, pad, restart, save and load hooks): each one is a fault, whatever
// the guard gave back.
extern uint32_t hookGuardCatches;

// True once the save and load pair is in place; until then the save and load
// bodies pass the game's call straight through.
bool SaveLoadHooksInstalled();

// Resets the hook flags and the solicitation guard's memory for a fresh
// process image of the simulated game.
void ResetHookStateForNewProcess();
