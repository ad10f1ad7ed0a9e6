// The phone's display list: the handset, the notice screen and the list
// pages, checked by position, size, colour and translated text.
#include "phone/phone_display.h"

#include <string>
#include <vector>

#include "display_checks.h"
#include "phone_fixture.h"
#include "runtime/controls.h"
#include "runtime/language_catalog.h"
#include "phone/messages.h"
#include "phone/phone_state.h"

namespace {

using namespace display_checks;

// The display list is built from the globals world and phoneState, so a test puts its case into
// them first and builds afterwards. A list already taken is a snapshot: after a change of state it
// has to be built again.
class PhoneDisplayTest : public PhoneTest {
protected:
    // The clock text is handed in and not read from a clock, which is why the tests can expect
    // "09:05" exactly.
    static DrawList Build() { return BuildPhoneDisplayList(world, phoneState, "09:05"); }
};

TEST_F(PhoneDisplayTest, TheHandsetFrameIsDrawnAroundEveryPage) {
    // Each rectangle has to occur exactly once, so one drawn twice fails as well as a missing one.
    // The rows are samples of regular series: the keys lie 88 apart across and 36 apart down, so
    // "8", in the second column and third row, is at 38 + 88 = 126 and 457 + 2 * 36 = 529. The
    // signal bars stand on one base line: 136 + 3 and 127 + 12 both give 139.
    const RectCase rects[] = {
        {"antenna", 274, 0, 14, 67, kBody},
        {"antenna cap", 269, 7, 24, 11, kGrey},
        {"outline", 6, 41, 320, 597, kBody},
        {"sides", 0, 48, 332, 577, kShade},
        {"face", 12, 47, 308, 584, kGrey},
        {"inner face", 18, 52, 296, 573, kShade},
        {"earpiece 0", 124, 70, 10, 3, kGrey},
        {"earpiece 4", 192, 70, 10, 3, kGrey},
        {"bezel", 23, 111, 286, 274, kBody},
        {"screen", 29, 117, 274, 262, kLcd},
        {"signal 0", 37, 136, 3, 3, kInk},
        {"signal 3", 52, 127, 3, 12, kInk},
        {"battery", 274, 127, 19, 9, kInk},
        {"battery tip", 293, 130, 2, 3, kInk},
        {"battery inside", 276, 129, 14, 5, kLcd},
        {"status divider", 37, 148, 258, 1, kBar},
        {"title divider", 37, 185, 258, 1, kBar},
        {"soft-key divider", 37, 352, 258, 1, kBar},
        {"left soft button", 36, 401, 86, 29, kGrey},
        {"right soft button", 211, 401, 86, 29, kGrey},
        {"OK key", 135, 394, 63, 50, kBody},
        {"key 1", 38, 457, 78, 28, kGrey},
        {"key 8", 126, 529, 78, 28, kGrey},
        {"key #", 214, 565, 78, 28, kGrey},
        {"microphone", 126, 615, 80, 2, kGrey},
        {"status light", 286, 93, 6, 4, kLed},
    };
    // A key's label box is 3 in from the key on both sides: key "1" is 78 wide at 38, its text 72
    // wide at 41. The third text is the contacts page's title, which ties this table to that page.
    const TextCase texts[] = {
        {"RE ROZA", 30, 87, 272, 15, ALIGN_CENTRE, kBrand},
        {"09:05", 70, 125, 188, 12, ALIGN_CENTRE, kInk},
        {"\xE2\x80\xB9 Ki\xC5\x9Filer \xE2\x80\xBA", 38, 157, 256, 18, ALIGN_CENTRE, kInk},
        {"Se\xC3\xA7", 40, 358, 120, 13, ALIGN_LEFT, kInk},
        {"Geri", 163, 358, 130, 13, ALIGN_RIGHT, kInk},
        {"OK", 139, 404, 55, 16, ALIGN_CENTRE, kOkText},
        {"\xE2\x80\x94", 38, 405, 82, 15, ALIGN_CENTRE, kDashColour},
        {"1", 41, 462, 72, 15, ALIGN_CENTRE, kKeyText},
        {"8 tuv", 129, 534, 72, 15, ALIGN_CENTRE, kKeyText},
        {"#", 217, 570, 72, 15, ALIGN_CENTRE, kKeyText},
    };
    // Two pages are enough to show that the frame does not depend on the page. The texts are
    // compared on the contacts page only, because the title changes with the page.
    for (uint32_t page : {PAGE_CONTACTS, PAGE_CONTROLS}) {
        SCOPED_TRACE("page " + std::to_string(page));
        phoneState.page = page;
        DrawList list = Build();
        for (const RectCase& c : rects) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(CountRects(list, c), 1u);
        }
        EXPECT_EQ(list.rects.front().y, 0.0f);  // the antenna first, so everything draws over it
        if (page == PAGE_CONTACTS) {
            for (const TextCase& c : texts) ExpectText(list, c);
        }
    }
}

