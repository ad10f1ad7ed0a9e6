// The pages about one contact, as the render frame draws them: the contact
// page's tabs, the action menu, the gift and request confirmations, the
// relationship, personal-story and ask pages. Texts are the English rows of
// the language catalog.
#include <string>
#include <vector>

#include "display_checks.h"
#include "shown_page_fixture.h"
#include "world/connections.h"
#include "world/households.h"
#include "phone/phone_state.h"
#include "phone/romance.h"

namespace {

using namespace display_checks;

// Puts a small world and a phone state in place, has one page drawn, and compares the display list
// with exact texts, places, sizes and colours. World and phoneState must be set before Shown or
// ShownTab, since the returned list holds the page as drawn at that call. Both are shared and keep
// their values between draws in a test, so a later draw sees the earlier cursor, scroll and
// records unless they are set again. Person ids are one more than the index in world.persons, and
// 0 selects nobody. A selected row is expected in kLcd over a kBar rectangle, the other rows in
// kInk.
class ContactPagesTest : public ShownPageTest {
protected:
    // The tab is written to phoneState before the draw and stays there afterwards; a later plain
    // Shown(PAGE_CONTACT, ...) would start from the same tab.
    static DrawList ShownTab(uint32_t tab, uint32_t selectedId) {
        phoneState.subTab = tab;
        return Shown(PAGE_CONTACT, selectedId);
    }
};

TEST_F(ContactPagesTest, TheInfoTabShowsNameTabJobSexAndTheActionsHint) {
    AddContact(1);
    DrawList list = ShownTab(TAB_INFO, 1);
    // TextCase keeps only a char pointer, so the name needs a variable that outlives the table;
    // NameOf(1).c_str() written in the table would dangle once its declaration ended.
    const std::string name = NameOf(1);
    const TextCase texts[] = {
        {name.c_str(), 41, 196, 248, 16, ALIGN_LEFT, kInk},
        {"\xE2\x80\xB9 Info \xE2\x80\xBA", 41, 216, 248, 11, ALIGN_CENTRE, kInk},
        {"Job unknown", 41, 238, 248, 14, ALIGN_LEFT, kInk},
        {"Female", 41, 262, 248, 14, ALIGN_LEFT, kInk},
        {"ENTER: actions", 41, 331, 248, 14, ALIGN_CENTRE, kInk},
    };
    for (const TextCase& c : texts) ExpectText(list, c);
    // Counting to exactly 1, rather than looking for a match, also fails when the divider is drawn
    // twice.
    EXPECT_EQ(CountRects(list, {"footer divider", 37, 323, 258, 1, kBar}), 1u);

    // The title's tab is subTab mod 8: 9 is the family tab.
    list = ShownTab(9, 1);
    ExpectText(list, {"\xE2\x80\xB9 Family \xE2\x80\xBA", 41, 216, 248, 11, ALIGN_CENTRE, kInk});
}

TEST_F(ContactPagesTest, TheFamilyTabShowsLearnedRelativesAndUnknownOnes) {
    PersonRecord& person = AddContact(1);
    // Knowledge is a bit set: bit 4 opens the father's name and bit 7 the children. The mother and
    // sibling bits stay clear, so those rows must read "unknown" although the family view can name
    // these relatives.
    person.knowledge |= (1u << 4) | (1u << 7);  // the father and the children learned
    const FamilyView family = BuildFamilyView(person);
    // A precondition of the "no children" row below: with the children bit set, that text is right
    // only if the generated family really has none.
    ASSERT_TRUE(family[0].children.empty());  // a single woman's family has no child
    DrawList list = ShownTab(TAB_FAMILY, 1);
    const TextCase texts[] = {
        {"Mother: unknown", 41, 235, 248, 12, ALIGN_LEFT, kInk},
        {"Sibling: unknown", 41, 275, 248, 12, ALIGN_LEFT, kInk},
        {"Child: no children", 41, 295, 248, 12, ALIGN_LEFT, kInk},
    };
    for (const TextCase& c : texts) ExpectText(list, c);
    // The joined string is a temporary, but it lives until the end of this statement, which covers
    // the whole ExpectText call. The father is entry 2 of the family view; entry 0 is the person.
    ExpectText(list, {("Father: " + family[2].name).c_str(), 41, 255, 248, 12, ALIGN_LEFT, kInk});
    EXPECT_EQ(FindText(list, "Married to you"), nullptr);

    // Married to CJ, with their child born: the child row names CJ's child
    // whatever CJ learned, and the marriage line follows.
    person.knowledge = 1;
    // Here 2 means the child is born; the romance tab's cases use 0 for no child and 1 for
    // expecting.
    person.pregnancy = 2;
    person.romanceLevel = 3;
    SetCommitment(person, COMMIT_MARRIED);
    list = ShownTab(TAB_FAMILY, 1);
    // Either of two first names is accepted, so the test does not depend on which one the world
    // picks. The assertion then stops the test before a null pointer is read for its y.
    const DrawText* child = FindText(list, "Child: Alex Johnson");
    if (child == nullptr) child = FindText(list, "Child: Morgan Johnson");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->y, 295);
    ExpectText(list, {"Married to you", 41, 309, 248, 11, ALIGN_LEFT, kInk});
    ExpectText(list, {"Father: unknown", 41, 255, 248, 12, ALIGN_LEFT, kInk});
}

