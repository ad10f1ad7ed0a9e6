// Spawning and the player's money through the host seam: the game's model
// streaming, its ped creation and the acting player's cash.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"

namespace host {

// Model-info entry of a model (base = the dword operand at 0x408B25, 20-byte
// entries): its byte at +16 is 1 once the model is loaded.
bool HostModelLoaded(int32_t model);
// Asks the streamer to load a model, 0x4087E0(model, 0).
void HostRequestModel(int32_t model);
// Lets the streamer drop a model the plug-in asked for, 0x409C10(model).
void HostReleaseModel(int32_t model);
// Creates a ped, 0x612710(pedType, model, &point, 1); 0 when none was made.
HostAddress HostCreatePed(int32_t pedType, int32_t model, const HostVec3& point);
// The ped's health (float at +0x540).
void HostSetPedHealth(HostAddress ped, float health);
// The most health the ped may have (float at +0x544).
float HostPedMaxHealth(HostAddress ped);
// Turns the ped at once: 0x43E0C0 on the ped (heading), then the current and
// target heading (+0x558, +0x55C).
void HostSetPedHeadingNow(HostAddress ped, float heading);
// Moves the ped there at once: its virtual method at vtable +0x38 (point, 0).
void HostPlaceEntity(HostAddress entity, const HostVec3& point);
// The game's acting player ped (dword 0xB7CD98) and the player's money
// (int32 at 0xB7CE50).
HostAddress HostActingPlayerPed();
int32_t HostPlayerMoney();
void HostSetPlayerMoney(int32_t money);

}  // namespace host