TEST_F(PhoneDisplayTest, AnEmptyContactListSaysHowToMeetPeople) {
    DrawList list = Build();
    // No person has been added here, so the list has no rows. The sentence is expected as one text
    // item with a wrap width of 248, unlike a notice, whose lines are separate items.
    ExpectText(list, {"Hen\xC3\xBCz ki\xC5\x9Fi yok. Sokakta insanlarla tan\xC4\xB1\xC5\x9F (ALT + G).", 41, 227, 248,
                      17, ALIGN_CENTRE, kInk});
}

TEST_F(PhoneDisplayTest, SevenContactsShowFiveRowsAroundTheCursor) {
    struct Case {
        const char* name;
        uint32_t cursor;
        float highlightY;
        size_t litRow;
    };
    // A name stands at 197 + 28 * row and its highlight one unit higher. Cursor 6 shows contacts 2
    // to 6 counted from zero, so it is lit in row 4: 196 + 4 * 28 = 308. Cursor 9 wraps to 9 mod 7
    // = 2 and gives 196 + 2 * 28 = 252.
    const Case cases[] = {
        {"cursor on the seventh: contacts 3 to 7", 6, 308, 4},
        {"cursor on the first", 0, 196, 0},
        {"cursor left beyond a shrunken list wraps", 9, 252, 2},
    };
    // The two persons added next must not count in the wrap either: over all nine, cursor 9 would
    // land on row 0 and not on row 2.
    AddPersons(7, true);
    AddPersons(2, false);  // not in the journal: no rows
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        phoneState.cursor = c.cursor;
        DrawList list = Build();
        EXPECT_EQ(CountRects(list, {"highlight", 36, c.highlightY, 260, 26, kBar}), 1u);
        // Position 44 with size 16 picks out the contact names, as the title and the soft keys use
        // other values. The count is asserted before the loop because litRow and the row positions
        // mean something only with five rows.
        std::vector<const DrawText*> names = TextsAt(list, 44, 16);
        ASSERT_EQ(names.size(), 5u);
        for (size_t k = 0; k < names.size(); ++k) {
            EXPECT_EQ(names[k]->y, 197.0f + 28.0f * static_cast<float>(k));
            EXPECT_EQ(names[k]->wrapWidth, 244.0f);
            EXPECT_TRUE(SameColour(names[k]->colour, k == c.litRow ? kLcd : kInk));
        }
    }
}

