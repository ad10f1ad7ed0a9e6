// Radar and HUD hooks: meeting blips drawn with their icons, and the game's
// player-stats display shown while the Vitals control is held.
#pragma once

#include <cstdint>

namespace radar_sites {
inline constexpr uint32_t kBlipDrawCallA = 0x588347;  // draws one radar blip
inline constexpr uint32_t kBlipDrawCallB = 0x588411;
inline constexpr uint32_t kBlipSpriteCall = 0x5860F7;  // the sprite inside a blip draw
inline constexpr uint32_t kHudStatsCall = 0x58FC45;    // asks whether to show the player's stats
inline constexpr uint32_t kBlipDrawTarget = 0x586D60;
inline constexpr uint32_t kSpriteTarget = 0x728350;
inline constexpr uint32_t kHudStatsTarget = 0x589650;
}  // namespace radar_sites

// Set only while the game draws the blip of a meeting point.
extern uint8_t drawingMeetingBlip;
extern uint32_t meetingBlipStage;  // the meeting person's romance level

bool InstallMeetingSpriteHook();
// The stats display's redirection; true when installed.
bool InstallHudHonorStatsHook();

// Back to load time (a fresh process image of the simulated game).
void ResetRadarHooksForNewProcess();
