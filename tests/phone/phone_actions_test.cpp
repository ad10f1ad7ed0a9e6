// What select and the arrows do on the phone's pages.
#include <cmath>
#include <string>

#include "phone_fixture.h"
#include "runtime/controls.h"
#include "world/encounters.h"
#include "phone/phone_state.h"

namespace {

using namespace phone_keys;

// Tests select and the arrows with three persons in the World. SelectOn opens a page at a row,
// picks person 1 and presses select once; the checks then read phoneState and whatever the press
// changed.
class PhoneActionsTest : public PhoneTest {
protected:
    void SetUp() override {
        PhoneTest::SetUp();
        AddPersons(3, true);
    }
    // Ids count from 1 and the vector from 0. There is no range check, so id 0 must not be passed.
    static PersonRecord& Person(uint32_t id) { return world.persons[id - 1]; }
    // Select on a page and row about person 1.
    static void SelectOn(uint32_t page, uint32_t cursor) {
        // The tab is not set here. A test whose page depends on subTab sets it before calling.
        OpenOn(page, cursor);
        phoneState.selectedId = 1;
        // While a notice is shown, select only dismisses it. A notice left from an earlier case
        // would swallow the press below.
        phoneState.notice.clear();
        Press(kSelect);
    }
};

// Each row is a page, the row selected on it and the page that must follow. The cursor has to
// return to 0, as a row number kept from the old page could point at the wrong entry of the new
// one.
TEST_F(PhoneActionsTest, SelectLeadsToEachRowsPage) {
    struct Case {
        uint32_t page;
        uint32_t cursor;
        uint32_t expected;
    };
    // Person 1 offers the six plain actions: message, activities, invite,
    // favor, personal, ask.
    const Case cases[] = {
        {PAGE_ACTIONS, 0, PAGE_COMPOSE},
        {PAGE_ACTIONS, 1, PAGE_ACTIVITY_PLAN},
        {PAGE_ACTIONS, 4, PAGE_PERSONAL},
        {PAGE_ACTIONS, 5, PAGE_ASK},
        {PAGE_PERSONAL, 0, PAGE_HISTORY},
        {PAGE_PERSONAL, 1, PAGE_PEACE},
        {PAGE_PERSONAL, 2, PAGE_ASK},
        {PAGE_PEACE, 1, PAGE_PEACE_PAY},
        {PAGE_PEACE, 2, PAGE_PERSONAL},
        {PAGE_PEACE_PAY, 1, PAGE_PEACE},
        {PAGE_RELATIONSHIP, 1, PAGE_RELATIONSHIP_CONFIRM},
        {PAGE_RELATIONSHIP, 2, PAGE_ACTIONS},
        {PAGE_RELATIONSHIP_CONFIRM, 1, PAGE_RELATIONSHIP},
        {PAGE_BIRTHDAY_GIFT, 1, PAGE_ACTIONS},
        {PAGE_THREAD, 0, PAGE_COMPOSE},
        {PAGE_SETTINGS, 3, PAGE_CONTROLS},
        {PAGE_PROFILE_IMPORT, 1, PAGE_SETTINGS},
        {PAGE_CONTACT, 0, PAGE_ACTIONS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page) + " row " + std::to_string(c.cursor));
        // The contact page's select depends on the tab: on the routine tab it places a route, on
        // the romance tab it asks for the family plan. The info tab is the one that leads to the
        // actions here.
        phoneState.subTab = TAB_INFO;
        SelectOn(c.page, c.cursor);
        EXPECT_EQ(phoneState.page, c.expected);
        EXPECT_EQ(phoneState.cursor, 0u);
        EXPECT_TRUE(phoneState.notice.empty());
    }
}

// Three values must stay in step: uiScale as a factor, the settings file as percent text and
// phoneState.scalePercent as a number. The row keeps the cursor, so that repeated presses go on
// through the sizes.
TEST_F(PhoneActionsTest, TheScaleRowStepsThroughFiveSizesAndWritesThem) {
    struct Case {
        uint32_t from;
        float to;
        const char* written;
        uint32_t mirror;
    };
    // The sizes are 75, 90, 100, 110 and 125, and 125 wraps to 75. A size not on the list goes to
    // the next larger one: 95 becomes 100.
    const Case cases[] = {
        {75, 0.90f, "90", 90},    {90, 1.00f, "100", 100}, {100, 1.10f, "110", 110},
        {110, 1.25f, "125", 125}, {125, 0.75f, "75", 75},  {95, 1.00f, "100", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "%");
        uiScale = static_cast<float>(c.from) / 100.0f;
        SelectOn(PAGE_SETTINGS, 2);
        EXPECT_FLOAT_EQ(uiScale, c.to);
        EXPECT_EQ(Setting(u"Interface", u"ScalePercent"), c.written);
        EXPECT_EQ(phoneState.scalePercent, c.mirror);
        EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_SETTINGS));
        EXPECT_EQ(phoneState.cursor, 2u);
    }
}

