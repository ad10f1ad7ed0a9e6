/*
 * Lays out one frame of the handset as rectangles and texts at fixed coordinates, reading the
 * world and the phone state and changing neither. RebuildPhoneDisplayList empties the list, then
 * adds the frame, title, body, soft keys and keypad, so the screen's background is in the list
 * before what stands on it. The body is the pending notice if there is one, otherwise the current
 * page, with contact and message pages laid out by their own modules. Nearly every text goes
 * through AddPhoneText, which does the translation, so helpers may pass either a key or finished
 * text. Strings and id lists needed on each rebuild are kept in statics to reuse their buffers.
 */
#include "phone/phone_display.h"

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "runtime/language_catalog.h"
#include "runtime/overlay_text.h"
#include "runtime/settings.h"
#include "world/person_queries.h"
#include "phone/appointments.h"
#include "phone/contact_pages.h"
#include "phone/message_pages.h"
#include "phone/phone_rows.h"

using namespace phone_colours;

namespace {
// Notices and long texts wrap at this many columns, up to this many lines.
constexpr int32_t kWrapColumns = 30;
constexpr size_t kMaxWrappedLines = 6;
// Rows 28 apart from 197 put the bottom of the fifth bar at 334, above the soft-key divider at
// 352. A sixth bar would reach 362 and cross it.
constexpr uint32_t kContactRowsShown = 5;
// Meeting rows are 45 apart because each has two lines; the third bar ends at 329, and a fourth
// would run to 374, past the soft-key divider.
constexpr uint32_t kMeetingRowsShown = 3;
// Six bars end at 319. A seventh would cover 320 to 340 and collide with the hint line at 331.
constexpr uint32_t kControlRowsShown = 6;
constexpr uint32_t kSettingsRows = 5;
// One row for each control, then the reset row, whose index is therefore CTRL_COUNT.
constexpr uint32_t kControlRows = CTRL_COUNT + 1;

constexpr const char* kTopLeftMark = "\xE2\x80\xB9 ";   // "‹ "
constexpr const char* kTopRightMark = " \xE2\x80\xBA";  // " ›"
constexpr const char* kMoreMark = "\xE2\x80\xBA";       // "›"
constexpr const char* kDashText = "\xE2\x80\x94";       // "—"

struct FrameRect {
    float x, y, w, h;
    Rgba colour;
};
// The handset above and around the screen, in drawing order.
constexpr FrameRect kTopFrame[] = {
    {274, 0, 14, 67, kBody},     // antenna
    {269, 7, 24, 11, kGrey},     // antenna cap
    {6, 41, 320, 597, kBody},    // outline
    {0, 48, 332, 577, kShade},   // sides
    {12, 47, 308, 584, kGrey},   // face
    {18, 52, 296, 573, kShade},  // inner face
};
constexpr FrameRect kScreenFrame[] = {
    {23, 111, 286, 274, kBody},  // screen bezel
    {29, 117, 274, 262, kLcd},   // screen
};
// The battery's inside comes after its body because it is painted over it, leaving an ink border 2
// to 3 units wide; the tip starts at 293, exactly where the body ends.
constexpr FrameRect kStatusBar[] = {
    {274, 127, 19, 9, kInk},  // battery body
    {293, 130, 2, 3, kInk},   // battery tip
    {276, 129, 14, 5, kLcd},  // battery inside
    {37, 148, 258, 1, kBar},  // status divider
};
constexpr const char* kKeypadLabels[12] = {"1",      "2 abc", "3 def",  "4 ghi", "5 jkl", "6 mno",
                                           "7 pqrs", "8 tuv", "9 wxyz", "*",     "0",     "#"};

void AddRects(DrawList& list, const FrameRect* rects, size_t count) {
    for (size_t i = 0; i < count; ++i)
        AddPhoneRect(list, rects[i].x, rects[i].y, rects[i].w, rects[i].h, rects[i].colour);
}

void AddFrameTop(DrawList& list, std::string_view clockText) {
    AddRects(list, kTopFrame, std::size(kTopFrame));
    for (int i = 0; i < 5; ++i) AddPhoneRect(list, 124.0f + 17.0f * i, 70, 10, 3, kGrey);  // earpiece slots
    AddPhoneText(list, 30, 87, 272, 15, "RE ROZA", ALIGN_CENTRE, kBrand);
    AddRects(list, kScreenFrame, std::size(kScreenFrame));
    // The signal bars grow upwards from a shared bottom edge: the first is at y 136 and 3 high,
    // the last at y 127 and 12 high, and both end at 139. The y and height terms have to change
    // together to keep that edge.
    for (int i = 0; i < 4; ++i) AddPhoneRect(list, 37.0f + 5.0f * i, 136.0f - 3.0f * i, 3, 3.0f + 3.0f * i, kInk);
    AddPhoneText(list, 70, 125, 188, 12, clockText, ALIGN_CENTRE, kInk);
    AddRects(list, kStatusBar, std::size(kStatusBar));
}

// The page's title written over `title`; `scratch` holds the key's text.
void AssignPageTitle(std::string& title, std::string& scratch, const World& world, const PhoneState& state) {
    AssignTextForKey(scratch, PhonePageTitleKey(state.page));
    const bool top = IsTopPhonePage(state.page);
    // This assignment also drops the previous title from the kept string; everything after it only
    // appends.
    title.assign(top ? kTopLeftMark : "");
    title += scratch;
    if (state.page == PAGE_INBOX) {
        uint32_t unread = CountUnreadMessages(world);
        if (unread > 0) {
            // The longest 32-bit count, " (4294967295)", takes 13 characters and the terminator,
            // so 16 bytes hold any value.
            char count[16];
            std::snprintf(count, sizeof(count), " (%u)", static_cast<unsigned>(unread));
            title += count;
        }
    }
    if (top) title += kTopRightMark;
}

void AddTitle(DrawList& list, const World& world, const PhoneState& state) {
    // Kept between rebuilds: the title is rebuilt every quarter second.
    static std::string title;
    static std::string scratch;
    AssignPageTitle(title, scratch, world, state);
    AddPhoneText(list, 38, 157, 256, 18, title, ALIGN_CENTRE, kInk);
    AddPhoneRect(list, 37, 185, 258, 1, kBar);
}

// The key becomes its text before wrapping, because the columns have to be counted on the words
// that are shown. Lines beyond kMaxWrappedLines are left out.
void AddWrapped(DrawList& list, std::string_view key, float y, float step, float size) {
    AddPhoneWrapped(list, TextForKey(key), kWrapColumns, kMaxWrappedLines, y, step, size);
}

void AddEmptyLine(DrawList& list, const char* key) { AddPhoneText(list, 41, 227, 248, 17, key, ALIGN_CENTRE, kInk); }

// Returns either finished text with a number in it or a bare key, which AddPhoneText translates
// later. countGrace picks what a due meeting shows: the single meeting's page counts down the
// remaining grace time, while the list only says the person is on the way.
std::string AppointmentStatus(const Appointment& appointment, bool countGrace) {
    switch (appointment.state) {
        case APPT_SCHEDULED:
            // Adding 999 before the division rounds up to whole seconds: 1 ms and 1000 ms both
            // show 1, and 1001 ms shows 2. The countdown therefore reaches 0 only when no time is
            // left. The ull suffix makes the sum at least 64 bits wide, so it cannot wrap for a
            // large 32-bit value.
            return TextWithArgument("PHONE_IN_SECONDS", std::to_string((appointment.msUntilStart + 999ull) / 1000));
        case APPT_DUE:
            return countGrace
                       ? TextWithArgument("PHONE_WAIT_LEFT", std::to_string((appointment.graceMs + 999ull) / 1000))
                       : "PHONE_ON_WAY";
        case APPT_MET:
            return "PHONE_MET";
        default:
            return "PHONE_CANCELLED";
    }
}

void AddContactsPage(DrawList& list, const World& world, const PhoneState& state) {
    static std::vector<uint32_t> ids;  // kept: the page is rebuilt every quarter second
    CollectContactIds(world, ids);
    // This has to come before the cursor is reduced, since a remainder by zero is undefined.
    if (ids.empty()) return AddEmptyLine(list, "PHONE_EMPTY");
    uint32_t n = static_cast<uint32_t>(ids.size());
    // With 4 contacts left, a cursor of 6 highlights row 2. Only this local copy is reduced; the
    // state keeps its value.
    uint32_t cursor = state.cursor % n;  // a list that shrank still shows its cursor
    uint32_t first = FirstVisibleRow(cursor, kContactRowsShown);
    // The second condition ends the loop early when the list is shorter than the window.
    for (uint32_t k = 0; k < kContactRowsShown && first + k < n; ++k) {
        float y = 197.0f + 28.0f * k;
        Rgba colour = PhoneRowColour(list, first + k == cursor, 36, y - 1, 260, 26);
        AddPhonePersonName(list, 44, y, 244, 16, world, ids[first + k], ALIGN_LEFT, colour);
    }
}

// Same windowing as the contacts page, with the person on the first line of a row and the status
// 20 units lower, both inside one 43-high bar.
void AddMeetingsPage(DrawList& list, const World& world, const PhoneState& state) {
    if (world.appointments.empty()) return AddEmptyLine(list, "PHONE_NO_MEETINGS");
    uint32_t n = static_cast<uint32_t>(world.appointments.size());
    uint32_t cursor = state.cursor % n;
    uint32_t first = FirstVisibleRow(cursor, kMeetingRowsShown);
    for (uint32_t k = 0; k < kMeetingRowsShown && first + k < n; ++k) {
        const Appointment& appointment = world.appointments[first + k];
        float y = 197.0f + 45.0f * k;
        Rgba colour = PhoneRowColour(list, first + k == cursor, 36, y - 1, 260, 43);
        AddPhonePersonName(list, 44, y, 244, 15, world, appointment.personId, ALIGN_LEFT, colour);
        AddPhoneText(list, 44, y + 20, 244, 12, AppointmentStatus(appointment, false), ALIGN_LEFT, colour);
    }
}

// Here the cursor is the index of the appointment being shown, and subTab is the highlighted
// choice below it.
void AddMeetingPage(DrawList& list, const World& world, const PhoneState& state) {
    // Unlike in the list, the cursor is not wrapped: if its appointment is gone the body stays
    // empty, instead of showing another meeting with a cancel choice under it.
    if (state.cursor >= world.appointments.size()) return;
    const Appointment& appointment = world.appointments[state.cursor];
    AddPhoneText(list, 41, 197, 248, 16, PersonNameOrNobody(world, appointment.personId), ALIGN_LEFT, kInk);
    std::string venue = VenueKeyNear(appointment.x, appointment.y);
    // With no venue near the meeting point this line is skipped, and the lines below keep their
    // places.
    if (!venue.empty()) AddPhoneText(list, 41, 210, 248, 12, venue, ALIGN_LEFT, kInk);
    AddPhoneText(list, 41, 224, 248, 13, TextWithArgument("PHONE_DISTANCE", std::to_string(state.meetingDistance)),
                 ALIGN_LEFT, kInk);
    AddPhoneText(list, 41, 247, 248, 13, AppointmentStatus(appointment, true), ALIGN_LEFT, kInk);
    if (IsMeetingActive(appointment)) AddPhoneText(list, 41, 267, 248, 11, "PHONE_MEET_OUTSIDE", ALIGN_LEFT, kInk);
    AddPhoneRect(list, 37, 279, 258, 1, kBar);
    static constexpr const char* kChoices[2] = {"PHONE_ROUTE", "PHONE_CANCEL"};
    for (uint32_t i = 0; i < 2; ++i) {
        float y = 289.0f + 27.0f * i;
        Rgba colour = PhoneRowColour(list, state.subTab == i, 37, y - 1, 258, 25);
        AddPhoneText(list, 44, y, 244, 14, kChoices[i], ALIGN_LEFT, colour);
    }
}

void AddSettingsPage(DrawList& list, const PhoneState& state) {
    // Values and labels are paired by index, so a new or moved row has to change in both arrays.
    // The more mark stands for a row that has no value of its own to show, and the dash replaces
    // it when no import is available.
    const std::string values[kSettingsRows] = {
        LanguageDisplayName(languageIndex),
        state.sideEventsOn ? "PHONE_ON" : "PHONE_OFF",
        std::to_string(state.scalePercent) + "%",
        kMoreMark,
        state.importAvailable ? kMoreMark : kDashText,
    };
    static constexpr const char* kLabels[kSettingsRows] = {"PHONE_LANGUAGE", "PHONE_SET_EVENTS", "PHONE_SET_SCALE",
                                                           "PHONE_SET_CONTROLS", "PROFILE_IMPORT"};
    // Each row is one line inside its 25-high bar: the label on the left, its
    // value on the right of the same line (a second line would not fit the
    // bar). The two hints stand between the last bar (ending at 319) and the
    // soft-key divider (352), one above the other.
    uint32_t cursor = state.cursor % kSettingsRows;
    for (uint32_t i = 0; i < kSettingsRows; ++i) {
        float y = 196.0f + 25.0f * i;
        Rgba colour = PhoneRowColour(list, i == cursor, 36, y - 2, 260, 25);
        AddPhoneText(list, 44, y, 244, 11, kLabels[i], ALIGN_LEFT, colour);
        AddPhoneText(list, 44, y, 244, 12, values[i], ALIGN_RIGHT, colour);
    }
    AddPhoneText(list, 41, 322, 248, 11, "PHONE_SET_HINT", ALIGN_CENTRE, kInk);
    AddPhoneText(list, 41, 337, 248, 10, "PHONE_CONFIG_HINT", ALIGN_CENTRE, kInk);
}

// Shows a window of six rows over the controls and the closing reset row. The cursor is reduced by
// the full row count, so the reset row can be reached like any other.
void AddControlsPage(DrawList& list, const PhoneState& state) {
    uint32_t cursor = state.cursor % kControlRows;
    uint32_t first = FirstVisibleRow(cursor, kControlRowsShown);
    for (uint32_t k = 0; k < kControlRowsShown && first + k < kControlRows; ++k) {
        uint32_t row = first + k;
        float y = 196.0f + 21.0f * k;
        Rgba colour = PhoneRowColour(list, row == cursor, 36, y - 2, 260, 20);
        // The reset row has no binding, and its index is one past the last control, so it must not
        // reach the ControlTextKey and ControlBindingText calls below.
        if (row == CTRL_COUNT) {
            AddPhoneText(list, 44, y, 244, 12, "CTRL_RESET", ALIGN_LEFT, colour);
            continue;
        }
        int control = static_cast<int>(row);
        AddPhoneText(list, 44, y, 150, 11, ControlTextKey(control), ALIGN_LEFT, colour);
        // While a key is being captured, the prompt replaces the binding on the cursor row only;
        // the other rows keep showing theirs.
        std::string value = row == cursor && state.keyCapture ? TextForKey("CTRL_PRESS") : ControlBindingText(control);
        AddPhoneText(list, 150, y, 140, 11, value, ALIGN_RIGHT, colour);
    }
    // Capture is tested first, so its hint wins even while a gamepad is in use.
    const char* hint = state.keyCapture ? "CTRL_PRESS_HINT" : gamepadInUse ? "CTRL_PAD_HINT" : "CTRL_HINT";
    AddPhoneText(list, 41, 331, 248, 11, hint, ALIGN_CENTRE, kInk);
}

void AddProfileImportPage(DrawList& list, const PhoneState& state) {
    AddWrapped(list, "PROFILE_IMPORT_CONFIRM", 197, 16, 12);
    static constexpr const char* kChoices[2] = {"REL_CONFIRM_YES", "CONFIRM_CANCEL"};
    // The choices stand at 301 and 325, and the second bar ends at 348, just above the soft-key
    // divider. Six wrapped lines of the question start no lower than 277, so they stay clear of
    // the first choice.
    AddPhoneChoices(list, kChoices, 2, state.cursor, PhoneChoiceLayout{301, 24, 24, 13});
}

void AddBody(DrawList& list, const World& world, const PhoneState& state) {
    // A notice replaces the body of whatever page is open, while the title stays. AddSoftKeys
    // tests the same condition, so the left label turns to OK exactly when a notice is shown.
    if (!state.notice.empty()) return AddWrapped(list, state.notice, 198, 23, 15);
    switch (state.page) {
        case PAGE_CONTACTS:
            return AddContactsPage(list, world, state);
        case PAGE_MEETINGS:
            return AddMeetingsPage(list, world, state);
        case PAGE_MEETING:
            return AddMeetingPage(list, world, state);
        case PAGE_SETTINGS:
            return AddSettingsPage(list, state);
        case PAGE_CONTROLS:
            return AddControlsPage(list, state);
        case PAGE_PROFILE_IMPORT:
            return AddProfileImportPage(list, state);
        default:
            break;
    }
    // Pages outside the switch are sorted by kind here; one that is neither a contact nor a
    // message page gets an empty body.
    if (IsContactPage(state.page)) AddContactPageBody(list, world, state);
    if (IsMessagePage(state.page)) AddMessagePageBody(list, world, state);
}

// The soft key's label written over `text`; `scratch` holds the key's text.
void AssignSoftKey(std::string& text, std::string& scratch, const char* key, const char* glyphStyled,
                   const char* letter) {
    // Without a gamepad the label is just the key's text. With one, the button's mark goes in
    // front, giving "A: " and the text, or the glyph instead of the letter when padGlyphStyle is
    // set.
    if (!gamepadInUse) return AssignTextForKey(text, key);
    AssignTextForKey(scratch, key);
    text.assign(padGlyphStyle ? glyphStyled : letter);
    text += ": ";
    text += scratch;
}

void AddSoftKeys(DrawList& list, const PhoneState& state) {
    static std::string text;  // kept between rebuilds
    static std::string scratch;
    AddPhoneRect(list, 37, 352, 258, 1, kBar);
    const char* left = state.notice.empty() ? "PHONE_SELECT" : "PHONE_OK";
    AssignSoftKey(text, scratch, left, "\xC3\x97", "A");
    // The left label has to be in the list before the next AssignSoftKey call, which writes the
    // right label over the same string.
    AddPhoneText(list, 40, 358, 120, 13, text, ALIGN_LEFT, kInk);
    AssignSoftKey(text, scratch, "PHONE_BACK", "\xE2\x97\x8B", "B");
    AddPhoneText(list, 163, 358, 130, 13, text, ALIGN_RIGHT, kInk);
}

void AddKeys(DrawList& list) {
    AddPhoneRect(list, 36, 401, 86, 29, kGrey);
    AddPhoneRect(list, 211, 401, 86, 29, kGrey);
    AddPhoneText(list, 38, 405, 82, 15, kDashText, ALIGN_CENTRE, kDash);
    AddPhoneText(list, 213, 405, 82, 15, kDashText, ALIGN_CENTRE, kDash);
    AddPhoneRect(list, 135, 394, 63, 50, kBody);
    AddPhoneText(list, 139, 404, 55, 16, "OK", ALIGN_CENTRE, kOkText);
    // Keys fill three columns row by row: index 7 gives column 1 and row 2, so its key is at 126,
    // 529. The label order in kKeypadLabels follows from this.
    for (int i = 0; i < 12; ++i) {
        float c = static_cast<float>(i % 3);
        float r = static_cast<float>(i / 3);
        AddPhoneRect(list, 38 + 88 * c, 457 + 36 * r, 78, 28, kGrey);
        AddPhoneText(list, 41 + 88 * c, 462 + 36 * r, 72, 15, kKeypadLabels[i], ALIGN_CENTRE, kKeyText);
    }
    AddPhoneRect(list, 126, 615, 80, 2, kGrey);
    AddPhoneRect(list, 286, 93, 6, 4, kLed);
}
}  // namespace

