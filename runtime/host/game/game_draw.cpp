// The game half of the overlay's seam over the real game (i686 only): one
// read, write or call each at the addresses named in game_addresses.h.
#include "runtime/host/game_draw.h"

#include <cstring>

#include "runtime/host/game/game_addresses.h"
#include "runtime/host/game/game_memory.h"

namespace ga = game_addresses;
using game_memory::Function;
using game_memory::Read;

// HostSaveTextState and HostRestoreTextState copy state.size() bytes to and from the game's block,
// so the two sizes must agree: a smaller buffer would save part of the state, a larger one would
// spill into whatever lies behind the block on restore.
static_assert(host::kHostTextStateSize == ga::kTextStateSize);

namespace {

using IntegerFn = void(__cdecl*)(int32_t);
using IntegerPairFn = void(__cdecl*)(int32_t, int32_t);
using FloatFn = void(__cdecl*)(float);
using FloatPairFn = void(__cdecl*)(float, float);
using VoidFn = void(__cdecl*)();
using StatFn = float(__cdecl*)(uint32_t);
using SetClockFn = void(__cdecl*)(uint8_t, uint8_t, uint8_t);
using RectangleFn = void(__cdecl*)(const float*, const uint8_t*);
using TextWidthFn = float(__cdecl*)(const char*, int32_t, int32_t);
using ColourFn = void(__cdecl*)(uint32_t);
using PrintFn = void(__cdecl*)(float, float, const char*);

}  // namespace

namespace host {

uint8_t HostAudioVolume() { return Read<uint8_t>(ga::kAudioVolumeByte); }

// Reads the game's pointer variable afresh on each call, so zero comes back for as long as that
// variable holds zero.
uintptr_t HostDirect3DDevice() { return Read<uint32_t>(ga::kDirect3DDevicePointer); }

void HostClockHourMinute(uint8_t& hour, uint8_t& minute) {
    hour = Read<uint8_t>(ga::kClockHourByte);
    minute = Read<uint8_t>(ga::kClockMinuteByte);
}

float HostPlayerStat(uint16_t statId) { return Function<StatFn>(ga::kPlayerStatFunction)(statId); }

void HostSetGameClock(uint8_t hour, uint8_t minute) {
    Function<SetClockFn>(ga::kSetGameClockFunction)(hour, minute, 0);
}

void HostAdvanceGameDay() { Function<IntegerFn>(ga::kAdvanceGameDayFunction)(1); }

void HostDrawRectangle(float left, float bottom, float right, float top, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Both arrays live in this stack frame, so the pointers handed to the game are good until this
    // function returns and no longer.
    const float rect[4] = {left, bottom, right, top};
    const uint8_t colour[4] = {r, g, b, a};
    Function<RectangleFn>(ga::kDrawRectangleFunction)(rect, colour);
}

HostTextState HostSaveTextState() {
    HostTextState state;
    // Takes the block as raw bytes without interpreting them; the result is meant to go back
    // unchanged through HostRestoreTextState.
    std::memcpy(state.data(), reinterpret_cast<const void*>(static_cast<uintptr_t>(ga::kTextState)), state.size());
    return state;
}

void HostRestoreTextState(const HostTextState& state) {
    // Overwrites the whole block, so text settings changed in it since the matching save are lost,
    // which is what undoes the overlay's own setup.
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(ga::kTextState)), state.data(), state.size());
}

void HostPrepareOverlayText(float wrapX) {
    // Entries run in table order. The argument kind picks the function type because the bits
    // pushed differ: a value of 1 goes out as 0x00000001 for Integer but as 0x3F800000 for Float.
    for (const ga::TextSetupCall& call : ga::kOverlayTextSetup) {
        switch (call.argument) {
            case ga::TextSetupArgument::Integer:
                Function<IntegerFn>(call.function)(static_cast<int32_t>(call.value));
                break;
            case ga::TextSetupArgument::IntegerPair:
                // One table value fills both parameters.
                Function<IntegerPairFn>(call.function)(static_cast<int32_t>(call.value),
                                                       static_cast<int32_t>(call.value));
                break;
            case ga::TextSetupArgument::Float:
                Function<FloatFn>(call.function)(call.value);
                break;
            case ga::TextSetupArgument::WrapX:
                // The wrap limit is known at run time, so the entry's own value is ignored here.
                Function<FloatFn>(call.function)(wrapX);
                break;
        }
    }
}

void HostFlushText() { Function<VoidFn>(ga::kFlushTextFunction)(); }

void HostSetTextScale(float x, float y) { Function<FloatPairFn>(ga::kSetTextScaleFunction)(x, y); }

float HostTextWidth(const std::string& text) {
    return Function<TextWidthFn>(ga::kTextWidthFunction)(text.c_str(), 1, 0);
}

// Widening before the shifts keeps an alpha of 128 or more out of a signed int's top bit. For
// example, 0x11, 0x22, 0x33, 0x44 pack to 0x44332211, which little-endian memory holds as 11 22 33
// 44.
void HostSetTextColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // The colour's four bytes in memory order R, G, B, A.
    uint32_t rgba = static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
                    static_cast<uint32_t>(a) << 24;
    Function<ColourFn>(ga::kSetTextColourFunction)(rgba);
}

// Colour and scale are not parameters here; they reach the game through HostSetTextColour and
// HostSetTextScale, so call those first.
void HostPrintText(float x, float y, const std::string& text) {
    Function<PrintFn>(ga::kPrintTextFunction)(x, y, text.c_str());
}

}  // namespace host
