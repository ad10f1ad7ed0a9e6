// Opening, closing and navigating the phone through its bound keys.
#include <string>
#include <vector>

#include "phone_fixture.h"
#include "runtime/controls.h"
#include "phone/messages.h"
#include "phone/phone_rows.h"
#include "phone/phone_state.h"

namespace {

using namespace phone_keys;

TEST_F(PhoneTest, OpeningIsRefusedWhileTheGameHoldsItsPadOrTalks) {
    struct Case {
        const char* name;
        bool conversation;
        bool padPresent;
        uint16_t lockWord;
        bool opens;
        uint16_t lockAfter;
    };
    // The phone opens only when the lock word is zero, and then sets its own bit, 0x4000. In the
    // last case that bit is already there without the phone having set it, so it counts as the
    // game's lock and has to survive the refusal.
    const Case cases[] = {
        {"free pad", false, true, 0x0000, true, 0x4000},
        {"ambient conversation", true, true, 0x0000, false, 0x0000},
        {"no pad", false, false, 0x0000, false, 0x0000},
        {"game lock word held", false, true, 0x0010, false, 0x0010},
        {"game holds the phone's own bit", false, true, 0x4000, false, 0x4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share these globals. A phone still open from the case before would make
        // TogglePhone close it, not open it.
        phoneOpen = 0;
        phonePadLock = 0;
        sim::GameState().conversationActive = c.conversation;
        sim::GameState().padPresent = c.padPresent;
        sim::GameState().padLockWord = c.lockWord;
        phoneState.notice = "CTRL_RESET_DONE";
        // Called directly and not through a key press, so no frame runs between the setup and the
        // checks, and the tick 777 can be recognised afterwards.
        TogglePhone(777);
        EXPECT_EQ(phoneOpen, c.opens ? 1 : 0);
        EXPECT_EQ(sim::GameState().padLockWord, c.lockAfter);
        if (c.opens) {
            EXPECT_EQ(lastPhoneInputTick, 777u);
            EXPECT_TRUE(phoneState.notice.empty());
            // Closing takes away the bit that opening set, and the word is zero again.
            ClosePhone();
            EXPECT_EQ(sim::GameState().padLockWord, 0x0000);
        } else {
            // This value records a lock taken by the phone itself. It must stay zero after a
            // refusal, or the game's bit could not be told from the phone's own.
            EXPECT_EQ(phonePadLock, 0u);
        }
    }
}

TEST_F(PhoneTest, BackOnContactsClosesAndReopensThereButThePhoneKeyKeepsThePage) {
    AddPersons(3, true);
    // Cursor 2 is a valid row of the three, so the 0 after reopening comes from closing with Back
    // and not from a wrap.
    OpenOn(PAGE_CONTACTS, 2);
    Press(kBack);
    EXPECT_EQ(phoneOpen, 0);
    EXPECT_EQ(sim::GameState().padLockWord, 0x0000);
    Press(kPhone);
    EXPECT_EQ(phoneOpen, 1);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_CONTACTS));
    EXPECT_EQ(phoneState.cursor, 0u);

    // The phone key, by contrast, leaves phoneState as it is when it closes, so page and cursor
    // are the same on reopening.
    phoneState.page = PAGE_SETTINGS;
    phoneState.cursor = 3;
    Press(kPhone);
    ASSERT_EQ(phoneOpen, 0);
    Press(kPhone);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_SETTINGS));
    EXPECT_EQ(phoneState.cursor, 3u);
}