void AddPhoneRect(DrawList& list, float x, float y, float w, float h, Rgba colour) {
    list.rects.push_back(DrawRect{x, y, w, h, colour});
}

void AddPhoneText(DrawList& list, float x, float y, float wrapWidth, float size, std::string_view text, int32_t align,
                  Rgba colour) {
    DrawText& t = AddDrawText(list, x, y, wrapWidth, size, colour, align, 0);
    // Translation writes straight into the list entry's own string, so callers may reuse or drop
    // their text after the call. The pad's names come second because the key words to replace are
    // in the translated text.
    AssignTextForKey(t.text, text);
    LocalizeKeyWordsForPadInPlace(t.text);
}

void AddPhonePersonName(DrawList& list, float x, float y, float wrapWidth, float size, const World& world, uint32_t id,
                        int32_t align, Rgba colour) {
    static std::string name;  // kept: lists of names are rebuilt every quarter second
    AssignPersonNameOrNobody(name, world, id);
    AddPhoneText(list, x, y, wrapWidth, size, name, align, colour);
}

std::string PersonNameOrNobody(const World& world, uint32_t id) {
    std::string name;
    AssignPersonNameOrNobody(name, world, id);
    return name;
}

void AssignPersonNameOrNobody(std::string& out, const World& world, uint32_t id) {
    // Person ids start at 1, so id 3 is persons[2]. The check has to come before the subtraction,
    // as an id of 0 would wrap to a huge index.
    if (!IsValidPersonId(world, id)) return AssignTextForKey(out, "LIFE_NOBODY");
    AssignPersonDisplayName(out, world.persons[id - 1]);
}

