#include "phone/phone_state.h"

#include <cmath>

#include "runtime/controls.h"
#include "runtime/host/game.h"
#include "runtime/host/os.h"
#include "runtime/keyboard_frame.h"
#include "runtime/settings.h"
#include "world/encounters.h"
#include "world/legacy_import.h"
#include "world/world.h"
#include "phone/activities.h"
#include "phone/messages.h"
#include "phone/phone_actions.h"
#include "phone/phone_rows.h"

PhoneState phoneState;
uint8_t phoneOpen = 0;
host::HostAddress phonePadLock = 0;
uint32_t lastPhoneInputTick = 0;
uint8_t legacyImportRequested = 0;
uint8_t captureArmed = 0;
// The key that ended the last capture, until it is released; 0 none.
int32_t captureEndKey = 0;
std::array<uint8_t, 256> captureKeyStates{};
std::array<uint8_t, NAV_COUNT> phoneNavLatches{};

namespace {
constexpr int32_t kEscapeKey = 0x1B;
// A reply is not typed to a person this angry, nor, unless it answers the
// apology, to one who holds a grudge, is cross or was argued with and hurt.
constexpr uint32_t kTypingMaxAnger = 59;
constexpr uint32_t kWarmMaxGrudge = 29;
constexpr uint32_t kWarmMaxAnger = 19;
constexpr uint32_t kWarmMaxGrievance = 14;

struct PageInfo {
    const char* titleKey;
    uint32_t back;  // the page back goes to; PAGE_CONTACTS itself closes the phone
};
constexpr PageInfo kPages[PAGE_COUNT] = {
    {"PHONE_CONTACTS", PAGE_CONTACTS},      // PAGE_CONTACTS
    {"PHONE_MEETINGS", PAGE_CONTACTS},      // PAGE_MEETINGS
    {"PHONE_SETTINGS", PAGE_CONTACTS},      // PAGE_SETTINGS
    {"PHONE_CONTACT", PAGE_CONTACTS},       // PAGE_CONTACT
    {"PHONE_MEETINGS", PAGE_MEETINGS},      // PAGE_MEETING
    {"PHONE_MESSAGES", PAGE_CONTACTS},      // PAGE_INBOX
    {"PHONE_MESSAGES", PAGE_ACTIONS},       // PAGE_THREAD
    {"PHONE_WRITE", PAGE_THREAD},           // PAGE_COMPOSE
    {"PHONE_ACTIONS", PAGE_CONTACT},        // PAGE_ACTIONS
    {"PHONE_ACTIVITIES", PAGE_ACTIONS},     // PAGE_ACTIVITY_PLAN
    {"PHONE_ACTIVITIES", PAGE_ACTIONS},     // PAGE_ACTIVITY_TALK
    {"PHONE_SET_CONTROLS", PAGE_SETTINGS},  // PAGE_CONTROLS
    {"LIFE_TITLE", PAGE_CONTACTS},          // PAGE_JOURNAL
    {"BDAY_GIVE", PAGE_ACTIONS},            // PAGE_BIRTHDAY_GIFT
    {"PHONE_REQUEST", PAGE_ACTIONS},        // PAGE_REQUEST
    {"REL_ACTION", PAGE_ACTIONS},           // PAGE_RELATIONSHIP
    {"REL_ACTION", PAGE_RELATIONSHIP},      // PAGE_RELATIONSHIP_CONFIRM
    {"ST_PERSONAL", PAGE_ACTIONS},          // PAGE_PERSONAL
    {"ST_PERSONAL", PAGE_PERSONAL},         // PAGE_HISTORY
    {"ST_NEWS", PAGE_CONTACTS},             // PAGE_NEWS
    {"ST_ASK", PAGE_ACTIONS},               // PAGE_ASK
    {"ST_PEACE", PAGE_PERSONAL},            // PAGE_PEACE
    {"ST_PEACE", PAGE_PEACE},               // PAGE_PEACE_PAY
    {"PROFILE_IMPORT", PAGE_SETTINGS},      // PAGE_PROFILE_IMPORT
};

// Left and right move through these, in this order.
constexpr uint32_t kTopPages[] = {PAGE_CONTACTS, PAGE_INBOX, PAGE_MEETINGS, PAGE_JOURNAL, PAGE_NEWS, PAGE_SETTINGS};
constexpr uint32_t kTopPageCount = sizeof(kTopPages) / sizeof(kTopPages[0]);

constexpr int kNavControls[NAV_COUNT] = {CTRL_PHONE_UP,    CTRL_PHONE_DOWN,   CTRL_PHONE_LEFT,
                                         CTRL_PHONE_RIGHT, CTRL_PHONE_SELECT, CTRL_PHONE_BACK};

PhoneEdges ReadNavigationEdges() {
    bool edge[NAV_COUNT] = {};
    for (int i = 0; i < NAV_COUNT; ++i) {
        bool down = IsControlHeld(kNavControls[i]);
        uint8_t& latch = phoneNavLatches[static_cast<size_t>(i)];
        edge[i] = down && !latch;
        latch = down ? 1 : 0;
    }
    return PhoneEdges{edge[NAV_UP], edge[NAV_DOWN], edge[NAV_LEFT], edge[NAV_RIGHT], edge[NAV_SELECT], edge[NAV_BACK]};
}

// One frame of key capture on the controls page.
void RunKeyCapture() {
    bool padBack = padControlStates[CTRL_PHONE_BACK] != 0;
    bool padClose = padControlStates[CTRL_PHONE_CLOSE] != 0;
    if (padBack || padClose) {
        phoneState.keyCapture = false;
        phoneRedraw = 1;
        phoneNavLatches[NAV_BACK] = padBack ? 1 : 0;
        if (padClose) ClosePhone();
        return;
    }
    if (captureArmed) {
        // Keys already down now (the select key among them) are not new later.
        ScanNewKeyPress(captureKeyStates);
        captureArmed = 0;
        return;
    }
    int32_t vk = ScanNewKeyPress(captureKeyStates);
    if (vk == 0) return;
    phoneState.keyCapture = false;
    phoneRedraw = 1;
    captureEndKey = vk;
    if (vk != kEscapeKey && phoneState.cursor < CTRL_COUNT) {
        controllerSettings.bindings[phoneState.cursor].primaryKey = vk;
        WriteControlBindings(activeSettingsPath);
    }
    // The captured key must not also navigate while it is held.
    phoneNavLatches.fill(1);
}

void EndKeyCapture() {
    phoneState.keyCapture = false;
    captureArmed = 0;
}

bool RepliesAreTyped() {
    uint32_t id = phoneState.selectedId;
    if (!IsValidPersonId(world, id)) return false;
    const PersonRecord& person = world.persons[id - 1];
    if (!person.alive || !person.journal || person.blocked != 0 || person.anger > kTypingMaxAnger) return false;
    bool warm = person.grudge <= kWarmMaxGrudge && person.anger <= kWarmMaxAnger &&
                ((person.flags & kFlagArgued) == 0 || person.grievance <= kWarmMaxGrievance);
    for (const PendingText& text : pendingTexts) {
        if (text.personId == id && (text.choice == kApologyChoice || warm)) return true;
    }
    return false;
}

void RefreshMirrors() {
    // A file check: made only where the mirror is read.
    if (phoneState.page == PAGE_SETTINGS) phoneState.importAvailable = IsLegacyImportAvailable();
    phoneState.sideEventsOn = freeRoamSettings.sideEvents != 0;
    phoneState.scalePercent = static_cast<uint32_t>(static_cast<int32_t>(uiScale * 100.0f + 0.5f));
    uint32_t partner = ActivityPartnerIdentity();
    phoneState.activityPartnerId = partner != 0 && partner == phoneState.selectedId ? phoneState.selectedId : 0;
}

void GoBack() {
    uint32_t page = phoneState.page;
    if (page == PAGE_CONTACTS) {
        phoneState.cursor = 0;
        ClosePhone();
        return;
    }
    if (page == PAGE_COMPOSE) {
        OpenMessageThread(phoneState.selectedId);
    } else {
        phoneState.page = PhonePageBackTarget(page);
    }
    phoneState.cursor = 0;
}
}  // namespace

