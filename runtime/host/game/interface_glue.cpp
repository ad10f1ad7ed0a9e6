// The real entries of the optional interface hooks (menu, radar, HUD) and the
// game routines and data they use, for the 32-bit game. Each entry keeps the
// calling convention of the call it replaces (see interface_glue.h) and
// realigns the stack, which game code keeps only 4-byte aligned.
#include "runtime/host/interface_glue.h"

#include <cstdint>

#include "runtime/host/game/game_addresses.h"
#include "runtime/host/game/game_memory.h"

namespace ga = game_addresses;
using game_memory::Function;
using game_memory::Read;
using game_memory::Write;

// `used` keeps a function whose only caller is the assembly text, as with mirevaleCallHudStats,
// and extern "C" gives it a name that text can spell.
#define MIREVALE_CDECL_ENTRY extern "C" __attribute__((used, cdecl, force_align_arg_pointer))
// Takes the first parameter from ECX and pops the others itself, so the parameter list must match
// what the site pushes: the input entry removes 12 bytes, the page entry 4. One parameter too many
// or too few would shift the game's stack.
#define MIREVALE_THISCALL_ENTRY extern "C" __attribute__((used, thiscall, force_align_arg_pointer))

// The backdrop rectangle: cdecl (rectangle, colour), both ignored.
MIREVALE_CDECL_ENTRY void mirevaleMenuBackdropEntry(const void*, const void*) { DrawModernMenuBackdrop(); }
// A menu text: cdecl (x, y, text).
MIREVALE_CDECL_ENTRY void mirevaleMenuTextEntry(float x, float y, const char* text) { DrawModernMenuText(x, y, text); }
// The page draw: this-call on the manager with one argument.
MIREVALE_THISCALL_ENTRY void mirevaleMenuPageEntry(uint32_t manager, uint32_t argument) {
    DrawMenuLanguageRow(manager, argument);
}
// The input: this-call on the manager (direction, result, accept); each
// argument takes a full stack slot.
MIREVALE_THISCALL_ENTRY void mirevaleMenuInputEntry(uint32_t manager, int32_t direction, uint8_t* result,
                                                    int32_t accept) {
    // Only the low byte of each slot is used: a direction slot of 0x000000FF becomes -1, and an
    // accept slot of 0x00000100 becomes 0.
    HandleMenuLanguageInput(manager, static_cast<int8_t>(direction), result, static_cast<uint8_t>(accept));
}
// One radar blip: cdecl (index, argument).
MIREVALE_CDECL_ENTRY void mirevaleRadarBlipEntry(int32_t index, uint32_t argument) { MeetingBlipHook(index, argument); }
// The sprite inside a blip: this-call on the sprite (rectangle, colour).
MIREVALE_THISCALL_ENTRY void mirevaleBlipSpriteEntry(uint32_t sprite, const float* rectangle, const uint8_t* colour) {
    MeetingSpriteHook(sprite, rectangle, colour);
}
// Returns the full 32 bits in EAX because the thunk below tests the sign before the game sees AL.
MIREVALE_CDECL_ENTRY int32_t mirevaleCallHudStats() { return HudHonorStatsHook(); }

// Declared as void() only so that their addresses can be taken. C++ code must not call them: the
// first pops 8 bytes that such a call never pushed.
extern "C" void mirevaleSkipSpriteEntry();
extern "C" void mirevaleHudStatsEntry();

// Both paths of the stats entry undo its three pushes. An answer of 0 or 1 leaves the sign clear,
// so the saved EAX is dropped with `add esp, 4` instead of being popped over the answer. A result
// of -1 takes the branch, restores all three registers, and then push and ret act as a jump that
// needs no free register; the game's routine finds the original return address on top of the
// stack. The closing .att_syntax puts the assembler back in the mode the compiler's own output
// uses by default.
asm(R"(
    .intel_syntax noprefix
    .text

    # One sprite call removed: a this-call with two stack arguments, which
    # the callee pops.
    .globl _mirevaleSkipSpriteEntry
    .def _mirevaleSkipSpriteEntry; .scl 2; .type 32; .endef
    .p2align 4
_mirevaleSkipSpriteEntry:
    ret 8

    # The HUD stats query: the body answers in AL, or declines (a negative
    # result) and the game's routine runs with the caller's registers and
    # stack as they were.
    .globl _mirevaleHudStatsEntry
    .def _mirevaleHudStatsEntry; .scl 2; .type 32; .endef
    .p2align 4
_mirevaleHudStatsEntry:
    push eax
    push ecx
    push edx
    call _mirevaleCallHudStats
    test eax, eax
    js 1f
    pop edx
    pop ecx
    add esp, 4
    ret
1:
    pop edx
    pop ecx
    pop eax
    push 0x589650
    ret

    .att_syntax prefix
)");