// The side events row is a switch, so two presses bring back the starting value. Each press writes
// the file at once and updates the copy in phoneState that the page shows.
TEST_F(PhoneActionsTest, SideEventsAndLanguageRowsWriteTheSettingsFile) {
    ASSERT_EQ(freeRoamSettings.sideEvents, 1);
    SelectOn(PAGE_SETTINGS, 1);
    EXPECT_EQ(freeRoamSettings.sideEvents, 0);
    EXPECT_EQ(Setting(u"World", u"SideEvents"), "0");
    EXPECT_FALSE(phoneState.sideEventsOn);
    SelectOn(PAGE_SETTINGS, 1);
    EXPECT_EQ(Setting(u"World", u"SideEvents"), "1");
    EXPECT_TRUE(phoneState.sideEventsOn);

    // The language check below expects index 1 after one step, which holds only from index 0.
    ASSERT_EQ(languageIndex, 0);
    SelectOn(PAGE_SETTINGS, 5);  // a cursor of 5 is row 0 again
    EXPECT_EQ(languageIndex, 1);
    EXPECT_EQ(Setting(u"Interface", u"Language"), "ru");

    // The import is refused on the settings page itself, before its confirmation page opens.
    SelectOn(PAGE_SETTINGS, 4);
    EXPECT_EQ(phoneState.notice, "PROFILE_IMPORT_UNAVAILABLE");
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_SETTINGS));
}

// Save gets both keys changed and Greet only its first, so the reset must restore primary keys and
// also clear a secondary key that has no default. A key of 0 is written as "-".
TEST_F(PhoneActionsTest, TheResetRowRestoresAllDefaultBindings) {
    controllerSettings.bindings[CTRL_GREET].primaryKey = 'K';
    controllerSettings.bindings[CTRL_SAVE] = ControlBinding{0x7A, 0x41};
    OpenOn(PAGE_CONTROLS, 0);
    Press(kUp);  // wraps to the reset row
    // The reset row comes last, after rows 0 to 17. That is why up from row 0 lands on it and down
    // from it returns to row 0.
    ASSERT_EQ(phoneState.cursor, 18u);
    Press(kSelect);
    EXPECT_EQ(phoneState.notice, "CTRL_RESET_DONE");
    EXPECT_EQ(controllerSettings.bindings[CTRL_GREET].primaryKey, 'G');
    EXPECT_EQ(controllerSettings.bindings[CTRL_SAVE].primaryKey, 0x79);
    EXPECT_EQ(controllerSettings.bindings[CTRL_SAVE].secondaryKey, 0);
    EXPECT_EQ(Setting(u"Controls", u"Greet"), "G,-");
    EXPECT_EQ(Setting(u"Controls", u"Save"), "F10,-");
    Press(kSelect);  // dismisses the notice
    Press(kDown);
    EXPECT_EQ(phoneState.cursor, 0u);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_CONTROLS));
}