TEST_F(ContactPagesTest, TheMemoriesTabTellsTheStrongestMemory) {
    struct Case {
        const char* name;
        uint32_t lastInteraction;
        uint32_t helped;
        const char* line;
    };
    // The first two rows fix the order of precedence: a last interaction of 7 wins over one act of
    // help, while help wins over a last interaction of 3. The other two have no help, so the last
    // interaction alone picks the line.
    const Case cases[] = {
        {"robbed, even when helped", 7, 1, "Remembers you as the one who robbed them."},
        {"helped", 3, 2, "Remembers your help."},
        {"an outing", 10, 0, "Remembers your outing together."},
        {"talks", 1, 0, "Remembers your talks on the street."},
    };
    PersonRecord& person = AddContact(0);
    person.encounters = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are overwritten in each round because the same record serves all the cases;
        // a leftover helped count would change the later lines.
        person.lastInteraction = c.lastInteraction;
        person.helped = c.helped;
        DrawList list = ShownTab(TAB_MEMORIES, 1);
        ExpectText(list, {"Encounters: 12", 41, 242, 248, 14, ALIGN_LEFT, kInk});
        ExpectText(list, {c.line, 41, 270, 248, 13, ALIGN_LEFT, kInk});
    }
}

TEST_F(ContactPagesTest, TheNetworkTabScrollsOverThePersonsConnections) {
    // One contact and five plain records make persons 1 to 6, enough for the ids in the connection
    // list below.
    AddContact(1);
    for (int i = 0; i < 5; ++i) AddPersonRecord(world, 0);
    world.persons[4].knowledge = 1;  // person 5's name is known
    world.persons[5].householdKind = kPartnerHousehold;
    // Person 1's five connections in stored order, one of others between them.
    world.connections = {{1, 2, CONN_FRIEND},  {1, 3, CONN_RIVAL},  {2, 3, CONN_FRIEND},
                         {1, 4, CONN_SIBLING}, {1, 5, CONN_FRIEND}, {1, 6, CONN_SPOUSE}};
    // The scroll counts the person's own connections, not entries of the stored list. Skipping two
    // passes over persons 2 and 3 and starts at the sibling, person 4; counted over the stored
    // list it would start at {2, 3}.
    phoneState.networkScroll = 2;
    DrawList list = ShownTab(TAB_NETWORK, 1);
    const std::string known = "Friend: " + BuildFamilyView(world.persons[4])[0].name;
    const TextCase texts[] = {
        {"Sibling: unknown", 59, 239, 230, 12, ALIGN_LEFT, kInk},
        {known.c_str(), 59, 264, 230, 12, ALIGN_LEFT, kInk},
        {"Ex-spouse: unknown", 59, 289, 230, 12, ALIGN_LEFT, kInk},  // a spouse tie of CJ's partner
        {"up/down: scroll", 41, 331, 248, 14, ALIGN_CENTRE, kInk},
    };
    for (const TextCase& c : texts) ExpectText(list, c);
    // Exactly three texts share the rows' x and size, so neither a scrolled-off connection nor the
    // one between persons 2 and 3 is drawn as well.
    EXPECT_EQ(TextsAt(list, 59, 12).size(), 3u);
    EXPECT_EQ(FindText(list, "Rival: unknown"), nullptr);
    // The tree lines hang from the row's y. For the row at 239 the branch is at 242 and the twig
    // at 248, and the twig starts at x 47, where the branch ends (44 + 3).
    for (float y : {239.0f, 264.0f, 289.0f}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(CountRects(list, {"branch", 44, y + 3, 3, 15, kBar}), 1u);
        EXPECT_EQ(CountRects(list, {"twig", 47, y + 9, 8, 1, kBar}), 1u);
    }

    // Scrolled past every connection, and a person without any.
    phoneState.networkScroll = 5;
    ExpectText(ShownTab(TAB_NETWORK, 1), {"No known connections.", 41, 252, 248, 13, ALIGN_CENTRE, kInk});
    // Without this reset the scroll of 5 would also skip the single row of the next person drawn.
    phoneState.networkScroll = 0;
    // Person 4 appears only as the second id of {1, 4}; the one row expected shows that a
    // connection is listed from both of its ends.
    list = ShownTab(TAB_NETWORK, 4);
    EXPECT_EQ(FindText(list, "No known connections."), nullptr);
    EXPECT_EQ(TextsAt(list, 59, 12).size(), 1u);
}