TEST_F(PhoneTest, BackGoesToEachPagesTargetWithTheCursorOnTop) {
    struct Case {
        uint32_t page;
        uint32_t target;
    };
    // The targets form a tree with the contacts page as its root. From PAGE_PEACE_PAY the way
    // leads over PAGE_PEACE, PAGE_PERSONAL, PAGE_ACTIONS and PAGE_CONTACT to PAGE_CONTACTS, five
    // presses. Back on the root itself closes the phone, so it is not in this table.
    const Case cases[] = {
        {PAGE_MEETINGS, PAGE_CONTACTS},       {PAGE_SETTINGS, PAGE_CONTACTS},
        {PAGE_CONTACT, PAGE_CONTACTS},        {PAGE_MEETING, PAGE_MEETINGS},
        {PAGE_INBOX, PAGE_CONTACTS},          {PAGE_THREAD, PAGE_ACTIONS},
        {PAGE_COMPOSE, PAGE_THREAD},          {PAGE_ACTIONS, PAGE_CONTACT},
        {PAGE_ACTIVITY_PLAN, PAGE_ACTIONS},   {PAGE_ACTIVITY_TALK, PAGE_ACTIONS},
        {PAGE_CONTROLS, PAGE_SETTINGS},       {PAGE_JOURNAL, PAGE_CONTACTS},
        {PAGE_BIRTHDAY_GIFT, PAGE_ACTIONS},   {PAGE_REQUEST, PAGE_ACTIONS},
        {PAGE_RELATIONSHIP, PAGE_ACTIONS},    {PAGE_RELATIONSHIP_CONFIRM, PAGE_RELATIONSHIP},
        {PAGE_PERSONAL, PAGE_ACTIONS},        {PAGE_HISTORY, PAGE_PERSONAL},
        {PAGE_NEWS, PAGE_CONTACTS},           {PAGE_ASK, PAGE_ACTIONS},
        {PAGE_PEACE, PAGE_PERSONAL},          {PAGE_PEACE_PAY, PAGE_PEACE},
        {PAGE_PROFILE_IMPORT, PAGE_SETTINGS},
    };
    AddPersons(1, true);
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        OpenOn(c.page, 2);
        // OpenOn sets only the page and the cursor. The pages about a person need an existing one,
        // so the id is set before the first frame runs on the page.
        phoneState.selectedId = 1;
        Press(kBack);
        EXPECT_EQ(phoneOpen, 1);
        EXPECT_EQ(phoneState.page, c.target);
        EXPECT_EQ(phoneState.cursor, 0u);
    }
}

TEST_F(PhoneTest, LeftAndRightCycleTheSixTopPagesLeftWinning) {
    struct Case {
        uint32_t page;
        bool left;
        bool right;
        uint32_t expected;
    };
    // The order is contacts, inbox, meetings, journal, news, settings, and it closes into a ring
    // at both ends. With both keys down only left counts: contacts goes to settings, not to inbox.
    // The last two cases are not top pages and stay where they are.
    const Case cases[] = {
        {PAGE_CONTACTS, false, true, PAGE_INBOX},    {PAGE_INBOX, false, true, PAGE_MEETINGS},
        {PAGE_MEETINGS, false, true, PAGE_JOURNAL},  {PAGE_JOURNAL, false, true, PAGE_NEWS},
        {PAGE_NEWS, false, true, PAGE_SETTINGS},     {PAGE_SETTINGS, false, true, PAGE_CONTACTS},
        {PAGE_CONTACTS, true, false, PAGE_SETTINGS}, {PAGE_SETTINGS, true, false, PAGE_NEWS},
        {PAGE_INBOX, true, false, PAGE_CONTACTS},    {PAGE_JOURNAL, true, false, PAGE_MEETINGS},
        {PAGE_CONTACTS, true, true, PAGE_SETTINGS},  {PAGE_NEWS, true, true, PAGE_JOURNAL},
        {PAGE_CONTROLS, true, false, PAGE_CONTROLS}, {PAGE_PROFILE_IMPORT, false, true, PAGE_PROFILE_IMPORT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page) + (c.left ? " left" : "") + (c.right ? " right" : ""));
        OpenOn(c.page, 1);
        // Press would send the keys one after the other. They are set by hand so that both go down
        // in the same frame.
        sim::SetKeyDown(kLeft, c.left);
        sim::SetKeyDown(kRight, c.right);
        sim::RunFrames(1);
        sim::SetKeyDown(kLeft, false);
        sim::SetKeyDown(kRight, false);
        // A frame with both keys up lets the next case count as a new press.
        sim::RunFrames(1);
        EXPECT_EQ(phoneState.page, c.expected);
        // The cursor starts at 1, so a page change shows as a reset to 0 and an ignored key as an
        // unchanged 1.
        EXPECT_EQ(phoneState.cursor, c.expected != c.page ? 0u : 1u);
    }
}