const char* PhonePageTitleKey(uint32_t page) { return page < PAGE_COUNT ? kPages[page].titleKey : ""; }

uint32_t PhonePageBackTarget(uint32_t page) { return page < PAGE_COUNT ? kPages[page].back : PAGE_CONTACTS; }

bool IsTopPhonePage(uint32_t page) {
    for (uint32_t top : kTopPages) {
        if (top == page) return true;
    }
    return false;
}

uint32_t StepTopPhonePage(uint32_t page, int32_t direction) {
    uint32_t at = 0;
    while (at < kTopPageCount && kTopPages[at] != page) ++at;
    if (at == kTopPageCount) return page;
    uint32_t step = direction < 0 ? kTopPageCount - 1 : 1;
    return kTopPages[(at + step) % kTopPageCount];
}

bool PhoneCloseKeyAllowed() {
    if (phoneState.keyCapture) return false;
    if (captureEndKey != 0) {
        if (KeyDownNow(captureEndKey)) return false;
        captureEndKey = 0;
    }
    return true;
}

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
    // A capture left over from a close that went around ClosePhone (a session
    // reset) must not take the key that opens the phone.
    EndKeyCapture();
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

void ClosePhone() {
    // A capture never outlives the phone: reopened with its key held, that
    // key would otherwise become the waiting control's binding.
    EndKeyCapture();
    ReleasePhonePadHold();
}

void PhoneHandleInput(host::HostAddress player) {
    if (phoneOpen && phoneState.page == PAGE_CONTROLS && phoneState.keyCapture) {
        RunKeyCapture();
        return;
    }
    PhoneEdges edges = ReadNavigationEdges();
    DeliverPendingTexts();
    if (!phoneOpen) return;

    bool typing = RepliesAreTyped();
    // The typing line shows from the frame the reply is queued, not at the
    // next periodic redraw.
    if (typing != phoneState.typing) phoneRedraw = 1;
    phoneState.typing = typing;
    RefreshMirrors();

    if (!phoneState.notice.empty()) {
        // Only select or back dismiss a notice, and that is not navigation.
        if (edges.select || edges.back) {
            phoneState.notice.clear();
            phoneRedraw = 1;
        }
        return;
    }
    if (edges.Any()) {
        phoneRedraw = 1;
        lastPhoneInputTick = host::OsTickCount();
    }
    if (edges.back) {
        GoBack();
        return;
    }

    uint32_t page = phoneState.page;
    bool selectActed = HandlePhonePage(player, edges);

    // Left and right move through the top pages once the page itself is done.
    bool cycles = phoneState.page == page && IsTopPhonePage(page) && !(page == PAGE_NEWS && selectActed);
    if (cycles && (edges.left || edges.right)) {
        phoneState.page = StepTopPhonePage(page, edges.left ? -1 : +1);
        phoneState.cursor = 0;
    }
}

void ResetPhoneState() { phoneState = PhoneState{}; }

void ResetPhoneForNewProcess() {
    ResetPhoneState();
    phoneOpen = 0;
    phoneRedraw = 0;
    phonePadLock = 0;
    lastPhoneInputTick = 0;
    legacyImportRequested = 0;
    captureArmed = 0;
    captureEndKey = 0;
    captureKeyStates.fill(0);
    phoneNavLatches.fill(0);
    pendingTexts.clear();
}
