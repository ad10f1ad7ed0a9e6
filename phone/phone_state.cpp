#include "phone/phone_state.h"

#include "runtime/host/game.h"

uint8_t phoneOpen = 0;
uint8_t phoneRedraw = 0;
uint8_t phoneKeyCapture = 0;
// The pad whose control-lock word the open phone set; 0 = none.
host::HostAddress phonePadLock = 0;

namespace {
// The bit of the pad's control-lock word that holds the game's own controls
// while the phone is open.
constexpr uint16_t kPhonePadLockBit = 0x4000;
}  // namespace

void ReleasePhonePadHold() {
    if (phonePadLock != 0) {
        host::HostSetPadLockWord(phonePadLock,
                                 static_cast<uint16_t>(host::HostPadLockWord(phonePadLock) & ~kPhonePadLockBit));
    }
    phonePadLock = 0;
    phoneOpen = 0;
}

void ClosePhone() { ReleasePhonePadHold(); }