TEST_F(PhoneDisplayTest, TheSettingsPageHighlightsItsRowInLcdColours) {
    phoneState.page = PAGE_SETTINGS;
    // The page has five rows, 25 apart, and 7 mod 5 = 2. The bar of row 2 starts at 194 + 2 * 25 =
    // 244, two units above its text at 246.
    phoneState.cursor = 7;  // row 2, the scale
    phoneState.scalePercent = 110;
    DrawList list = Build();
    EXPECT_EQ(CountRects(list, {"highlight", 36, 244, 260, 25, kBar}), 1u);
    // A label and its value share one box and differ in alignment, so a row's y has to agree in
    // both entries. The texts are UTF-8 in hex escapes, and such an escape swallows every hex
    // digit after it: an "e" straight after one is therefore written as \x65 or moved into a new
    // literal.
    const TextCase texts[] = {
        {"\xE2\x80\xB9 Ayarlar \xE2\x80\xBA", 38, 157, 256, 18, ALIGN_CENTRE, kInk},
        {"Dil", 44, 196, 244, 11, ALIGN_LEFT, kInk},
        {"T\xC3\xBCrk\xC3\xA7\x65", 44, 196, 244, 12, ALIGN_RIGHT, kInk},  // on its label's line
        {"Sokak olaylar\xC4\xB1", 44, 221, 244, 11, ALIGN_LEFT, kInk},
        {"A\xC3\xA7\xC4\xB1k", 44, 221, 244, 12, ALIGN_RIGHT, kInk},
        {"Aray\xC3\xBCz boyutu", 44, 246, 244, 11, ALIGN_LEFT, kLcd},
        {"110%", 44, 246, 244, 12, ALIGN_RIGHT, kLcd},
        {"\xE2\x80\x94", 44, 296, 244, 12, ALIGN_RIGHT, kInk},  // no old world to import
        // Both hints between the last bar (ending at 319) and the divider at 352.
        {"ENTER: de\xC4\x9Fi\xC5\x9Ftir", 41, 322, 248, 11, ALIGN_CENTRE, kInk},
        {"Di\xC4\x9F"
         "er ayarlar settings.ini dosyas\xC4\xB1"
         "nda.",
         41, 337, 248, 10, ALIGN_CENTRE, kInk},
    };
    for (const TextCase& c : texts) ExpectText(list, c);
}

TEST_F(PhoneDisplayTest, TheControlsPageShowsSixRowsAndThePromptWhileCapturing) {
    phoneState.page = PAGE_CONTROLS;
    // Control rows are 21 apart: row 1 has its text at 196 + 21 = 217 and its bar two units above,
    // at 215. The prompt takes the key's place on the right of that same row, in the highlighted
    // text colour.
    phoneState.cursor = 1;
    phoneState.keyCapture = true;
    DrawList list = Build();
    EXPECT_EQ(CountRects(list, {"highlight", 36, 215, 260, 20, kBar}), 1u);
    ExpectText(list, {"Odaklan", 44, 196, 150, 11, ALIGN_LEFT, kInk});
    ExpectText(list, {"Selamla", 44, 217, 150, 11, ALIGN_LEFT, kLcd});
    ExpectText(list, {"Tu\xC5\x9F"
                      "a bas...",
                      150, 217, 140, 11, ALIGN_RIGHT, kLcd});
    // The hint starts at 41, not 44, and the prompt at 150, so this counts nothing but the row
    // labels.
    EXPECT_EQ(TextsAt(list, 44, 11).size(), 6u);

    // The window ends at the cursor: 18 - 5 = 13 is its first row, and the reset row is the sixth
    // at 196 + 5 * 21 = 301.
    phoneState.cursor = 18;  // the reset row, last of rows 13 to 18
    phoneState.keyCapture = false;
    list = Build();
    ExpectText(list, {"Varsay\xC4\xB1lan tu\xC5\x9Flara d\xC3\xB6n", 44, 301, 244, 12, ALIGN_LEFT, kLcd});
    ExpectText(list, {"ENTER: tu\xC5\x9Fu de\xC4\x9Fi\xC5\x9Ftir", 41, 331, 248, 11, ALIGN_CENTRE, kInk});
    // The reset row is drawn in size 12, so only the labels of rows 13 to 17 are found in size 11.
    EXPECT_EQ(TextsAt(list, 44, 11).size(), 5u);
}