TEST_F(PhoneTest, ANoticeTakesOnlySelectOrBackAndIsNoNavigation) {
    struct Case {
        int key;
        bool dismissed;
    };
    const Case cases[] = {
        {kUp, false}, {kDown, false}, {kLeft, false}, {kRight, false}, {kSelect, true}, {kBack, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key));
        // Row 0 of the settings is the language, and there left, right or select would have a
        // visible effect. That makes it a good row for proving that a notice swallows the key.
        OpenOn(PAGE_SETTINGS, 0);
        phoneState.notice = "PROFILE_IMPORT_UNAVAILABLE";
        int32_t language = languageIndex;
        uint32_t inputTick = lastPhoneInputTick;
        Press(c.key);
        EXPECT_EQ(phoneState.notice.empty(), c.dismissed);
        // The page below does not act: no language step, no page change, no close.
        EXPECT_EQ(phoneOpen, 1);
        EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_SETTINGS));
        EXPECT_EQ(phoneState.cursor, 0u);
        EXPECT_EQ(languageIndex, language);
        // Even the press that dismisses the notice leaves the tick alone.
        EXPECT_EQ(lastPhoneInputTick, inputTick);
    }
    // Without a notice the same press renews the input tick.
    uint32_t before = lastPhoneInputTick;
    // The last case has dismissed its notice with Back and left the phone on the settings page at
    // row 0, so this press reaches the page.
    Press(kDown);
    EXPECT_NE(lastPhoneInputTick, before);
    EXPECT_EQ(phoneState.cursor, 1u);
}

TEST_F(PhoneTest, ListCursorWrapsAndACursorBeyondAShrunkenListWrapsOnInput) {
    AddPersons(3, true);
    OpenOn(PAGE_CONTACTS, 0);
    // One up from row 0 goes to the last of three rows, 2, and one down from there returns to 0.
    Press(kUp);
    EXPECT_EQ(phoneState.cursor, 2u);
    Press(kDown);
    EXPECT_EQ(phoneState.cursor, 0u);
    phoneState.cursor = 7;  // the list had more rows before
    Press(kDown);
    EXPECT_EQ(phoneState.cursor, 2u);  // 7 mod 3 = 1, then down
    // Ids are given from 1 in the order of adding, so row 2 is person 3. Opening a contact also
    // sets the tab to the first view of its page.
    Press(kSelect);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_CONTACT));
    EXPECT_EQ(phoneState.selectedId, 3u);
    EXPECT_EQ(phoneState.subTab, static_cast<uint32_t>(TAB_INFO));
}

TEST_F(PhoneTest, AnEmptyListIgnoresUpDownAndSelect) {
    OpenOn(PAGE_CONTACTS, 0);
    // With no rows there is no count to wrap by and no person to select, so both keys must leave
    // the state untouched.
    Press(kDown);
    Press(kSelect);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_CONTACTS));
    EXPECT_EQ(phoneState.cursor, 0u);
    EXPECT_EQ(phoneState.selectedId, 0u);
}

