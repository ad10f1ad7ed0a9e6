#include "phone/phone_state.h"

#include "runtime/host/game.h"

PhoneState phoneState;
uint8_t phoneOpen = 0;
host::HostAddress phonePadLock = 0;
uint32_t lastPhoneInputTick = 0;

void TogglePhone(uint32_t now) {
    if (phoneOpen) {
        ClosePhone();
        return;
    }
    if (host::HostNativeConversationActive()) return;
    host::HostAddress pad = host::HostPad0();
    if (pad == 0) return;
    // Something else holds the game's controls: the phone stays closed.
    if (host::HostPadLockWord(pad) != 0) return;
    host::HostSetPadLockWord(pad, kPhonePadLockBit);
    phonePadLock = pad;
    phoneOpen = 1;
    phoneRedraw = 1;
    lastPhoneInputTick = now;
    phoneState.notice.clear();
}

void ReleasePhonePadHold() {
    if (phonePadLock != 0) {
        host::HostSetPadLockWord(phonePadLock,
                                 static_cast<uint16_t>(host::HostPadLockWord(phonePadLock) & ~kPhonePadLockBit));
    }
    phonePadLock = 0;
    phoneOpen = 0;
}

void ClosePhone() { ReleasePhonePadHold(); }

void PhoneHandleInput(host::HostAddress) {
    // Will move between the phone's pages and act on select, back and the arrows.
}

void ResetPhoneState() { phoneState = PhoneState{}; }