// The table fixes the order of the checks. No person comes first, then the states that refuse a
// talk, then hurt, then the commitment. A person who is hurt answers so even when married, and
// without a romance a booked ceremony does not count.
TEST_F(PhoneActionsTest, TheRelationshipTalkAnswersByStateAndAlwaysSaves) {
    struct Case {
        const char* name;
        uint32_t selected;
        uint8_t alive;
        uint32_t romance;
        uint32_t blocked;
        uint32_t feud;
        uint32_t grievance;
        uint32_t space;
        uint32_t commitment;
        uint64_t lastTalk;
        const char* notice;
        uint64_t lastTalkAfter;
    };
    // The clock is 5000, so a talk now is stored as 5001.
    const Case cases[] = {
        {"no person", 0, 1, 2, 0, 0, 0, 0, 0, 0, "PHONE_UNAVAILABLE", 0},
        {"dead", 1, 0, 2, 0, 0, 0, 0, 0, 0, "REL_NEED_SPACE", 0},
        {"no romance", 1, 1, 0, 0, 0, 0, 0, 2, 0, "REL_NEED_SPACE", 0},
        {"blocked", 1, 1, 2, 1, 0, 0, 0, 0, 0, "REL_NEED_SPACE", 0},
        {"at feud", 1, 1, 2, 0, 1, 0, 0, 0, 0, "REL_NEED_SPACE", 0},
        {"hurt by grievance", 1, 1, 2, 0, 0, 15, 0, 3, 0, "REL_TALK_HURT", 5001},
        {"hurt, wanting space", 1, 1, 2, 0, 0, 14, 40, 0, 0, "REL_TALK_HURT", 5001},
        {"married", 1, 1, 2, 0, 0, 14, 39, 3, 0, "REL_TALK_MARRIED", 5001},
        {"partner", 1, 1, 1, 0, 0, 0, 0, 0, 0, "REL_TALK_PARTNER", 5001},
        {"engaged", 1, 1, 4, 0, 0, 0, 0, 1, 0, "REL_TALK_ENGAGED", 5001},
        {"ceremony booked", 1, 1, 4, 0, 0, 0, 0, 2, 0, "REL_TALK_ENGAGED", 5001},
        {"179 minutes after the last", 1, 1, 2, 0, 0, 0, 0, 0, 4822, "REL_TALK_LATER", 4822},
        {"180 minutes after the last", 1, 1, 2, 0, 0, 0, 0, 0, 4821, "REL_TALK_PARTNER", 5001},
    };
    world.clock = 5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PersonRecord& p = Person(1);
        p.alive = c.alive;
        p.romanceLevel = c.romance;
        p.blocked = c.blocked;
        p.feud = c.feud;
        p.grievance = c.grievance;
        p.space = c.space;
        p.commitment = c.commitment;
        p.lastRelationshipTalk = c.lastTalk;
        // A failing disk keeps the World dirty: the talk marked it so.
        sim::OsState().failFileWrites = true;
        worldDirty = 0;
        OpenOn(PAGE_RELATIONSHIP, 0);
        // Id 0 stands for nobody. The record of person 1 is still checked in that case, to see
        // that it was left alone.
        phoneState.selectedId = c.selected;
        phoneState.notice.clear();
        Press(kSelect);
        sim::OsState().failFileWrites = false;
        EXPECT_EQ(phoneState.notice, c.notice);
        // A refused talk keeps the old time. If asking too early stored a new one, each try would
        // start the 180 minutes again.
        EXPECT_EQ(p.lastRelationshipTalk, c.lastTalkAfter);
        // Holds for the refusals too: select on this row marks the World for saving whatever the
        // answer.
        EXPECT_EQ(worldDirty, 1);
        EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_RELATIONSHIP));
        EXPECT_EQ(phoneState.cursor, 0u);
    }
}

// Opening the confirmation copies the commitment into commitmentSnapshot. The record then changes
// from 1 to 2 while that page is open, and confirming must not take the copy anew, or the player
// would agree to a step that was never shown.
TEST_F(PhoneActionsTest, ConfirmingARelationshipStepKeepsTheCommitmentSeen) {
    Person(1).commitment = 1;
    Person(1).partnerSince = 1;  // together since the first minute, engaged then too
    Person(1).engagedAt = 1;
    SelectOn(PAGE_RELATIONSHIP, 1);
    EXPECT_EQ(phoneState.commitmentSnapshot, 1u);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_RELATIONSHIP_CONFIRM));
    Person(1).commitment = 2;  // the step acts on what the player saw
    Person(1).ceremonyVenue = 1;
    SelectOn(PAGE_RELATIONSHIP_CONFIRM, 0);
    EXPECT_EQ(phoneState.commitmentSnapshot, 1u);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_RELATIONSHIP));
}

