// The real hook glue for the 32-bit game: one entry per redirected call site.
//
// The frame, render, pad and restart sites are called by game code that sets
// up registers the way its own callee expects (ECX = the object), so their
// entries are hand-written thunks below that touch nothing before handing
// control to the saved previous target. The save and load sites are ordinary
// cdecl calls with one stack argument and a byte result, so plain compiled
// functions serve as their entries.
//
// Game code keeps the stack only 4-byte aligned, so every C++ function the
// game reaches through here realigns the stack on entry.
#include "runtime/host/hook_glue.h"

#include <cstdint>

static_assert(sizeof(void*) == 4, "the thunks are written for i686");
static_assert(static_cast<int>(host::HookSlot::Save) == 0);
static_assert(static_cast<int>(host::HookSlot::Load) == 1);
static_assert(static_cast<int>(host::HookSlot::FrameStep) == 2);
static_assert(static_cast<int>(host::HookSlot::Render) == 3);
static_assert(static_cast<int>(host::HookSlot::PadUpdate) == 4);
static_assert(static_cast<int>(host::HookSlot::Restart) == 5);

#define MIREVALE_GAME_CALLABLE extern "C" __attribute__((used, cdecl, force_align_arg_pointer))

// cdecl trampolines the thunks call into the C++ bodies (C names, so the
// assembly can spell them).
MIREVALE_GAME_CALLABLE void mirevaleCallFrameTick() { FrameTickHook(); }
MIREVALE_GAME_CALLABLE void mirevaleCallRender() { RenderHook(); }
MIREVALE_GAME_CALLABLE void mirevaleCallPadUpdate() { PadUpdateHook(); }
MIREVALE_GAME_CALLABLE void mirevaleCallRestart() { RestartHook(); }

// Entries of the save and load sites: the game pushes its one argument, calls,
// pops it again and reads the result from AL.
MIREVALE_GAME_CALLABLE uint8_t mirevaleSaveEntry(uint32_t argument) { return SaveGameHook(argument); }
MIREVALE_GAME_CALLABLE uint8_t mirevaleLoadEntry(uint32_t argument) { return LoadGameHook(argument); }

// The assembly thunks (defined below).
extern "C" void mirevaleFrameStepEntry();
extern "C" void mirevaleRenderEntry();
extern "C" void mirevalePadUpdateEntry();
extern "C" void mirevaleRestartEntry();

// i686 C names carry a leading underscore in assembly. mirevaleHookPrevious is
// an array of dwords indexed by slot, so the previous target of slot n is at
// _mirevaleHookPrevious + 4 * n.
asm(R"(
    .intel_syntax noprefix
    .text

    # Frame step (slot 2): the game's step runs first with ECX and every
    # other register exactly as the game set them; the body follows. EAX is
    # kept as the step returned it.
    .globl _mirevaleFrameStepEntry
    .def _mirevaleFrameStepEntry; .scl 2; .type 32; .endef
    .p2align 4
_mirevaleFrameStepEntry:
    call dword ptr [_mirevaleHookPrevious + 4*2]
    push eax
    call _mirevaleCallFrameTick
    pop eax
    ret

    # Render (slot 3): the same shape as the frame step.
    .globl _mirevaleRenderEntry
    .def _mirevaleRenderEntry; .scl 2; .type 32; .endef
    .p2align 4
_mirevaleRenderEntry:
    call dword ptr [_mirevaleHookPrevious + 4*3]
    push eax
    call _mirevaleCallRender
    pop eax
    ret

    # Pad update (slot 4): the game's update takes no stack arguments and
    # whatever it reads from registers, so it runs first exactly as the game
    # set them up, like the frame step. ECX at the site is not a pad the
    # plug-in may rely on: the body asks the game for pad 0 itself.
    .globl _mirevalePadUpdateEntry
    .def _mirevalePadUpdateEntry; .scl 2; .type 32; .endef
    .p2align 4
_mirevalePadUpdateEntry:
    call dword ptr [_mirevaleHookPrevious + 4*4]
    push eax
    call _mirevaleCallPadUpdate
    pop eax
    ret

    # Restart (slot 5): the body runs first; ECX and EDX may carry the game's
    # register arguments, so they survive it. Then a jump (not a call) into
    # the previous target, which finds the game's return address and stack
    # arguments where the game left them.
    .globl _mirevaleRestartEntry
    .def _mirevaleRestartEntry; .scl 2; .type 32; .endef
    .p2align 4
_mirevaleRestartEntry:
    push ecx
    push edx
    call _mirevaleCallRestart
    pop edx
    pop ecx
    jmp dword ptr [_mirevaleHookPrevious + 4*5]

    .att_syntax prefix
)");

namespace host {

namespace {
uint32_t AddressOf(void (*function)()) { return reinterpret_cast<uint32_t>(function); }
uint32_t AddressOf(uint8_t (*function)(uint32_t)) { return reinterpret_cast<uint32_t>(function); }
}  // namespace

uint32_t HostHookEntry(HookSlot slot) {
    switch (slot) {
        case HookSlot::Save:
            return AddressOf(&mirevaleSaveEntry);
        case HookSlot::Load:
            return AddressOf(&mirevaleLoadEntry);
        case HookSlot::FrameStep:
            return AddressOf(&mirevaleFrameStepEntry);
        case HookSlot::Render:
            return AddressOf(&mirevaleRenderEntry);
        case HookSlot::PadUpdate:
            return AddressOf(&mirevalePadUpdateEntry);
        case HookSlot::Restart:
            return AddressOf(&mirevaleRestartEntry);
        case HookSlot::Count:
            break;
    }
    return 0;
}

uint8_t HostCallSaveLoadTarget(uint32_t target, uint32_t argument) {
    using SaveLoadFn = uint8_t(__cdecl*)(uint32_t);
    return reinterpret_cast<SaveLoadFn>(static_cast<uintptr_t>(target))(argument);
}

}  // namespace host