TEST_F(ContactPagesTest, TheNetworkTabNamesARelativeCjHasLearnedOf) {
    PersonRecord& root = AddContact(1);
    // The mother bit sits on the root's record. It has to be enough to name her, since nothing
    // here marks the mother's own record as known.
    root.knowledge |= 1u << 3;  // her mother learned
    PersonRecord& mother = AddPersonRecord(world, 1);
    // These three fields tie person 2 to the family of person 1: whose family it is, the role in
    // it, and that its root is a woman. The expected name is then read from the mother's own
    // family view.
    mother.familyRoot = 1;
    mother.familyRole = ROLE_MOTHER;
    mother.rootFemale = 1;
    world.connections = {{1, 2, CONN_MOTHER}};
    DrawList list = ShownTab(TAB_NETWORK, 1);
    const std::string name = BuildFamilyView(world.persons[1])[0].name;
    ExpectText(list, {("Mother: " + name).c_str(), 59, 239, 230, 12, ALIGN_LEFT, kInk});

    // Only the name bit is left on the root. The mother's record and the connection are unchanged,
    // so the loss of her name comes from the root's knowledge alone.
    world.persons[0].knowledge = 1;
    ExpectText(ShownTab(TAB_NETWORK, 1), {"Mother: unknown", 59, 239, 230, 12, ALIGN_LEFT, kInk});
}

TEST_F(ContactPagesTest, TheRomanceTabMovesDownForCjsSpouse) {
    struct Case {
        const char* name;
        uint32_t commitment;
        uint32_t pregnancy;
        const char* child;
        float childY, nightsY, planY;
        const char* plan;
        const char* footer;
    };
    // Only the marriage moves the rows, and not by one common offset: the child line goes down 12,
    // the nights 8 and the plan 7, making room for the line at 233. An engagement leaves them in
    // place.
    const Case cases[] = {
        {"partner, no child", COMMIT_NONE, 0, "No children yet", 239, 268, 293, "You can plan a child together.",
         "ENTER: plan a child"},
        {"engaged and expecting", COMMIT_ENGAGED, 1, "Expecting a baby", 239, 268, 293, "Your family is growing.",
         "Your family is growing."},
        {"married", COMMIT_MARRIED, 0, "No children yet", 251, 276, 300, "You can plan a child together.",
         "ENTER: plan a child"},
    };
    PersonRecord& person = AddContact(1);
    person.romanceLevel = 3;
    person.nightsTogether = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCommitment(person, c.commitment);
        person.pregnancy = c.pregnancy;
        DrawList list = ShownTab(TAB_ROMANCE_FAMILY, 1);
        ExpectText(list, {"\xE2\x80\xB9 Your family \xE2\x80\xBA", 41, 216, 248, 11, ALIGN_CENTRE, kInk});
        ExpectTextAt(list, {c.child, 41, c.childY, 248, 13, ALIGN_LEFT, kInk});
        ExpectTextAt(list, {"Nights together: 4", 41, c.nightsY, 248, 12, ALIGN_LEFT, kInk});
        // "Your family is growing." is both the plan and the footer in the expecting case. A
        // search by text alone returns the first of them, so the place has to be part of the
        // search.
        ExpectTextAt(list, {c.plan, 41, c.planY, 248, 12, ALIGN_LEFT, kInk});
        ExpectTextAt(list, {c.footer, 41, 331, 248, 14, ALIGN_CENTRE, kInk});
        const DrawText* spouse = FindText(list, "Married to you");
        if (c.commitment == COMMIT_MARRIED) {
            ExpectText(list, {"Married to you", 41, 233, 248, 11, ALIGN_LEFT, kInk});
        } else {
            EXPECT_EQ(spouse, nullptr);
        }
    }
}

