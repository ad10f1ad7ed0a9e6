// The phone: its state, its pages, opening and closing, and its input.
#pragma once

#include <array>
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
    PAGE_COUNT
};

// The tabs of PAGE_CONTACT (`subTab`).
enum ContactTab : uint32_t {
    TAB_INFO = 0,
    TAB_FAMILY = 1,
    TAB_MEMORIES = 2,
    TAB_NETWORK = 3,
    TAB_ROMANCE_FAMILY = 4,
    TAB_ACTIONS = 5,
    TAB_MESSAGES = 6,
    TAB_ROUTINE = 7,
    TAB_COUNT
};

struct PhoneState {
    uint32_t page = PAGE_CONTACTS;
    uint32_t cursor = 0;          // list row; on PAGE_MEETING the appointment shown
    uint32_t selectedId = 0;      // the person the phone is about, 0 none
    uint32_t subTab = 0;          // ContactTab, or 0 route / 1 cancel on PAGE_MEETING
    int32_t meetingDistance = 0;  // whole metres
    uint32_t networkScroll = 0;
    uint32_t commitmentSnapshot = 0;
    bool importAvailable = false;
    std::string notice;  // shown in place of the page until select or back
    uint32_t activityChoice = 0;
    uint32_t activityPartnerId = 0;
    uint32_t threadScroll = 0;  // lines back from the newest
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
// The player confirmed the legacy world's import on the phone; the frame
// schedule carries it out right after the phone's input.
extern uint8_t legacyImportRequested;
// Key capture has just begun: the next frame only primes the key table.
extern uint8_t captureArmed;
// The key table of the key capture, one byte per virtual key.
extern std::array<uint8_t, 256> captureKeyStates;

// The six navigation controls, in the order of their latches.
enum PhoneNav : int { NAV_UP = 0, NAV_DOWN, NAV_LEFT, NAV_RIGHT, NAV_SELECT, NAV_BACK, NAV_COUNT };
// Each navigation control's state in the previous frame.
extern std::array<uint8_t, NAV_COUNT> phoneNavLatches;

// This frame's presses of the navigation controls.
struct PhoneEdges {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    bool select = false;
    bool back = false;
    bool Any() const { return up || down || left || right || select || back; }
};

// The title key of a page, and where back goes from it.
const char* PhonePageTitleKey(uint32_t page);
uint32_t PhonePageBackTarget(uint32_t page);
// One of the six pages that left and right cycle through.
bool IsTopPhonePage(uint32_t page);
// The next top page forwards (+1) or backwards (-1).
uint32_t StepTopPhonePage(uint32_t page, int32_t direction);

// The close key may close the phone: not while a key is being captured, nor
// while the key that ended the capture (Esc cancelling it) is still held.
bool PhoneCloseKeyAllowed();
// Opens the phone, or closes it when open.
void TogglePhone(uint32_t now);
// Closes the phone and gives the game its pad back.
void ClosePhone();
// Only the pad hold and the open flag: how a session reset closes the phone.
// Only the lock bit the phone itself set is cleared.
void ReleasePhonePadHold();
// The phone's per-frame navigation.
void PhoneHandleInput(host::HostAddress player);
// The state a newly bound world starts with.
void ResetPhoneState();
// Everything back to load time.
void ResetPhoneForNewProcess();