TEST_F(PhoneDisplayTest, ANoticeReplacesThePageAndTheLeftKeyReadsOk) {
    phoneState.page = PAGE_SETTINGS;
    phoneState.notice = "PROFILE_IMPORT_UNAVAILABLE";
    DrawList list = Build();
    ExpectText(list, {"Aktar\xC4\xB1lacak eski bir d\xC3\xBCnya", 41, 198, 248, 15, ALIGN_LEFT, kInk});
    ExpectText(list, {"yok.", 41, 221, 248, 15, ALIGN_LEFT, kInk});
    ExpectText(list, {"Tamam", 40, 358, 120, 13, ALIGN_LEFT, kInk});
    // The settings page stays the current page underneath, but none of its rows may be drawn, and
    // the left soft key must not offer its usual action.
    EXPECT_EQ(FindText(list, "Dil"), nullptr);
    EXPECT_EQ(FindText(list, "Se\xC3\xA7"), nullptr);
}

TEST_F(PhoneDisplayTest, TitlesCountUnreadMessagesAndMarkTheTopPages) {
    AddPersons(1, true);
    // Message 0 is read, 1 and 2 are incoming and unread, and 3 is outgoing although its unread
    // flag is set. The title must say 2: an outgoing message does not count, whatever its flag
    // says.
    for (uint64_t i = 0; i < 4; ++i) {
        world.mailbox.push_back(
            Message{static_cast<uint32_t>(i + 1), 1, 0, MSG_PLAIN, i, i == 3, i != 0, false, "MAIL_LATER_THANKS"});
    }
    // The next id has to stay above the ids given out by hand, here 1 to 4.
    world.nextMessageId = 5;
    phoneState.page = PAGE_INBOX;
    // The list is a temporary and the pointer found points into it, so it may be used only within
    // this statement.
    EXPECT_NE(FindText(Build(), "\xE2\x80\xB9 Mesajlar (2) \xE2\x80\xBA"), nullptr);
    phoneState.page = PAGE_THREAD;  // not a top page: no marks, no count
    EXPECT_NE(FindText(Build(), "Mesajlar"), nullptr);
}