TEST_F(ContactPagesTest, TheLastTabsShowTheirHints) {
    AddContact(0);
    struct Case {
        uint32_t tab;
        TextCase line;
        const char* footer;
    };
    const Case cases[] = {
        {TAB_ACTIONS, {"ENTER: choose what to do", 41, 245, 248, 14, ALIGN_CENTRE, kInk}, "ENTER: actions"},
        {TAB_ROUTINE, {"Work: 08:00 - 17:00", 41, 238, 248, 12, ALIGN_LEFT, kInk}, "ENTER: mark where they are now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        DrawList list = ShownTab(c.tab, 1);
        ExpectText(list, c.line);
        ExpectTextAt(list, {c.footer, 41, 331, 248, 14, ALIGN_CENTRE, kInk});
    }
}

TEST_F(ContactPagesTest, NoPersonNoContactPageBody) {
    AddContact(0);
    for (uint32_t page :
         {PAGE_CONTACT, PAGE_RELATIONSHIP, PAGE_RELATIONSHIP_CONFIRM, PAGE_PERSONAL, PAGE_PEACE, PAGE_PEACE_PAY}) {
        SCOPED_TRACE(page);
        // The page must cope with an id that has no record. The band from 186 to 351, both ends
        // included, has to be free of text, while the frame around it is still drawn.
        DrawList list = Shown(page, 2);  // beyond the one person
        for (const DrawText& t : list.texts) {
            EXPECT_TRUE(t.y < 186 || t.y > 351) << t.text << " at " << t.y;
        }
        // Proves that the page was drawn at all; an empty display list would pass the loop above.
        EXPECT_NE(FindText(list, "Back"), nullptr);
    }
}

TEST_F(ContactPagesTest, TheActionMenuScrollsFiveRowsAndNamesThePerson) {
    PersonRecord& person = AddContact(0);
    person.romanceLevel = 1;  // the relationship row joins: seven rows
    // The last of seven rows. Five fit, so the window starts at index 6 - 4 = 2 and the cursor's
    // row is the bottom one, at 219 + 4 * 24 = 315.
    phoneState.cursor = 6;
    DrawList list = Shown(PAGE_ACTIONS, 1);
    const std::string name = NameOf(1);
    ExpectText(list, {name.c_str(), 41, 195, 248, 12, ALIGN_LEFT, kInk});
    const TextCase rows[] = {
        {"Invite to meet", 44, 219, 244, 14, ALIGN_LEFT, kInk},
        {"Ask a favor", 44, 243, 244, 14, ALIGN_LEFT, kInk},
        {"Relationship", 44, 267, 244, 14, ALIGN_LEFT, kInk},
        {"Personal story", 44, 291, 244, 14, ALIGN_LEFT, kInk},
        {"Ask about someone", 44, 315, 244, 14, ALIGN_LEFT, kLcd},
    };
    for (const TextCase& c : rows) ExpectText(list, c);
    EXPECT_EQ(FindText(list, "Send message"), nullptr);
    // The bar starts one unit above its row's text: 314 for the text at 315.
    EXPECT_EQ(CountRects(list, {"highlight", 36, 314, 260, 25, kBar}), 1u);

    // The activity plan without a person: its four rows, no name.
    phoneState.cursor = 1;
    list = Shown(PAGE_ACTIVITY_PLAN, 0);
    // The name comes from the earlier draw of person 1, who still exists; with id 0 selected it
    // must not show up.
    EXPECT_EQ(FindText(list, name), nullptr);
    ExpectText(list, {"Eat together", 44, 219, 244, 14, ALIGN_LEFT, kInk});
    ExpectText(list, {"Play pool", 44, 243, 244, 14, ALIGN_LEFT, kLcd});
    ExpectText(list, {"Take a walk", 44, 291, 244, 14, ALIGN_LEFT, kInk});
}

TEST_F(ContactPagesTest, GiftAndRequestConfirmationsWrapTheirQuestion) {
    AddContact(0);
    // The gift for no person names "unknown".
    phoneState.cursor = 1;
    DrawList list = Shown(PAGE_BIRTHDAY_GIFT, 0);
    const TextCase gift[] = {
        {"Give unknown a 50 dollar", 41, 197, 248, 12, ALIGN_LEFT, kInk},
        {"birthday gift? You have to", 41, 213, 248, 12, ALIGN_LEFT, kInk},
        {"hand it over in person.", 41, 229, 248, 12, ALIGN_LEFT, kInk},
        {"Give the gift", 44, 289, 244, 14, ALIGN_LEFT, kInk},
        {"Cancel", 44, 313, 244, 14, ALIGN_LEFT, kLcd},
    };
    for (const TextCase& c : gift) ExpectText(list, c);
    EXPECT_EQ(CountRects(list, {"highlight", 36, 312, 260, 25, kBar}), 1u);

    // No request pending: the refusal, both choices kept.
    phoneState.cursor = 0;
    list = Shown(PAGE_REQUEST, 1);
    const TextCase request[] = {
        {"This request is no longer", 41, 197, 248, 12, ALIGN_LEFT, kInk},
        {"open.", 41, 213, 248, 12, ALIGN_LEFT, kInk},
        {"Accept", 44, 289, 244, 14, ALIGN_LEFT, kLcd},
        {"Decline", 44, 313, 244, 14, ALIGN_LEFT, kInk},
    };
    for (const TextCase& c : request) ExpectText(list, c);
    EXPECT_EQ(CountRects(list, {"highlight", 36, 288, 260, 25, kBar}), 1u);
}

TEST_F(ContactPagesTest, TheRelationshipPageOffersTheNextStepOfTheCommitment) {
    struct Case {
        uint32_t commitment;
        const char* step;
        const char* explanation;
    };
    const Case cases[] = {
        // Not yet close enough (affinity 0 of the 75 a bond needs): the first of the
        // block reason's two lines of 32 columns.
        {COMMIT_NONE, "Propose ($250)", "First you need more trust and"},
        {COMMIT_ENGAGED, "Book the wedding ($500)", "Take care of each other."},
        {COMMIT_BOOKED, "Postpone the wedding", "Take care of each other."},
        {COMMIT_MARRIED, "Separate", "You share your life together."},
    };
    PersonRecord& person = AddContact(1);
    person.romanceLevel = 3;
    // The middle of three rows is the step that changes with the commitment, so its label is the
    // one expected in kLcd. Rows are 23 apart: 293, 316 and 339.
    phoneState.cursor = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // One person passes through the four stages, the commitment being replaced before each
        // draw. The step and the explanation must follow the record as it is at that draw.
        SetCommitment(person, c.commitment);
        DrawList list = Shown(PAGE_RELATIONSHIP, 1);
        ExpectText(list, {NameOf(1).c_str(), 41, 197, 248, 15, ALIGN_LEFT, kInk});
        ExpectText(list, {c.explanation, 41, 249, 248, 10, ALIGN_LEFT, kInk});
        ExpectText(list, {"Talk about us", 44, 293, 244, 12, ALIGN_LEFT, kInk});
        ExpectText(list, {c.step, 44, 316, 244, 12, ALIGN_LEFT, kLcd});
        ExpectText(list, {"Cancel", 44, 339, 244, 12, ALIGN_LEFT, kInk});
        EXPECT_EQ(CountRects(list, {"highlight", 36, 315, 260, 24, kBar}), 1u);
    }
}