// Besides choosing the colour, this adds the bar to the list, so it should be called once per row.
// A highlighted row gets the screen's light colour on the dark bar, any other row plain ink and no
// bar.
Rgba PhoneRowColour(DrawList& list, bool highlighted, float x, float y, float w, float h) {
    if (!highlighted) return kInk;
    AddPhoneRect(list, x, y, w, h, kBar);
    return kLcd;
}

void AddPhoneWrapped(DrawList& list, std::string_view text, int32_t columns, size_t maxLines, float y, float step,
                     float size) {
    std::vector<std::string> lines = WrapTextLines(text, columns);
    for (size_t i = 0; i < lines.size() && i < maxLines; ++i) {
        AddPhoneText(list, 41, y + step * static_cast<float>(i), 248, size, lines[i], ALIGN_LEFT, kInk);
    }
}

// The cursor is compared as it is, without wrapping, so a value of count or more highlights no
// row.
void AddPhoneChoices(DrawList& list, const char* const* keys, uint32_t count, uint32_t cursor,
                     const PhoneChoiceLayout& layout) {
    for (uint32_t i = 0; i < count; ++i) {
        float y = layout.y + layout.step * static_cast<float>(i);
        Rgba colour = PhoneRowColour(list, cursor == i, 36, y - 1, 260, layout.highlight);
        AddPhoneText(list, 44, y, 244, layout.size, keys[i], ALIGN_LEFT, colour);
    }
}

// The window starts at the top and moves only once the cursor passes its end: with 5 visible rows,
// cursor 4 gives 0 and cursor 7 gives 3, showing rows 3 to 7 with the cursor last. The comparison
// also keeps the unsigned subtraction from going below zero.
uint32_t FirstVisibleRow(uint32_t cursor, uint32_t visible) { return cursor < visible ? 0 : cursor - visible + 1; }

DrawList BuildPhoneDisplayList(const World& world, const PhoneState& state, std::string_view clockText) {
    DrawList list;
    RebuildPhoneDisplayList(list, world, state, clockText);
    return list;
}

void RebuildPhoneDisplayList(DrawList& list, const World& world, const PhoneState& state, std::string_view clockText) {
    // Without this the previous frame's rectangles and texts would stay in the list and the new
    // ones would pile up behind them.
    ClearDrawListForRebuild(list);
    AddFrameTop(list, clockText);
    AddTitle(list, world, state);
    AddBody(list, world, state);
    AddSoftKeys(list, state);
    AddKeys(list);
}

// Reads the global phone state, not a state passed in as the builders above do.
bool PhonePageShowsMeetingIcon() { return phoneState.page == PAGE_MEETINGS || phoneState.page == PAGE_MEETING; }
