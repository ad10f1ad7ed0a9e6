// The simulated game's street-life state: the player's money, peds' cash,
// ammunition and clothes, the weather, the cities and the peds' yes/no
// prompts.
#include <cstdint>

#include "sim/sim.h"

namespace host {

int16_t HostPedCash(HostAddress ped) {
    const sim::Ped* p = sim::PedAt(ped);
    return p ? p->cash : int16_t{0};
}

void HostSetPedCash(HostAddress ped, int16_t cash) {
    if (sim::Ped* p = sim::PedAt(ped)) p->cash = cash;
}

uint32_t HostPedWeaponAmmo(HostAddress ped, int32_t slot) {
    const sim::Ped* p = sim::PedAt(ped);
    if (!p || slot < 0 || slot >= sim::kWeaponSlots) return 0;
    return p->ammo[static_cast<size_t>(slot)];
}

bool HostPedClothesWords(HostAddress ped, std::array<uint32_t, kClothesWords>& out) {
    const sim::Ped* p = sim::PedAt(ped);
    if (!p || !p->hasClothes) return false;
    out = p->clothes;
    return true;
}

HostWeather HostCurrentWeather() { return sim::GameState().weather; }

// West of x = -1000 lies San Fierro, north-east of (500, 500) Las Venturas,
// the rest is Los Santos: enough for the rules that ask.
int32_t HostCityAt(const HostVec3& point) {
    if (point.x < -1000.0f) return 2;
    if (point.x > 500.0f && point.y > 500.0f) return 3;
    return 1;
}

HostYesNoSlot HostReadYesNoSlot(int32_t slot) {
    HostYesNoSlot out;
    if (slot < 0 || slot >= kYesNoSlotCount) return out;
    const sim::Game::YesNoSlot& s = sim::GameState().yesNoSlots[static_cast<size_t>(slot)];
    out.ped = s.ped >= 0 ? sim::PedAddress(s.ped) : 0;
    out.pending = s.pending;
    out.state = s.state;
    return out;
}

void HostReadYesNoSlots(std::array<HostYesNoSlot, kYesNoSlotCount>& out) {
    for (int32_t slot = 0; slot < kYesNoSlotCount; ++slot) out[static_cast<size_t>(slot)] = HostReadYesNoSlot(slot);
}

void HostWriteYesNoSlot(int32_t slot, uint32_t pending, uint8_t state) {
    if (slot < 0 || slot >= kYesNoSlotCount) return;
    sim::Game::YesNoSlot& s = sim::GameState().yesNoSlots[static_cast<size_t>(slot)];
    s.pending = pending;
    s.state = state;
}

void HostResetSpeechPrompt() { ++sim::GameState().speechResets; }

void HostRemoveShownGameText(const char* key) {
    std::vector<std::string>& shown = sim::GameState().shownGameTexts;
    std::erase(shown, std::string(key));
}

}  // namespace host