TEST_F(ContactPagesTest, TheConfirmationAsksAboutTheStepTakenWhenThePageOpened) {
    PersonRecord& person = AddContact(1);
    person.romanceLevel = 3;
    SetCommitment(person, COMMIT_ENGAGED);
    // Select on the second row of the relationship page keeps the commitment
    // and opens the confirmation.
    phoneState.cursor = 1;
    // Select acts on the page being shown, so the relationship page has to be drawn before the key
    // is pressed.
    Shown(PAGE_RELATIONSHIP, 1);
    Press(phone_keys::kSelect);
    ASSERT_EQ(phoneState.page, PAGE_RELATIONSHIP_CONFIRM);
    // Both assertions guard the rest of the test: without the snapshot taken by the key press, the
    // change of commitment below would prove nothing.
    ASSERT_EQ(phoneState.commitmentSnapshot, COMMIT_ENGAGED);
    // The commitment changes while the question shows: the question stays
    // the booking, the step the confirmation will take.
    SetCommitment(person, COMMIT_MARRIED);
    // The cursor was 1 when Select was pressed and is not set again here. "Yes" being the lit
    // choice therefore also shows that opening the confirmation moved it to the first row.
    DrawList list = Shown(PAGE_RELATIONSHIP_CONFIRM, 1);
    const TextCase texts[] = {
        {"Book the wedding at the", 41, 197, 248, 12, ALIGN_LEFT, kInk},
        {"nearest venue for 500 dollars?", 41, 214, 248, 12, ALIGN_LEFT, kInk},
        {"Yes", 44, 301, 244, 13, ALIGN_LEFT, kLcd},
        {"Cancel", 44, 325, 244, 13, ALIGN_LEFT, kInk},
    };
    for (const TextCase& c : texts) ExpectText(list, c);
    EXPECT_EQ(FindText(list, "Do you really want to separate?"), nullptr);
    EXPECT_EQ(CountRects(list, {"highlight", 36, 300, 260, 24, kBar}), 1u);

    // The record still says married, so a proposal question can come only from the snapshot.
    phoneState.commitmentSnapshot = COMMIT_NONE;
    list = Shown(PAGE_RELATIONSHIP_CONFIRM, 1);
    ExpectText(list, {"Propose marriage? The ring", 41, 197, 248, 12, ALIGN_LEFT, kInk});
    ExpectText(list, {"costs 250 dollars.", 41, 214, 248, 12, ALIGN_LEFT, kInk});
}