TEST_F(PhoneDisplayTest, SoftKeysCarryThePadsButtonsWhileItIsInUse) {
    struct Case {
        uint8_t inUse;
        uint8_t style;
        const char* left;
        const char* right;
    };
    // The style matters only while the pad is in use: the first case has style 1 and still shows
    // plain labels. In use, style 0 puts letters before the labels and style 1 puts symbols.
    const Case cases[] = {
        {0, 1, "Se\xC3\xA7", "Geri"},
        {1, 0, "A: Se\xC3\xA7", "B: Geri"},
        {1, 1, "\xC3\x97: Se\xC3\xA7", "\xE2\x97\x8B: Geri"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        gamepadInUse = c.inUse;
        padGlyphStyle = c.style;
        DrawList list = Build();
        ExpectText(list, {c.left, 40, 358, 120, 13, ALIGN_LEFT, kInk});
        ExpectText(list, {c.right, 163, 358, 130, 13, ALIGN_RIGHT, kInk});
    }
    // This is a global outside phoneState, so it is put back for the tests that expect labels
    // without a button.
    gamepadInUse = 0;
}

TEST_F(PhoneDisplayTest, AMeetingShowsItsWaitDistanceAndChoice) {
    AddPersons(1, true);
    // The 12345 is a time in milliseconds, shown in whole seconds rounded up: 12.345 becomes 13,
    // so the display does not reach zero while some waiting time is left.
    world.appointments.push_back(Appointment{1, APPT_DUE, 0, 12345, 10, 20, 3, 0});
    phoneState.page = PAGE_MEETING;
    phoneState.meetingDistance = 42;
    // On this page subTab, not the cursor, selects the choice. The choices are 27 apart, and 1
    // lights the second: text at 289 + 27 = 316, bar one unit higher at 315.
    phoneState.subTab = 1;
    DrawList list = Build();
    ExpectText(list, {"13 sn daha bekler", 41, 247, 248, 13, ALIGN_LEFT, kInk});
    ExpectText(list, {"Uzakl\xC4\xB1k: 42 m", 41, 224, 248, 13, ALIGN_LEFT, kInk});
    ExpectText(list, {"Yolu g\xC3\xB6ster", 44, 289, 244, 14, ALIGN_LEFT, kInk});
    ExpectText(list, {"Bulu\xC5\x9Fmay\xC4\xB1 iptal et", 44, 316, 244, 14, ALIGN_LEFT, kLcd});
    EXPECT_EQ(CountRects(list, {"cancel highlight", 37, 315, 258, 25, kBar}), 1u);
    EXPECT_EQ(CountRects(list, {"divider", 37, 279, 258, 1, kBar}), 1u);

    // An appointment can vanish while its page is open. Building must then cope with an empty list
    // and still draw the way back.
    world.appointments.clear();  // gone: only the frame
    list = Build();
    EXPECT_EQ(FindText(list, "Yolu g\xC3\xB6ster"), nullptr);
    EXPECT_NE(FindText(list, "Geri"), nullptr);
}

TEST_F(PhoneDisplayTest, EveryPageShowsTranslatedTextsOnly) {
    // The person, the appointment and the message give the pages that work on selectedId 1
    // something to draw. Without them many texts would not be built and so not be checked.
    AddPersons(2, true);
    world.appointments.push_back(Appointment{1, APPT_SCHEDULED, 5000, 0, 1, 2, 3, 0});
    world.mailbox.push_back(Message{1, 1, 0, MSG_PLAIN, 3, false, true, false, "MAIL_LATER_THANKS"});
    world.nextMessageId = 2;
    for (int32_t language : {0, 3, 5}) {
        languageIndex = language;
        for (uint32_t page = 0; page < PAGE_COUNT; ++page) {
            SCOPED_TRACE("language " + std::to_string(language) + " page " + std::to_string(page));
            // Every page starts from a new state, so a cursor or notice cannot carry over. Even
            // pages are built with an import on offer and odd ones without.
            phoneState = PhoneState{};
            phoneState.page = page;
            phoneState.selectedId = 1;
            phoneState.importAvailable = page % 2 == 0;
            // The catalogue is looked up by key. A drawn text that is itself a key therefore means
            // that a key reached the screen untranslated.
            for (const DrawText& t : Build().texts) {
                EXPECT_EQ(languageCatalog.texts.count(t.text), 0u) << t.text;
            }
        }
    }
}

// The render frame rebuilds its kept list in place, over whatever page it
// showed before: every page so built shows exactly what a new list shows,
// nothing of the page before left over.
TEST_F(PhoneDisplayTest, AListRebuiltInPlaceOverAnyPageShowsWhatANewListShows) {
    AddPersons(7, true);
    world.appointments.push_back(Appointment{2, APPT_SCHEDULED, 5000, 0, 1, 2, 3, 0});
    world.mailbox.push_back(Message{1, 1, 0, MSG_PLAIN, 3, false, true, false, "MAIL_LATER_THANKS"});
    // This text is no key and holds {0} and ENTER itself. Both ways of building have to treat such
    // a free text alike.
    world.mailbox.push_back(Message{2, 3, 2, MSG_PLAIN, 4, false, false, false, "a text about {0} from ENTER"});
    world.mailbox.push_back(Message{3, 1, 0, MSG_PLAIN, 5, true, false, false, "TXT_MENU_THANKS"});
    world.nextMessageId = 4;
    std::vector<uint32_t> pages;
    for (uint32_t page = 0; page < PAGE_COUNT; ++page) pages.push_back(page);
    // The test comes before the decrement, so the unsigned counter still visits page 0 and then
    // stops. Going up and then down builds each inner page over both its neighbours, and the last
    // page over itself.
    for (uint32_t page = PAGE_COUNT; page-- > 0;) pages.push_back(page);
    DrawList kept;
    for (size_t step = 0; step < pages.size(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step) + " page " + std::to_string(pages[step]));
        phoneState = PhoneState{};
        phoneState.page = pages[step];
        phoneState.selectedId = 1;
        // There are seven contacts, so the cursor runs through 0 to 6 and moves the visible part
        // of the lists between steps.
        phoneState.cursor = static_cast<uint32_t>(step % 7);
        gamepadInUse = step >= PAGE_COUNT ? 1 : 0;  // the way back with the pad's labels
        RebuildPhoneDisplayList(kept, world, phoneState, "09:05");
        const DrawList fresh = Build();
        // Items left over from the page before would make the kept list longer. The sizes are
        // asserted because the loop below indexes both lists with the same i.
        ASSERT_EQ(kept.rects.size(), fresh.rects.size());
        for (size_t i = 0; i < fresh.rects.size(); ++i) {
            const DrawRect& a = kept.rects[i];
            const DrawRect& b = fresh.rects[i];
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && SameColour(a.colour, b.colour))
                << "rect " << i;
        }
        ASSERT_EQ(kept.texts.size(), fresh.texts.size());
        for (size_t i = 0; i < fresh.texts.size(); ++i) {
            SCOPED_TRACE("text " + std::to_string(i) + " " + fresh.texts[i].text);
            // The text is compared here by itself; the shared check below covers position, wrap
            // width, size, alignment and colour.
            EXPECT_EQ(kept.texts[i].text, fresh.texts[i].text);
            ExpectTextItem(&kept.texts[i], {"", fresh.texts[i].x, fresh.texts[i].y, fresh.texts[i].wrapWidth,
                                            fresh.texts[i].size, fresh.texts[i].align, fresh.texts[i].colour});
        }
    }
    gamepadInUse = 0;
    // And the kept list of the contacts page, rebuilt over the controls page.
    phoneState = PhoneState{};
    // The loop above compares the two ways of building only with each other. This last part holds
    // the kept list against fixed values, so an error common to both would show too.
    phoneState.page = PAGE_CONTROLS;
    RebuildPhoneDisplayList(kept, world, phoneState, "09:05");
    phoneState.page = PAGE_CONTACTS;
    RebuildPhoneDisplayList(kept, world, phoneState, "09:05");
    ExpectText(kept, {"\xE2\x80\xB9 Ki\xC5\x9Filer \xE2\x80\xBA", 38, 157, 256, 18, ALIGN_CENTRE, kInk});
    ExpectText(kept, {"09:05", 70, 125, 188, 12, ALIGN_CENTRE, kInk});
    EXPECT_EQ(TextsAt(kept, 44, 16).size(), 5u);  // five of the seven names
    EXPECT_TRUE(TextsAt(kept, 150, 11).empty());  // the controls page's keys are gone
    EXPECT_TRUE(TextsAt(kept, 41, 11).empty());   // and its hint
}

