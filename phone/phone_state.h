// The phone: its state, its pages, opening and closing, and its input.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/draw_list.h"
#include "runtime/host/game.h"

enum PhonePage : uint32_t {
    PAGE_CONTACTS = 0,
    PAGE_MEETINGS = 1,
    PAGE_SETTINGS = 2,
    PAGE_CONTACT = 3,
    PAGE_MEETING = 4,
    PAGE_INBOX = 5,
    PAGE_THREAD = 6,
    PAGE_COMPOSE = 7,
    PAGE_ACTIONS = 8,
    PAGE_ACTIVITY_PLAN = 9,
    PAGE_ACTIVITY_TALK = 10,
    PAGE_CONTROLS = 11,
    PAGE_JOURNAL = 12,
    PAGE_BIRTHDAY_GIFT = 13,
    PAGE_REQUEST = 14,
    PAGE_RELATIONSHIP = 15,
    PAGE_RELATIONSHIP_CONFIRM = 16,
    PAGE_PERSONAL = 17,
    PAGE_HISTORY = 18,
    PAGE_NEWS = 19,
    PAGE_ASK = 20,
    PAGE_PEACE = 21,
    PAGE_PEACE_PAY = 22,
    PAGE_PROFILE_IMPORT = 23,
};

struct PhoneState {
    uint32_t page = PAGE_CONTACTS;
    uint32_t cursor = 0;
    uint32_t selectedId = 0;
    uint32_t subTab = 0;
    int32_t meetingDistance = 0;  // whole metres
    uint32_t networkScroll = 0;
    uint32_t commitmentSnapshot = 0;
    bool importAvailable = false;
    std::string notice;  // shown in place of the page until select or back
    uint32_t activityChoice = 0;
    uint32_t activityPartnerId = 0;
    uint32_t threadScroll = 0;
    bool typing = false;
    bool sideEventsOn = true;
    uint32_t scalePercent = 100;
    bool keyCapture = false;
};
extern PhoneState phoneState;

// The bit of the game pad's control-lock word that holds the game's own
// controls while the phone is open.
constexpr uint16_t kPhonePadLockBit = 0x4000;

extern uint8_t phoneOpen;
// The pad whose lock bit the open phone set (0 = none).
extern host::HostAddress phonePadLock;
// Tick of the last navigation input or of the opening.
extern uint32_t lastPhoneInputTick;

// Opens the phone, or closes it when open.
void TogglePhone(uint32_t now);
// Closes the phone and gives the game its pad back.
void ClosePhone();
// Only the pad hold and the open flag: how a session reset closes the phone.
void ReleasePhonePadHold();
// The phone's per-frame navigation.
void PhoneHandleInput(host::HostAddress player);
// The state a newly bound world starts with.
void ResetPhoneState();