TEST_F(ContactPagesTest, PersonalAndPeacePagesShowTheStanceAndTheirChoices) {
    AddContact(0);
    struct Case {
        uint32_t page;
        const char* rows[3];
    };
    // The two pages share one layout and differ only in the three choices, so the name, stance and
    // mood lines are checked with the same numbers for both.
    const Case cases[] = {
        {PAGE_PERSONAL, {"History", "Make peace", "Ask about someone"}},
        {PAGE_PEACE, {"Apologize", "Pay 100 dollars", "Cancel"}},
    };
    phoneState.cursor = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        DrawList list = Shown(c.page, 1);
        ExpectText(list, {NameOf(1).c_str(), 41, 196, 248, 14, ALIGN_LEFT, kInk});
        ExpectText(list, {"Holds no grudge", 41, 222, 248, 12, ALIGN_LEFT, kInk});
        ExpectText(list, {"Life as usual", 41, 244, 248, 11, ALIGN_LEFT, kInk});
        for (int i = 0; i < 3; ++i) {
            // Rows are 24 apart from 277. The cursor's row is i = 2, at 277 + 48 = 325, with its
            // bar at 324.
            ExpectText(list, {c.rows[i], 44, 277.0f + 24.0f * static_cast<float>(i), 244, 12, ALIGN_LEFT,
                              i == 2 ? kLcd : kInk});
        }
        EXPECT_EQ(CountRects(list, {"highlight", 36, 324, 260, 24, kBar}), 1u);
    }

    phoneState.cursor = 0;
    DrawList list = Shown(PAGE_PEACE_PAY, 1);
    ExpectText(list, {"Yes", 44, 297, 244, 13, ALIGN_LEFT, kLcd});
    ExpectText(list, {"Cancel", 44, 322, 244, 13, ALIGN_LEFT, kInk});
    EXPECT_EQ(CountRects(list, {"highlight", 36, 296, 260, 25, kBar}), 1u);
    // The question is found by its column and size because only its beginning is checked; the two
    // lines' places are compared separately, 18 apart.
    std::vector<const DrawText*> question = TextsAt(list, 41, 12);
    ASSERT_GE(question.size(), 2u);
    EXPECT_EQ(question[0]->y, 198);
    EXPECT_EQ(question[1]->y, 216);
    // rfind with start 0 can match only at the beginning, so this is a test for a prefix.
    EXPECT_EQ(question[0]->text.rfind("Pay 100 dollars", 0), 0u);
}