// The bubble behind an incoming message; an outgoing one has kBar behind it.
constexpr Rgba kBubble{150, 166, 118, 255};

// Ten messages of person 1: nine one-line ones ("m0".."m8", m7 incoming) and a
// last one wrapped in two: twenty thread lines with the spacers.
void AddTwentyLineThread() {
    // Each of these takes one line and a spacer after it, which makes 9 * 2 = 18 lines; the two of
    // the last message bring it to 20.
    for (int i = 0; i < 9; ++i) {
        AddMessage(world, 1, "m" + std::to_string(i), i != 7, MSG_PLAIN, 0, false);
    }
    AddMessage(world, 1, "aaaa bbbb cccc dddd eeee ffff", true, MSG_PLAIN, 0, false);
}

TEST_F(PhoneDisplayTest, ThreadShowsItsLastEightLinesAboveTheScroll) {
    languageIndex = 3;
    AddPersons(1, true);
    AddTwentyLineThread();
    phoneState.page = PAGE_THREAD;
    phoneState.selectedId = 1;
    phoneState.threadScroll = 0;
    DrawList list = Build();
    const TextCase bottom[] = {
        {"m6", 100, 194, 192, 12, ALIGN_RIGHT, kLcd},
        {"m7", 40, 225, 192, 12, ALIGN_LEFT, kInk},
        {"m8", 100, 256, 192, 12, ALIGN_RIGHT, kLcd},
        {"aaaa bbbb cccc dddd eeee", 100, 287, 192, 12, ALIGN_RIGHT, kLcd},
        {"ffff", 100, 302.5f, 192, 12, ALIGN_RIGHT, kLcd},
        {"ENTER: reply", 41, 331, 248, 11, ALIGN_CENTRE, kInk},
    };
    for (const TextCase& c : bottom) ExpectText(list, c);
    EXPECT_EQ(FindText(list, "m5"), nullptr);
    // A bubble starts 4 units left of its text and one above. Incoming ones begin at 36 and
    // outgoing ones at 96, both 200 wide.
    EXPECT_EQ(CountRects(list, {"m7 bubble", 36, 224, 200, 15, kBubble}), 1u);
    EXPECT_EQ(CountRects(list, {"ffff bubble", 96, 301.5f, 200, 15, kBar}), 1u);

    phoneState.threadScroll = 2;
    list = Build();
    const TextCase scrolled[] = {
        {"m5", 100, 194, 192, 12, ALIGN_RIGHT, kLcd},
        {"m6", 100, 225, 192, 12, ALIGN_RIGHT, kLcd},
        {"m7", 40, 256, 192, 12, ALIGN_LEFT, kInk},
        {"m8", 100, 287, 192, 12, ALIGN_RIGHT, kLcd},
    };
    for (const TextCase& c : scrolled) ExpectText(list, c);
    EXPECT_EQ(FindText(list, "m4"), nullptr);
    EXPECT_EQ(FindText(list, "ffff"), nullptr);
    languageIndex = 0;
}