// The compose rows start with the answer to the person's newest message.
TEST_F(PhoneTest, ComposeRowsFollowTheNewestMessage) {
    struct Case {
        const char* text;
        uint32_t kind;
        bool outgoing;
        std::vector<uint32_t> rows;
        const char* supportKey;
        const char* firstRowKey;  // what the first row shows and sends
    };
    const char* kSupport = "TXT_MENU_SUPPORT";
    const char* kHello = "TXT_HELLO_AGAIN";  // the name is known
    // The numbers are text choices, not positions. The plain list is 0 to 5, 9 and 11; a topic
    // puts its answer in front. Choices 6, 7, 8 and 10 appear only as such answers, while 9 and 11
    // belong to the plain list and are moved, not doubled. The name alone does not decide:
    // MAIL_STORY_GIFT earns thanks, MAIL_STORY_NEW_CONTACT nothing.
    const Case cases[] = {
        {"", MSG_PLAIN, false, {0, 1, 2, 3, 4, 5, 9, 11}, kSupport, kHello},
        {"MAIL_VISIT_2", MSG_PLAIN, false, {10, 0, 1, 2, 3, 4, 5, 9, 11}, kSupport, "TXT_MENU_VISIT"},
        {"MAIL_LATER_THANKS", MSG_PLAIN, false, {6, 0, 1, 2, 3, 4, 5, 9, 11}, kSupport, "TXT_MENU_THANKS"},
        {"MAIL_STORY_GIFT", MSG_PLAIN, false, {6, 0, 1, 2, 3, 4, 5, 9, 11}, kSupport, "TXT_MENU_THANKS"},
        {"MAIL_STORY_NEW_CONTACT", MSG_PLAIN, false, {0, 1, 2, 3, 4, 5, 9, 11}, kSupport, kHello},
        {"MAIL_GOOD_OUTING_3", MSG_OUTING, false, {7, 0, 1, 2, 3, 4, 5, 9, 11}, kSupport, "TXT_MENU_OUTING"},
        {"ST_MAIL_SICK", MSG_PLAIN, false, {11, 0, 1, 2, 3, 4, 5, 9}, "ST_MENU_HEALTH", "ST_MENU_HEALTH"},
        {"ST_MAIL_RECOVERED", MSG_PLAIN, false, {11, 0, 1, 2, 3, 4, 5, 9}, "ST_MENU_HEALTH", "ST_MENU_HEALTH"},
        {"ST_MAIL_JOB", MSG_PLAIN, false, {11, 0, 1, 2, 3, 4, 5, 9}, "ST_MENU_WORK", "ST_MENU_WORK"},
        {"ST_MAIL_WORK", MSG_PLAIN, false, {11, 0, 1, 2, 3, 4, 5, 9}, "ST_MENU_WORK", "ST_MENU_WORK"},
        {"ST_MAIL_FAMILY", MSG_PLAIN, false, {8, 0, 1, 2, 3, 4, 5, 9, 11}, kSupport, "TXT_MENU_FAMILY"},
        {"MAIL_FAMILY_PLANS", MSG_FAMILY_PLANS, false, {8, 0, 1, 2, 3, 4, 5, 9, 11}, kSupport, "TXT_MENU_FAMILY"},
        {"MAIL_PLAN_POOL", MSG_PLAN, false, {9, 0, 1, 2, 3, 4, 5, 11}, kSupport, "TXT_MENU_AVAILABLE"},
        {"MAIL_VISIT_2", MSG_PLAIN, true, {0, 1, 2, 3, 4, 5, 9, 11}, kSupport, kHello},  // CJ wrote last
    };
    AddPersons(2, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case builds its own mailbox, since a message left from the case before could be
        // taken for the newest.
        world.mailbox.clear();
        if (*c.text != '\0') {
            // An older plan of the same person and a newer message of another
            // person do not count.
            world.mailbox.push_back(Message{1, 1, 0, MSG_PLAN, 10, false, true, false, "MAIL_PLAN_MEAL"});
            // This is the newest message of person 1: time 11 lies after the plan at 10, and the
            // message at 12 belongs to person 2. If the plan counted, 9 would come first, and if
            // the other message did, 11 would.
            world.mailbox.push_back(Message{2, 1, 0, c.kind, 11, c.outgoing, !c.outgoing, false, c.text});
            world.mailbox.push_back(Message{3, 2, 0, MSG_PLAIN, 12, false, true, false, "ST_MAIL_SICK"});
            world.nextMessageId = 4;
        }
        EXPECT_EQ(BuildContactActionRows(world, 1), c.rows);
        // A row shows the key of its own text choice, not of its place in
        // the list: the topic's answer first, the greeting after it.
        std::vector<uint32_t> rows = BuildContactActionRows(world, 1);
        // Both of the first two rows are indexed below, so a shorter list has to stop the test
        // here.
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(PhoneMenuRowKey(world, 1, rows[0]), c.firstRowKey);
        // Where choice 0 is already in front, the greeting was checked as the first row.
        if (rows[0] != 0) {
            EXPECT_EQ(PhoneMenuRowKey(world, 1, rows[1]), kHello);
        }
        // Choice 11 is the one whose key changes with the topic: health, work or the general
        // support text. It keeps that key wherever it stands in the list. Choice 8 has the same
        // key in every case.
        EXPECT_EQ(PhoneMenuRowKey(world, 1, 11), c.supportKey);
        EXPECT_EQ(PhoneMenuRowKey(world, 1, 8), "TXT_MENU_FAMILY");
    }
}