TEST_F(ContactPagesTest, TheAskPageListsTheOtherContacts) {
    AddContact(0);
    AddContact(1);
    AddContact(0);
    AddPersonRecord(world, 0);  // not a contact
    phoneState.cursor = 1;
    // Person 2 is the one being asked and must not be offered as a subject, though a contact too.
    DrawList list = Shown(PAGE_ASK, 2);
    ExpectText(list, {"Who do you want to ask about?", 41, 196, 248, 11, ALIGN_LEFT, kInk});
    // The pointers lead into list.texts, so they hold only until list is assigned again below. The
    // heading stays out of the result, having another x and size.
    std::vector<const DrawText*> rows = TextsAt(list, 44, 13);
    ASSERT_EQ(rows.size(), 2u);  // persons 1 and 3
    EXPECT_EQ(rows[0]->y, 223);
    EXPECT_TRUE(SameColour(rows[0]->colour, kInk));
    EXPECT_EQ(rows[1]->y, 250);
    EXPECT_TRUE(SameColour(rows[1]->colour, kLcd));
    EXPECT_EQ(CountRects(list, {"highlight", 36, 249, 260, 26, kBar}), 1u);

    // Only the selected person is a contact.
    world.persons[0].journal = 0;
    world.persons[2].journal = 0;
    list = Shown(PAGE_ASK, 2);
    ExpectText(list, {"You have no other contacts to ask about.", 41, 227, 248, 13, ALIGN_CENTRE, kInk});
    EXPECT_TRUE(TextsAt(list, 44, 13).empty());
}

// A pending request's mail: a loan with its amount; a talk request names
// the person to talk to, by name when CJ knows it, else as a stranger. The
// text wraps at 30 columns, at the last blank.
TEST_F(ContactPagesTest, APendingRequestShowsItsMailWithTheAmountOrThePartner) {
    AddContact(0, 10);
    AddContact(1, 10);
    AddPersonRecord(world, 0);  // not in the journal: CJ never learned his name
    // The expected lines spell out this name and break inside it. If the generated name changed,
    // the test stops here instead of failing on the wrapping.
    ASSERT_EQ(NameOf(2), "Alicia C. Herrera");
    world.clock = 600;
    struct Case {
        const char* name;
        ActiveRequest request;
        const char* lines[3];
    };
    // The third value of a request is the partner's id: 2 is in the journal, 3 is not. "Could you
    // talk to Stranger for" is exactly 30 columns, yet it breaks before "for": the blank after
    // that word would be the 31st character, so the last blank within 30 is the one before it.
    const Case cases[] = {
        {"a loan of 120",
         {1, REQUEST_LEND, 0, REQUEST_ASKED, 120, 2000},
         {"Could you lend me some money?", "I'll pay you back, promise.", "($120)"}},
        {"a talk with a partner CJ knows by name",
         {1, REQUEST_TALK, 2, REQUEST_ASKED, 0, 2000},
         {"Could you talk to Alicia C.", "Herrera for me? Just say hi,", "it means a lot."}},
        {"a talk with a partner CJ does not know",
         {1, REQUEST_TALK, 3, REQUEST_ASKED, 0, 2000},
         {"Could you talk to Stranger", "for me? Just say hi, it means", "a lot."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.activeRequest = c.request;
        DrawList list = Shown(PAGE_REQUEST, 1);
        for (int i = 0; i < 3; ++i) {
            ExpectText(list, {c.lines[i], 41, 197.0f + 16.0f * static_cast<float>(i), 248, 12, ALIGN_LEFT, kInk});
        }
        // No fourth line may follow, so the amount or the last words of the mail must end on the
        // third.
        EXPECT_EQ(TextsAt(list, 41, 12).size(), 3u);
        // The test leaves the cursor alone and relies on it starting at 0, which makes Accept the
        // selected choice.
        ExpectText(list, {"Accept", 44, 289, 244, 14, ALIGN_LEFT, kLcd});
        ExpectText(list, {"Decline", 44, 313, 244, 14, ALIGN_LEFT, kInk});
    }
}

}  // namespace
