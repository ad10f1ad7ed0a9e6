// The game's menu, radar and HUD calls that the optional interface hooks
// replace: the entries the redirected sites call, the game routines the
// replacements call on, and the menu and HUD data they read.
//
// The real entries (runtime/host/game/, i686 only) keep each site's calling
// convention: the menu page draw and input are this-calls on the menu
// manager, the sprite draws this-calls on the sprite that pop their two stack
// arguments, the backdrop rectangle, text print and blip draw plain cdecl
// calls; the HUD stats entry jumps into the game's routine when the body
// declines. The simulated game gives each entry a synthetic address.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"

namespace host {

enum class InterfaceEntry : uint8_t {
    MenuBackdrop,  // replaces the backdrop rectangle (0x727B60)
    SkipSprite,    // replaces one sprite draw (0x728350) with nothing
    MenuText,      // replaces the menu text prints (0x71A700)
    MenuPage,      // replaces the menu page draw (0x5794A0)
    MenuInput,     // replaces the menu input call (0x576FE0)
    RadarBlip,     // replaces the radar blip draw (0x586D60)
    BlipSprite,    // replaces the sprite draw inside a blip (0x728350)
    HudStats,      // replaces the player-stats display query (0x589650)
    Count
};
constexpr int kInterfaceEntryCount = static_cast<int>(InterfaceEntry::Count);

uint32_t HostInterfaceEntry(InterfaceEntry entry);

// The menu manager's current page (byte +0x15D) and selected row (i32 +0x54).
uint8_t HostMenuPage(HostAddress manager);
int32_t HostMenuSelectedRow(HostAddress manager);
// The game's page draw 0x5794A0 and input routine 0x576FE0 on the manager.
void HostDrawMenuPage(HostAddress manager, uint32_t argument);
void HostProcessMenuInput(HostAddress manager, int8_t direction, uint8_t* result, uint8_t accept);
// Reads and writes of the game's data (the menu table).
uint8_t HostReadByte(HostAddress address);
void HostWriteByte(HostAddress address, uint8_t value);
// The game's text state for the next print: colour R, G, B, A (0xC71A60),
// scale (f32 0xC71A68), centre (byte 0xC71A79) and right-align (0xC71A7A).
struct HostMenuTextState {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    float scale = 0.0f;
    bool centre = false;
    bool rightAlign = false;
};
HostMenuTextState HostReadMenuTextState();

// One radar blip, 0x586D60(index, argument); a blip handle's index,
// 0x582870(handle), -1 when none.
void HostDrawRadarBlip(int32_t index, uint32_t argument);
int32_t HostBlipIndex(int32_t handle);
// The game's sprite draw 0x728350 on the sprite: rectangle {left, bottom,
// right, top}, colour R, G, B, A.
void HostDrawSprite(HostAddress sprite, const float* rectangle, const uint8_t* colour);
// The player-stats display's answer, byte 0xBAB1DE.
void HostSetHudStatsAnswer(uint8_t value);

}  // namespace host

// Bodies the entries call; each catches every exception before it returns to
// the game. Defined by the logic.
void DrawModernMenuBackdrop();
void DrawModernMenuText(float x, float y, const char* text);
void DrawMenuLanguageRow(host::HostAddress manager, uint32_t argument);
void HandleMenuLanguageInput(host::HostAddress manager, int8_t direction, uint8_t* result, uint8_t accept);
void MeetingBlipHook(int32_t index, uint32_t argument);
void MeetingSpriteHook(host::HostAddress sprite, const float* rectangle, const uint8_t* colour);
// The stats display's answer (0 or 1), or -1: let the game's routine answer.
int32_t HudHonorStatsHook();