TEST_F(PhoneTest, ContactActionsGrowWithTheRunningActivityAndTheRelationship) {
    AddPersons(2, true);
    // The actions depend on the state passed in, so a local one is enough and the phone need not
    // be open.
    PhoneState state;
    state.selectedId = 1;
    const std::vector<std::string> base = {"PHONE_MESSAGE", "PHONE_ACTIVITIES", "PHONE_INVITE",
                                           "PHONE_FAVOR",   "ST_PERSONAL",      "ST_ASK"};
    EXPECT_EQ(BuildContactActions(world, state), base);
    // The stop row needs the running activity to be with the selected person. Both new rows go in
    // before ST_PERSONAL, which moves from index 4 to 6, so an action has to be identified by its
    // key and not by its row number.
    state.activityPartnerId = 1;
    world.persons[0].romanceLevel = 1;
    const std::vector<std::string> grown = {"PHONE_MESSAGE", "PHONE_ACTIVITIES", "PHONE_INVITE", "PHONE_FAVOR",
                                            "ACT_STOP",      "REL_ACTION",       "ST_PERSONAL",  "ST_ASK"};
    EXPECT_EQ(BuildContactActions(world, state), grown);
    // An engagement alone (romance 0) still offers the relationship row.
    world.persons[0].romanceLevel = 0;
    // The commitment comes with its two times set, so that the record describes an engagement with
    // a beginning.
    world.persons[0].commitment = 1;
    world.persons[0].partnerSince = 1;
    world.persons[0].engagedAt = 1;
    state.activityPartnerId = 0;
    const std::vector<std::string> engaged = {"PHONE_MESSAGE", "PHONE_ACTIVITIES", "PHONE_INVITE", "PHONE_FAVOR",
                                              "REL_ACTION",    "ST_PERSONAL",      "ST_ASK"};
    EXPECT_EQ(BuildContactActions(world, state), engaged);
}

// A reply shows as being typed only while the person still wants to answer.
TEST_F(PhoneTest, TheTypingLineFollowsThePersonsMood) {
    struct Case {
        const char* name;
        uint32_t replier;
        uint32_t choice;
        uint8_t alive;
        uint8_t journal;
        uint32_t blocked;
        uint32_t anger;
        uint32_t grudge;
        uint32_t flags;
        uint32_t grievance;
        bool typing;
    };
    // Choice 3 is the apology. It lifts the anger limit from 20 to 60 and sets the grudge limit of
    // 30 aside, but does not help with a blocked, dead or removed person. Hurt counts only
    // together with flag 0x2 and from 15 on: the first case has 40 without the flag and still
    // types. The pairs 19 and 20, 59 and 60, 14 and 15 mark the limits.
    const Case cases[] = {
        {"warm", 1, 0, 1, 1, 0, 19, 29, 0, 40, true},
        {"another person's reply", 2, 0, 1, 1, 0, 0, 0, 0, 0, false},
        {"dead", 1, 3, 0, 1, 0, 0, 0, 0, 0, false},
        {"out of the journal", 1, 3, 1, 0, 0, 0, 0, 0, 0, false},
        {"blocked, even to the apology", 1, 3, 1, 1, 1, 0, 0, 0, 0, false},
        {"angry, even to the apology", 1, 3, 1, 1, 0, 60, 0, 0, 0, false},
        {"cross but apologised to", 1, 3, 1, 1, 0, 59, 0, 0, 0, true},
        {"cross", 1, 0, 1, 1, 0, 20, 0, 0, 0, false},
        {"holding a grudge", 1, 0, 1, 1, 0, 0, 30, 0, 0, false},
        {"grudge, apologised to", 1, 3, 1, 1, 0, 0, 30, 0, 0, true},
        {"argued and hurt", 1, 0, 1, 1, 0, 0, 0, 0x2, 15, false},
        {"argued, hardly hurt", 1, 0, 1, 1, 0, 0, 0, 0x2, 14, true},
    };
    AddPersons(2, true);
    OpenOn(PAGE_THREAD, 0);
    // The typing line belongs to the person whose thread is open; a reply pending from person 2
    // must not show here.
    phoneState.selectedId = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases reuse the same record, so every field that matters is written each time and
        // nothing stays from the case before.
        PersonRecord& p = world.persons[0];
        p.alive = c.alive;
        p.journal = c.journal;
        p.blocked = c.blocked;
        p.anger = c.anger;
        p.grudge = c.grudge;
        p.flags = c.flags;
        p.grievance = c.grievance;
        // Still being typed: due well after this frame.
        pendingTexts.assign(1, PendingText{c.replier, "TXT_REPLY_OK", host::OsTickCount() + 600000u, c.choice});
        // The typing flag is worked out during a frame, so the changed record has no effect before
        // one has run.
        sim::RunFrames(1);
        EXPECT_EQ(phoneState.typing, c.typing);
    }
}

