// The status banner: one short text any feature shows at the top left of the
// screen for a few seconds; the render frame draws it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The banner: a text key or ready text, shown until statusEnd (0 = none).
extern std::string statusMessage;
extern uint32_t statusStart;
extern uint32_t statusEnd;

// Shows the text as the banner, replacing any banner still showing; a
// leading "Mirevale: " is dropped. 3 to 7.5 s by the text's length.
void ShowStatusMessage(std::string_view text);

// No banner (a fresh process image of the simulated game).
void ResetStatusBannerForNewProcess();