TEST_F(PhoneDisplayTest, InboxMarksUnreadMessagesAndOffersAPlan) {
    languageIndex = 3;
    AddPersons(1, true);
    // An incoming message added this way starts unread, which the star before the sender relies
    // on.
    AddMessage(world, 1, "MAIL_PLAN_MEAL", false, MSG_PLAN, 0, false);
    phoneState.page = PAGE_INBOX;
    phoneState.cursor = 0;
    DrawList list = Build();
    std::vector<const DrawText*> senders = TextsAt(list, 44, 14);
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0]->text.substr(0, 2), "* ");
    EXPECT_EQ(senders[0]->y, 198);
    EXPECT_TRUE(SameColour(senders[0]->colour, kLcd));
    // One bar covers both lines of the entry: it runs from 197 to 240, over the sender at 198 and
    // the preview at 219.
    EXPECT_EQ(CountRects(list, {"highlight", 36, 197, 260, 43, kBar}), 1u);
    ASSERT_EQ(TextsAt(list, 44, 11).size(), 1u);
    EXPECT_EQ(TextsAt(list, 44, 11)[0]->y, 219);

    // Reading the message takes the star away but not the offer: the thread's hint still proposes
    // to meet, because it follows the kind of the message.
    world.mailbox[0].unread = false;
    phoneState.page = PAGE_THREAD;
    phoneState.selectedId = 1;
    list = Build();
    ExpectText(list, {"ENTER: agree to meet", 41, 331, 248, 11, ALIGN_CENTRE, kInk});
    phoneState.page = PAGE_INBOX;
    EXPECT_NE(TextsAt(Build(), 44, 14)[0]->text.substr(0, 2), "* ");
    languageIndex = 0;
}

}  // namespace