TEST_F(PhoneTest, KeyCaptureBindsANewKeyAndWritesTheSettings) {
    OpenOn(PAGE_CONTROLS, 1);  // Greet, G by default
    ASSERT_EQ(controllerSettings.bindings[CTRL_GREET].primaryKey, 0x47);
    // Enter both starts the capture and is down while it is armed: not taken.
    sim::SetKeyDown(kSelect, true);
    // The first frame starts the capture, and the other two run with it armed and Enter still
    // down. Without the rule that this key must be let go, Enter would bind itself at once.
    sim::RunFrames(3);
    EXPECT_TRUE(phoneState.keyCapture);
    sim::SetKeyDown(kSelect, false);
    sim::RunFrames(1);
    EXPECT_TRUE(phoneState.keyCapture);
    // Starting a capture writes nothing; the file changes only when a key is taken.
    EXPECT_EQ(Setting(u"Controls", u"Greet"), "G,-");

    // Letter keys have the code of their capital letter, so 'K' serves both as the key to press
    // and as the expected binding.
    sim::SetKeyDown('K', true);
    sim::RunFrames(1);
    EXPECT_FALSE(phoneState.keyCapture);
    EXPECT_EQ(controllerSettings.bindings[CTRL_GREET].primaryKey, 'K');
    EXPECT_EQ(Setting(u"Controls", u"Greet"), "K,-");
    sim::SetKeyDown('K', false);
    sim::RunFrames(1);
    // The key that was taken is used up by the capture: the page stays and the phone stays open.
    EXPECT_EQ(phoneOpen, 1);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_CONTROLS));
}

TEST_F(PhoneTest, EscapeCancelsTheCaptureAndACapturedArrowDoesNotNavigate) {
    OpenOn(PAGE_CONTROLS, 1);
    // Press ends with a frame in which Enter is up, so the capture is armed and free to take the
    // next key.
    Press(kSelect);
    ASSERT_TRUE(phoneState.keyCapture);
    Press(kEscape);
    EXPECT_FALSE(phoneState.keyCapture);
    EXPECT_EQ(controllerSettings.bindings[CTRL_GREET].primaryKey, 0x47);
    EXPECT_EQ(Setting(u"Controls", u"Greet"), "G,-");
    // Escape closes the phone otherwise. During a capture it only ends the capture, and the old
    // binding stays.
    EXPECT_EQ(phoneOpen, 1);

    Press(kSelect);
    ASSERT_TRUE(phoneState.keyCapture);
    sim::SetKeyDown(kDown, true);  // the down arrow becomes Greet's key
    // The first frame takes the key; in the others it is merely held. The cursor must not move in
    // any of them, although this key is also the one for down.
    sim::RunFrames(4);
    EXPECT_FALSE(phoneState.keyCapture);
    EXPECT_EQ(controllerSettings.bindings[CTRL_GREET].primaryKey, kDown);
    EXPECT_EQ(phoneState.cursor, 1u);  // held on: still no move
    sim::SetKeyDown(kDown, false);
    sim::RunFrames(1);
    // Only after the release does the arrow count as pressed again, and the cursor goes from 1 to
    // 2.
    Press(kDown);  // a fresh press navigates again
    EXPECT_EQ(phoneState.cursor, 2u);
}

TEST_F(PhoneTest, EscapeHeldAfterCancellingACaptureDoesNotCloseThePhone) {
    OpenOn(PAGE_CONTROLS, 1);
    Press(kSelect);
    ASSERT_TRUE(phoneState.keyCapture);
    sim::SetKeyDown(kEscape, true);  // held for a while, as a real press is
    // The first frame cancels the capture. The other frames see the same press still held, and it
    // must not pass for the press that closes the phone.
    sim::RunFrames(6);
    EXPECT_FALSE(phoneState.keyCapture);
    EXPECT_EQ(phoneOpen, 1);
    sim::SetKeyDown(kEscape, false);
    sim::RunFrames(1);
    EXPECT_EQ(phoneOpen, 1);
    Press(kEscape);  // a new press closes it
    EXPECT_EQ(phoneOpen, 0);
}

