// Focus selection: the person the player holds the focus control on, the
// cooldown every street line shares, which street encounters went stale, and
// the radar marker on the person of the running help event.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

// The person the focus rests on.
struct FocusTarget {
    uint32_t identity = 0;  // 0: nothing focused
    PedRef ped;
    uint32_t nextScanTick = 0;  // GetTickCount before which no new scan is made; 0 none
};
extern FocusTarget focusTarget;
extern uint8_t focusActive;
// One deadline shared by every street line; 0 none.
extern uint32_t interactionCooldownTick;

// The radar marker on the person of the running help event.
struct HelpEventMarker {
    int32_t blip = -1;  // -1: none
    PedRef ped;
};
extern HelpEventMarker helpEventMarker;

// Focus reaches this far (squared metres: 8 m) and scans at most this often.
constexpr float kFocusRangeSq = 64.0f;
constexpr uint32_t kFocusScanIntervalMs = 100;
// A new candidate takes the focus only when at most this fraction of the
// current target's squared distance away.
constexpr float kFocusSwitchRatio = 0.72f;
// A street encounter stays fresh while its person stays within 15 m.
constexpr float kFreshEncounterRangeSq = 225.0f;
// Talk range of the gang standoff's candidates (squared metres: 8 m).
constexpr float kTalkRangeSq = 64.0f;
// The marker: a ped blip shown on the radar, in the help colour.
constexpr int32_t kPedBlipType = 2;
constexpr int32_t kHelpBlipDisplay = 3;
constexpr int32_t kHelpBlipColour = 4;
constexpr int32_t kBlipShownOnRadar = 1;

// Both references name the same ped (slot, generation and model).
bool SamePed(const PedRef& a, const PedRef& b);
// Drops the focus (no focused identity, focus inactive).
void ClearFocus();
// Picks the nearest eligible, visible person in range, keeping the current
// one unless another is clearly nearer.
void SelectFocusTarget(const host::HostPool& pool, host::HostAddress player);
// Marks street encounters stale whose person left: ped gone, rebound, or more
// than 15 m from the player.
void MarkStaleStreetContacts(const host::HostPool& pool, host::HostAddress player);
bool IsInTalkRange(float squaredDistance, uint8_t visible);
// The game's own handle of a live ped, as its scripts and radar name it: the
// pool slot * 256 + the slot's flag byte; -1 when the pointer names no slot.
constexpr int32_t kPedHandleSlotStride = 256;
int32_t PedHandleOf(const host::HostPool& pool, host::HostAddress ped);
// Keeps the radar marker of the running help event on its person.
void UpdateHelpEventMarker();
// The marker upkeep for a chosen help-event person (null: none runs).
void KeepHelpEventMarkerOn(const host::HostPool& pool, const PedRef* chosen);
void RemovePersonMarker();

// A session reset: no focus, no scan tick, no cooldown.
void ResetFocusForSession();
// Back to load time, marker included.
void ResetFocusForNewProcess();
