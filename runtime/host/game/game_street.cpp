// The game half of the seam for street life: the player's money, a ped's
// cash and ammunition, the player's clothes, the weather, the city of a point
// and the peds' yes/no prompts. One read, write or call each, at the
// addresses named in game_addresses.h.
#include <cstdint>

#include "runtime/host/game.h"
#include "runtime/host/game/game_addresses.h"
#include "runtime/host/game/game_memory.h"

namespace ga = game_addresses;
using game_memory::Function;
using game_memory::Read;
using game_memory::Write;

namespace host {

// Cash is a signed 16-bit field, so 32767 is the largest amount it holds. A zero ped reads as no
// cash.
int16_t HostPedCash(HostAddress ped) { return ped == 0 ? int16_t{0} : Read<int16_t>(ped + ga::kPedCashOffset); }

void HostSetPedCash(HostAddress ped, int16_t cash) {
    if (ped != 0) Write<int16_t>(ped + ga::kPedCashOffset, cash);
}

uint32_t HostPedWeaponAmmo(HostAddress ped, int32_t slot) {
    // Valid slots run from 0 to kPedWeaponSlotCount - 1. A negative slot has to stop here, because
    // the cast below would turn it into a huge offset.
    if (ped == 0 || slot < 0 || slot >= ga::kPedWeaponSlotCount) return 0;
    return Read<uint32_t>(ped + ga::kPedWeaponSlotsOffset + static_cast<uint32_t>(slot) * ga::kPedWeaponSlotSize +
                          ga::kWeaponSlotAmmoOffset);
}

// Follows two pointers, ped to clothes and clothes to block, then copies the words. Each pointer
// is tested before it is used, and on false out keeps what it held before, so callers must look at
// the result first.
bool HostPedClothesWords(HostAddress ped, std::array<uint32_t, kClothesWords>& out) {
    if (ped == 0) return false;
    const uint32_t clothes = Read<uint32_t>(ped + ga::kPedClothesOffset);
    if (clothes == 0) return false;
    const uint32_t block = Read<uint32_t>(clothes + ga::kClothesBlockPointerOffset);
    if (block == 0) return false;
    // Words lie 4 bytes apart, so word 3 comes from block + 12.
    for (size_t i = 0; i < kClothesWords; ++i) out[i] = Read<uint32_t>(block + static_cast<uint32_t>(i) * 4u);
    return true;
}

HostWeather HostCurrentWeather() {
    HostWeather w;
    w.rain = Read<float>(ga::kWeatherRain);
    w.fog = Read<float>(ga::kWeatherFog);
    w.wind = Read<float>(ga::kWeatherWind);
    w.sunA = Read<float>(ga::kWeatherSunA);
    w.sunB = Read<float>(ga::kWeatherSunB);
    return w;
}

int32_t HostCityAt(const HostVec3& point) {
    using CityFn = int32_t(__cdecl*)(const ga::GameVector*);
    // The city function takes an address, so the converted point needs a named local that lasts
    // through the call.
    const ga::GameVector p = game_memory::ToGame(point);
    return Function<CityFn>(ga::kCityAtFunction)(&p);
}

HostYesNoSlot HostReadYesNoSlot(int32_t slot) {
    HostYesNoSlot out;
    // An index out of range gives a default-built slot, with no read of game memory.
    if (slot < 0 || slot >= kYesNoSlotCount) return out;
    const uint32_t base = ga::kYesNoSlots + static_cast<uint32_t>(slot) * ga::kYesNoSlotSize;
    out.ped = Read<uint32_t>(base + ga::kYesNoPedOffset);
    out.pending = Read<uint32_t>(base + ga::kYesNoPendingOffset);
    out.state = Read<uint8_t>(base + ga::kYesNoStateOffset);
    return out;
}

// The loop stays within the range HostReadYesNoSlot accepts, so each element is replaced with what
// the game holds at that moment.
void HostReadYesNoSlots(std::array<HostYesNoSlot, kYesNoSlotCount>& out) {
    for (int32_t slot = 0; slot < kYesNoSlotCount; ++slot) out[static_cast<size_t>(slot)] = HostReadYesNoSlot(slot);
}

// Only pending and state are written; the slot's ped stays as the game set it. An index out of
// range does nothing.
void HostWriteYesNoSlot(int32_t slot, uint32_t pending, uint8_t state) {
    if (slot < 0 || slot >= kYesNoSlotCount) return;
    const uint32_t base = ga::kYesNoSlots + static_cast<uint32_t>(slot) * ga::kYesNoSlotSize;
    Write<uint32_t>(base + ga::kYesNoPendingOffset, pending);
    Write<uint8_t>(base + ga::kYesNoStateOffset, state);
}

void HostResetSpeechPrompt() {
    using ResetSpeechFn = void(__cdecl*)(int32_t, int32_t, int32_t, int32_t);
    Function<ResetSpeechFn>(ga::kResetNativeSpeechFunction)(0, 1, 0, 0);
}

// The remover wants the text itself, not its key, so the key is first looked up in the game's text
// table. If the lookup gives null, nothing is removed.
void HostRemoveShownGameText(const char* key) {
    using LookupFn = const wchar_t*(__thiscall*)(uint32_t table, const char* key);
    using RemoveFn = void(__cdecl*)(const wchar_t* text);
    const wchar_t* text = Function<LookupFn>(ga::kGameTextLookupFunction)(ga::kGameTextTable, key);
    if (text != nullptr) Function<RemoveFn>(ga::kRemoveShownTextFunction)(text);
}

}  // namespace host