// Closing the phone ends a capture that was waiting: opened again with the
// phone key held, that key is no new binding and the phone opens as it was.
TEST_F(PhoneTest, ClosingThePhoneEndsAWaitingCapture) {
    struct Case {
        const char* name;
        bool pause;  // closed by the phone key, or by the game's pause menu
    };
    const Case cases[] = {{"phone key", false}, {"pause menu", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenOn(PAGE_CONTROLS, 1);  // Greet, G by default
        Press(kSelect);
        // Two frames without a key show that the capture really waits, so it is the closing that
        // ends it.
        sim::RunFrames(2);
        ASSERT_TRUE(phoneState.keyCapture);
        if (c.pause) {
            // One paused frame is enough to close the phone. The game then runs on before the
            // checks, which shows that the phone does not come back by itself.
            sim::GameState().paused = true;
            sim::RunFrames(1);
            sim::GameState().paused = false;
            sim::RunFrames(1);
        } else {
            // The phone key closes the phone even during a capture and is not taken as the new key
            // for Greet.
            Press(kPhone);
        }
        EXPECT_EQ(phoneOpen, 0);
        EXPECT_FALSE(phoneState.keyCapture);

        sim::SetKeyDown(kPhone, true);  // reopened, the key held a few frames
        sim::RunFrames(5);
        EXPECT_EQ(phoneOpen, 1);
        EXPECT_FALSE(phoneState.keyCapture);
        EXPECT_EQ(controllerSettings.bindings[CTRL_GREET].primaryKey, 0x47);
        // The phone key's own binding is checked too, as a capture left waiting would have found
        // that very key held down.
        EXPECT_EQ(controllerSettings.bindings[CTRL_PHONE].primaryKey, kPhone);
        EXPECT_EQ(Setting(u"Controls", u"Greet"), "G,-");
        sim::SetKeyDown(kPhone, false);
        sim::RunFrames(1);
        EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_CONTROLS));
        // Row 1 was kept through closing and opening, so one step down gives 2.
        Press(kDown);  // navigation works again
        EXPECT_EQ(phoneState.cursor, 2u);
        // Leaves the phone closed, so that OpenOn opens it anew for the next case.
        Press(kPhone);
    }
}

TEST_F(PhoneTest, PadBackOrCloseEndsTheCaptureAndCloseAlsoClosesThePhone) {
    OpenOn(PAGE_CONTROLS, 1);
    // The pad plug-in comes in: its first lookup after the 2000 ms retry
    // binds it, with no button held.
    sim::LoadPadPluginModule(u"GInputSA.asi", true, false);
    sim::AdvanceTicks(2000);
    sim::RunFrames(1);
    // The button states set below have an effect only once the pad is bound, so the test stops
    // here if it is not.
    ASSERT_EQ(gamepadInUse, 1);
    // The keyboard still works while the pad is in use, and Enter starts the capture here.
    Press(kSelect);
    ASSERT_TRUE(phoneState.keyCapture);
    constexpr size_t kCircle = 17;    // the pad's back button
    constexpr size_t kTriangle = 15;  // the pad's close button
    sim::GameState().padHeld[kCircle] = 255;
    // This frame ends the capture and sees the button go down. Acting on it as Back as well would
    // lead to the settings page.
    sim::RunFrames(1);
    EXPECT_FALSE(phoneState.keyCapture);
    EXPECT_EQ(phoneOpen, 1);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_CONTROLS));  // the held back is no new press
    // The button is let go for a frame before the next part, so that it is not still held when the
    // new capture starts.
    sim::GameState().padHeld[kCircle] = 0;
    sim::RunFrames(1);

    Press(kSelect);
    ASSERT_TRUE(phoneState.keyCapture);
    sim::GameState().padHeld[kTriangle] = 255;
    // The close button does both in the same frame: it ends the capture and closes the phone,
    // where Back does only the first.
    sim::RunFrames(1);
    EXPECT_FALSE(phoneState.keyCapture);
    EXPECT_EQ(phoneOpen, 0);
    sim::GameState().padHeld[kTriangle] = 0;
}

}  // namespace