// The assembly text holds the address as a literal, so changing only the constant stops the build
// here.
static_assert(ga::kHudStatsFunction == 0x589650, "the HUD entry's jump names this address");

namespace host {

namespace {
// F is deduced with its calling convention, so one template serves the cdecl, this-call and
// assembly entries.
template <typename F>
uint32_t AddressOf(F* function) {
    return reinterpret_cast<uint32_t>(function);
}

using PageDrawFn = void(__attribute__((thiscall)) *)(uint32_t manager, uint32_t argument);
using InputFn = void(__attribute__((thiscall)) *)(uint32_t manager, int32_t direction, uint8_t* result, int32_t accept);
using BlipFn = void(__cdecl*)(int32_t index, uint32_t argument);
using BlipIndexFn = int32_t(__cdecl*)(int32_t handle);
using SpriteFn = void(__attribute__((thiscall)) *)(uint32_t sprite, const float* rectangle, const uint8_t* colour);
}  // namespace

// Gives 0 for Count or a value outside the enumeration, which no real entry has as its address.
// Without a default case, the compiler can warn about an enumerator that is not handled.
uint32_t HostInterfaceEntry(InterfaceEntry entry) {
    switch (entry) {
        case InterfaceEntry::MenuBackdrop:
            return AddressOf(&mirevaleMenuBackdropEntry);
        case InterfaceEntry::SkipSprite:
            return AddressOf(&mirevaleSkipSpriteEntry);
        case InterfaceEntry::MenuText:
            return AddressOf(&mirevaleMenuTextEntry);
        case InterfaceEntry::MenuPage:
            return AddressOf(&mirevaleMenuPageEntry);
        case InterfaceEntry::MenuInput:
            return AddressOf(&mirevaleMenuInputEntry);
        case InterfaceEntry::RadarBlip:
            return AddressOf(&mirevaleRadarBlipEntry);
        case InterfaceEntry::BlipSprite:
            return AddressOf(&mirevaleBlipSpriteEntry);
        case InterfaceEntry::HudStats:
            return AddressOf(&mirevaleHudStatsEntry);
        case InterfaceEntry::Count:
            break;
    }
    return 0;
}

uint8_t HostMenuPage(HostAddress manager) { return Read<uint8_t>(manager + ga::kMenuPageOffset); }

int32_t HostMenuSelectedRow(HostAddress manager) { return Read<int32_t>(manager + ga::kMenuSelectedRowOffset); }

// Calls the routine at its own address and not through a redirected site, so a hook body can use
// it without re-entering its own entry.
void HostDrawMenuPage(HostAddress manager, uint32_t argument) {
    Function<PageDrawFn>(ga::kMenuPageDrawFunction)(manager, argument);
}

// Widens the bytes back to full stack slots, the reverse of mirevaleMenuInputEntry: a direction of
// -1 is pushed as 0xFFFFFFFF, while accept is zero-extended.
void HostProcessMenuInput(HostAddress manager, int8_t direction, uint8_t* result, uint8_t accept) {
    Function<InputFn>(ga::kMenuInputFunction)(manager, direction, result, accept);
}

uint8_t HostReadByte(HostAddress address) { return Read<uint8_t>(address); }

void HostWriteByte(HostAddress address, uint8_t value) { Write<uint8_t>(address, value); }

// Copies the values as they are at the call; later changes to the game's state do not show in the
// result.
HostMenuTextState HostReadMenuTextState() {
    HostMenuTextState state;
    state.r = Read<uint8_t>(ga::kTextColourBytes);
    state.g = Read<uint8_t>(ga::kTextColourBytes + 1);
    state.b = Read<uint8_t>(ga::kTextColourBytes + 2);
    state.a = Read<uint8_t>(ga::kTextColourBytes + 3);
    state.scale = Read<float>(ga::kTextScaleFloat);
    // Any non-zero byte counts as set, not just 1.
    state.centre = Read<uint8_t>(ga::kTextCentreByte) != 0;
    state.rightAlign = Read<uint8_t>(ga::kTextRightAlignByte) != 0;
    return state;
}

void HostDrawRadarBlip(int32_t index, uint32_t argument) {
    Function<BlipFn>(ga::kDrawRadarBlipFunction)(index, argument);
}

int32_t HostBlipIndex(int32_t handle) { return Function<BlipIndexFn>(ga::kBlipIndexFunction)(handle); }

// SpriteFn has to stay a this-call type: the routine pops its two stack arguments, and a cdecl
// type would make the caller remove those 8 bytes again.
void HostDrawSprite(HostAddress sprite, const float* rectangle, const uint8_t* colour) {
    Function<SpriteFn>(ga::kDrawSpriteFunction)(sprite, rectangle, colour);
}

// The assembly entry passes the body's answer in AL and does not write this byte, so storing it is
// a separate step.
void HostSetHudStatsAnswer(uint8_t value) { Write<uint8_t>(ga::kHudStatsAnswerByte, value); }

}  // namespace host
