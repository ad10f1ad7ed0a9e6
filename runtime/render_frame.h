// The render frame and the status banner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The banner: a text key or ready text, shown until statusEnd (0 = none).
extern std::string statusMessage;
extern uint32_t statusStart;
extern uint32_t statusEnd;

void ShowStatusMessage(std::string_view text);
void RenderFrame();