// The romance tab exists when romanceLevel is above 0 or a child is expected; otherwise left and
// right step over it. Up and down step through the tabs as well, except on the network tab, where
// they scroll its list and the tab stays.
TEST_F(PhoneActionsTest, ContactTabsSkipTheMissingRomanceTabAndTheNetworkTabScrolls) {
    struct Case {
        const char* name;
        uint32_t romance;
        uint32_t pregnancy;
        uint32_t tab;
        int key;
        uint32_t expected;
    };
    const Case cases[] = {
        {"right past romance", 0, 0, TAB_NETWORK, kRight, TAB_ACTIONS},
        {"right onto romance", 3, 0, TAB_NETWORK, kRight, TAB_ROMANCE_FAMILY},
        {"expecting shows the tab", 0, 1, TAB_NETWORK, kRight, TAB_ROMANCE_FAMILY},
        {"left past romance", 2, 0, TAB_ACTIONS, kLeft, TAB_NETWORK},
        {"up wraps", 0, 0, TAB_INFO, kUp, TAB_ROUTINE},
        {"down steps", 0, 0, TAB_ROUTINE, kDown, TAB_INFO},
        {"down on the network scrolls", 0, 0, TAB_NETWORK, kDown, TAB_NETWORK},
        {"up on the network scrolls", 0, 0, TAB_NETWORK, kUp, TAB_NETWORK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Person(1).romanceLevel = c.romance;
        Person(1).pregnancy = c.pregnancy;
        OpenOn(PAGE_CONTACT, 0);
        phoneState.selectedId = 1;
        phoneState.subTab = c.tab;
        phoneState.networkScroll = 0;
        Press(c.key);
        EXPECT_EQ(phoneState.subTab, c.expected);
        EXPECT_EQ(phoneState.networkScroll, 0u);  // no connections: nothing to scroll
        EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_CONTACT));
    }
}

// With three persons, id 9 has no record. Neither key may read one or change the page or the tab.
TEST_F(PhoneActionsTest, AContactPageWithoutAValidPersonIgnoresInput) {
    OpenOn(PAGE_CONTACT, 0);
    phoneState.selectedId = 9;
    phoneState.subTab = TAB_INFO;
    Press(kRight);
    Press(kSelect);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_CONTACT));
    EXPECT_EQ(phoneState.subTab, static_cast<uint32_t>(TAB_INFO));
}

TEST_F(PhoneActionsTest, RoutineTabPlacesARouteOnlyToAKnownRoutine) {
    struct Case {
        uint8_t routine;
        uint32_t knowledge;
        const char* notice;
        bool blip;
    };
    // A route needs both an assigned routine and a known job. The first row lacks the routine, the
    // second knows the name but not the job.
    const Case cases[] = {
        {0, kKnowsJob, "ROUTINE_NOT_READY", false},
        {1, kKnowsName, "ROUTINE_NOT_READY", false},
        {1, kKnowsName | kKnowsJob, "ROUTINE_ROUTE_READY", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        // The check looks for any blip at all, so one left by an earlier case would count as a
        // route.
        sim::GameState().blips.clear();
        Person(1).routineAssigned = c.routine;
        Person(1).knowledge = c.knowledge;
        phoneState.subTab = TAB_ROUTINE;
        SelectOn(PAGE_CONTACT, 0);
        EXPECT_EQ(phoneState.notice, c.notice);
        EXPECT_EQ(!sim::GameState().blips.empty(), c.blip);
    }
}

// Pregnancy is looked at before the dates. The first two rows have five dates, so it is the
// existing plan that answers; the last has no plan but only four dates. None of the three may
// change the pregnancy.
TEST_F(PhoneActionsTest, TheFamilyPlanWaitsOrIsAlreadyThere) {
    struct Case {
        const char* name;
        uint32_t pregnancy;
        uint32_t dates;
        const char* notice;
    };
    const Case cases[] = {
        {"expecting", 1, 5, "ROMANCE_PLAN_EXISTS"},
        {"child born", 2, 5, "ROMANCE_PLAN_EXISTS"},
        {"too few dates", 0, 4, "ROMANCE_PLAN_WAIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PersonRecord& p = Person(1);
        p.romanceLevel = 3;
        p.pregnancy = c.pregnancy;
        p.dates = c.dates;
        p.nightsTogether = 2;
        p.affinity = 70;
        phoneState.subTab = TAB_ROMANCE_FAMILY;
        SelectOn(PAGE_CONTACT, 0);
        EXPECT_EQ(phoneState.notice, c.notice);
        EXPECT_EQ(p.pregnancy, c.pregnancy);
    }
}

// Tab 0 of a meeting's page places the route and tab 1 cancels it. A second cancel changes nothing
// and says that it is already cancelled.
TEST_F(PhoneActionsTest, AMeetingShowsItsDistanceAndIsCancelledOnce) {
    host::HostVec3 player = sim::GameState().peds[0].position;
    world.appointments.push_back(
        Appointment{2, APPT_SCHEDULED, 60000, 0, player.x + 3.0f, player.y + 4.0f, player.z + 12.0f, 0});
    OpenOn(PAGE_MEETINGS, 0);
    Press(kSelect);
    ASSERT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_MEETING));
    // The distance includes the height: the root of 9 + 16 + 144 is 13. On level ground it would
    // be 5.
    EXPECT_EQ(phoneState.meetingDistance, 13);
    EXPECT_EQ(phoneState.subTab, 0u);

    Press(kSelect);
    EXPECT_EQ(phoneState.notice, "PHONE_ROUTE_READY");
    Press(kBack);  // dismisses
    Press(kRight);
    EXPECT_EQ(phoneState.subTab, 1u);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_MEETING));
    Press(kSelect);
    EXPECT_EQ(world.appointments[0].state, static_cast<uint32_t>(APPT_CANCELLED));
    EXPECT_EQ(phoneState.notice, "PHONE_INVITE_CANCEL");
    // The first press dismisses the notice, the second selects cancel again.
    Press(kSelect);
    Press(kSelect);
    EXPECT_EQ(phoneState.notice, "PHONE_CANCELLED");

    world.appointments.clear();  // the appointment is gone: the page only goes back
    // This press only clears the notice of the second cancel. The two after it reach the page,
    // which no longer has an appointment to act on and must show no new notice.
    Press(kSelect);
    Press(kDown);
    Press(kSelect);
    EXPECT_TRUE(phoneState.notice.empty());
    Press(kBack);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_MEETINGS));
}

