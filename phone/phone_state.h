// The phone: its state, input and notices.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"

extern uint8_t phoneOpen;
extern uint8_t phoneRedraw;
extern uint8_t phoneKeyCapture;

// Closes the phone and gives the game its pad back.
void ClosePhone();
// The pad whose lock bit the open phone set (0 = none).
extern host::HostAddress phonePadLock;
