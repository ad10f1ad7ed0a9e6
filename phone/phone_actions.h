// What the arrows and select do on each of the phone's pages.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"
#include "phone/phone_state.h"

// The interface scale steps of the settings page, in percent.
constexpr uint32_t kScaleSteps[] = {75, 90, 100, 110, 125};
// Game minutes between two relationship talks.
constexpr uint64_t kRelationshipTalkMinutes = 180;

// The shown page's own handling of this frame's presses; true when select
// acted on the page.
bool HandlePhonePage(host::HostAddress player, const PhoneEdges& edges);
// The scale percent after p on the settings page.
uint32_t NextScalePercent(uint32_t percent);