// The inbox lists received messages, so person 3's outgoing text takes no row and row 1 is person
// 2's. Opening a thread marks that person's messages read and leaves person 1's unread.
TEST_F(PhoneActionsTest, InboxAndComposeOpenTheThreadAndMarkItRead) {
    world.mailbox.push_back(Message{1, 2, 0, MSG_PLAIN, 10, false, true, false, "MAIL_LATER_THANKS"});
    world.mailbox.push_back(Message{2, 3, 0, MSG_PLAIN, 11, true, false, false, "TXT_HELLO"});
    world.mailbox.push_back(Message{3, 1, 0, MSG_PLAIN, 12, false, true, false, "ST_MAIL_SICK"});
    // The three messages were put in by hand with ids 1 to 3. The text sent below takes its id
    // from here and must not repeat one of them.
    world.nextMessageId = 4;
    OpenOn(PAGE_INBOX, 1);  // newest first: person 1's, then person 2's
    Press(kSelect);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_THREAD));
    EXPECT_EQ(phoneState.selectedId, 2u);
    EXPECT_FALSE(world.mailbox[0].unread);
    EXPECT_TRUE(world.mailbox[2].unread);

    phoneState.threadScroll = 0;
    Press(kRight);
    ASSERT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_COMPOSE));
    // Opening the thread had already cleared this flag. It is set again to show that sending from
    // the compose page marks the thread read by itself.
    world.mailbox[0].unread = true;
    Press(kSelect);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_THREAD));
    EXPECT_FALSE(world.mailbox[0].unread);
    EXPECT_TRUE(phoneState.notice.empty());
    // Back leads from the thread to the person's actions, not to the inbox or the compose page it
    // was reached through.
    Press(kBack);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_ACTIONS));
}

// No request is pending in this test. Declining then reports that and still leaves the request
// page, so the player is not stuck on one that has nothing to answer.
TEST_F(PhoneActionsTest, DecliningANoLongerPendingRequestReturnsToTheThread) {
    SelectOn(PAGE_REQUEST, 1);
    EXPECT_EQ(phoneState.notice, "REQ_UNAVAILABLE");
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_THREAD));
    EXPECT_EQ(phoneState.cursor, 0u);
}

TEST_F(PhoneActionsTest, TheJournalOnlyCyclesAndGoesBack) {
    OpenOn(PAGE_JOURNAL, 0);
    Press(kSelect);  // the journal only cycles and goes back
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_JOURNAL));
    Press(kRight);
    EXPECT_EQ(phoneState.page, static_cast<uint32_t>(PAGE_NEWS));
}

}  // namespace

namespace {

// Runs on the plain phone fixture, as the import needs no person. After the press the request flag
// reads 0 again and the notice tells the outcome.
TEST_F(PhoneTest, ConfirmingTheImportHandsItToTheFrameSchedule) {
    OpenOn(PAGE_PROFILE_IMPORT, 0);
    Press(phone_keys::kSelect);
    // No old world lies in the state folder: the import itself says so.
    EXPECT_EQ(legacyImportRequested, 0);
    EXPECT_EQ(phoneState.notice, "PROFILE_IMPORT_UNAVAILABLE");
}

}  // namespace
