// The glue between a redirected call site of the game and the plug-in's hook
// bodies.
//
// Each replaced call site calls one entry of the glue. The glue keeps the
// game's calling convention: the frame, render and pad entries first call the
// site's saved previous target with the registers the game set up (the object
// register passed through), then the plug-in's body, which takes nothing from
// the call (the pad body fetches pad 0 through the game's own accessor); the restart entry runs
// its body and then jumps into the saved target with the game's stack
// untouched; save and load take the game's single argument and return its
// byte result, calling the game's routine from inside the body.
//
// The real glue (runtime/host/game/, i686 only) is a set of small assembly
// thunks; the simulated game gives each entry a synthetic address and
// dispatches calls through the patched sites to the same bodies.
#pragma once

#include <cstdint>

namespace host {

enum class HookSlot : uint8_t { Save, Load, FrameStep, Render, PadUpdate, Restart, Count };
constexpr int kHookSlotCount = static_cast<int>(HookSlot::Count);

// Address the game's call site is redirected to for a slot.
uint32_t HostHookEntry(HookSlot slot);

// Calls the game's save or load routine at `target` with its argument.
uint8_t HostCallSaveLoadTarget(uint32_t target, uint32_t argument);

}  // namespace host

// Saved previous targets of the redirected sites, indexed by HookSlot; written
// by hook installation, read by the glue (hence C linkage, so the real
// thunks can name it).
extern "C" uint32_t mirevaleHookPrevious[host::kHookSlotCount];

// Bodies the glue calls; each catches every exception before it returns to
// the game. Defined by the logic.
void FrameTickHook();                     // after the game's frame step
void RenderHook();                        // after the game's render step
void PadUpdateHook();                     // after the game's pad update
void RestartHook();                       // before the game's restart
uint8_t SaveGameHook(uint32_t argument);  // calls the game's save itself
uint8_t LoadGameHook(uint32_t argument);  // calls the game's load itself
