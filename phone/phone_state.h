// The phone: its state, input and notices.
#pragma once

#include <cstdint>

#include "runtime/host/game.h"

extern uint8_t phoneOpen;
extern uint8_t phoneRedraw;
extern uint8_t phoneKeyCapture;

// Closes the phone and gives the game its pad back.
void ClosePhone();
// Only the pad hold and the open flag: how a session reset closes the phone.
void ReleasePhonePadHold();
// The pad whose lock bit the open phone set (0 = none).
extern host::HostAddress phonePadLock;
