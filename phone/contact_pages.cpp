/*
 * Draws the body of the phone's contact pages by appending texts, rows and choices to a draw list.
 * AddContactPageBody chooses the drawing function from the page in the phone state; the World and
 * that state are only read, so acting on a choice happens elsewhere. Pages that need the selected
 * person get the record passed in or checked first, while the others are called without that
 * check. The two scrolling lists, the action menu and the ask page, bring the cursor into range
 * themselves and draw a window of rows around it.
 */
#include "phone/contact_pages.h"

#include <string>
#include <vector>

#include "runtime/language_catalog.h"
#include "world/households.h"
#include "phone/contact_tabs.h"
#include "phone/phone_display.h"
#include "phone/phone_rows.h"
#include "phone/requests.h"
#include "phone/romance.h"
#include "society/consequences.h"

using namespace phone_colours;

namespace {

// These set the window heights: at a spacing of 24 the fifth menu row starts at y 315, and at 27
// the fourth ask row starts at y 304.
constexpr uint32_t kActionRowsShown = 5;
constexpr uint32_t kAskRowsShown = 4;
// Confirmations wrap at 30 columns up to 5 lines; the relationship's
// explanation at 32 columns up to 2 lines.
constexpr int32_t kConfirmColumns = 30;
constexpr size_t kConfirmLines = 5;
constexpr int32_t kExplainColumns = 32;
constexpr size_t kExplainLines = 2;

constexpr const char* kPlanRows[] = {"ACT_MEAL", "ACT_POOL", "ACT_DRIVE", "ACT_WALK"};
constexpr const char* kTalkRows[] = {"ACT_ASK", "ACT_JOKE", "ACT_LISTEN"};

// Gives null for an invalid id, so callers must test the result; the pointer refers straight into
// the World's persons.
const PersonRecord* SelectedPerson(const World& world, const PhoneState& state) {
    return IsValidPersonId(world, state.selectedId) ? &world.persons[state.selectedId - 1] : nullptr;
}

// The text may be a finished name or a language key; callers pass both and it is handed on
// unchanged.
void AddLine(DrawList& list, float y, float size, std::string_view text) {
    AddPhoneText(list, 41, y, 248, size, text, ALIGN_LEFT, kInk);
}

// The action menu and the activity pages: the name, then five rows around the cursor.
void AddMenuPage(DrawList& list, const World& world, const PhoneState& state) {
    // Without a valid person only the name is left out; the rows below are still drawn.
    if (IsValidPersonId(world, state.selectedId))
        AddPhonePersonName(list, 41, 195, 248, 12, world, state.selectedId, ALIGN_LEFT, kInk);
    static std::vector<const char*> rows;  // kept: the menu is rebuilt every quarter second
    if (state.page == PAGE_ACTIONS) {
        BuildContactActions(world, state, rows);
    } else if (state.page == PAGE_ACTIVITY_PLAN) {
        // Assigning replaces whatever the previously drawn page left in the kept vector.
        rows.assign(std::begin(kPlanRows), std::end(kPlanRows));
    } else {
        rows.assign(std::begin(kTalkRows), std::end(kTalkRows));
    }
    const uint32_t n = static_cast<uint32_t>(rows.size());
    // Besides skipping an empty menu, this keeps the modulo below from dividing by zero.
    if (n == 0) return;
    // The menu can be shorter than the cursor expects, so it wraps: cursor 6 with four rows marks
    // row 2.
    const uint32_t cursor = state.cursor % n;
    const uint32_t first = FirstVisibleRow(cursor, kActionRowsShown);
    for (uint32_t k = 0; k < kActionRowsShown && first + k < n; ++k) {
        const float y = 219.0f + 24.0f * static_cast<float>(k);
        // Called before the text is added, so anything it puts into the list for the row's box
        // comes ahead of the text.
        Rgba colour = PhoneRowColour(list, first + k == cursor, 36, y - 1, 260, 25);
        AddPhoneText(list, 44, y, 244, 14, rows[first + k], ALIGN_LEFT, colour);
    }
}

std::string RequestText(const World& world, uint32_t id) {
    // Checked before the active request is read, because the World holds a single one and it may
    // belong to somebody else.
    if (!IsRequestPendingFrom(world, id)) return TextForKey("REQ_UNAVAILABLE");
    const ActiveRequest& request = world.activeRequest;
    const std::string amount = std::to_string(request.amount);
    // The message has one argument: the partner's name when the request involves a partner,
    // otherwise the amount.
    const std::string argument = request.partner != 0 ? PersonNameOrNobody(world, request.partner) : amount;
    std::string text = TextWithArgument(RequestMailKey(request.kind), argument);
    // A loan spells out its sum even when the argument was used for a name. An amount of 50 adds "
    // ($50)".
    if (request.kind == REQUEST_LEND) text += " ($" + amount + ")";
    return text;
}

void AddGiftOrRequestPage(DrawList& list, const World& world, const PhoneState& state) {
    const bool gift = state.page == PAGE_BIRTHDAY_GIFT;
    std::string body;
    if (gift) {
        const PersonRecord* person = SelectedPerson(world, state);
        // A missing person does not stop the page; the question is then asked with the unknown
        // name's key.
        body = TextWithArgument("BDAY_CONFIRM", person != nullptr ? PersonDisplayName(*person) : "PHONE_UNKNOWN");
    } else {
        body = RequestText(world, state.selectedId);
    }
    AddPhoneWrapped(list, body, kConfirmColumns, kConfirmLines, 197, 16, 12);
    static constexpr const char* kGiftChoices[2] = {"BDAY_CONFIRM_GIVE", "CONFIRM_CANCEL"};
    static constexpr const char* kRequestChoices[2] = {"REQ_ACCEPT", "REQ_DECLINE"};
    // Both pages share this layout and put the agreeing choice first, so cursor 0 means yes on
    // either.
    AddPhoneChoices(list, gift ? kGiftChoices : kRequestChoices, 2, state.cursor, PhoneChoiceLayout{289, 24, 25, 14});
}

// The step the second relationship row offers for a commitment.
const char* CommitmentStepKey(uint32_t commitment) {
    switch (commitment) {
        case COMMIT_ENGAGED:
            return "REL_BOOK";
        case COMMIT_BOOKED:
            return "REL_CANCEL";
        case COMMIT_MARRIED:
            return "REL_SEPARATE";
        // Covers no commitment as well as any value not listed above.
        default:
            return "REL_PROPOSE";
    }
}

// The question that step asks before it is taken.
const char* CommitmentQuestionKey(uint32_t commitment) {
    // The cases must match those of CommitmentStepKey, or the row would offer one step and the
    // confirmation ask about another. Engaged, for example, gives REL_BOOK there and
    // REL_CONFIRM_BOOK here.
    switch (commitment) {
        case COMMIT_ENGAGED:
            return "REL_CONFIRM_BOOK";
        case COMMIT_BOOKED:
            return "REL_CONFIRM_CANCEL";
        case COMMIT_MARRIED:
            return "REL_CONFIRM_SEPARATE";
        default:
            return "REL_CONFIRM_PROPOSE";
    }
}

void AddRelationshipPage(DrawList& list, const World& world, const PhoneState& state, const PersonRecord& person) {
    AddLine(list, 197, 15, PersonDisplayName(person));
    AddLine(list, 225, 14, RelationshipStatusKey(person));
    std::string explanation;
    // A reason against proposing matters only while there is no commitment; otherwise the text
    // stays empty and the next line fills it.
    if (person.commitment == COMMIT_NONE) explanation = ProposalBlockReason(world, person);
    // A block reason found above takes precedence. Married gives the shared life text, while
    // engaged, booked or a free proposal gives REL_TAKE_CARE.
    if (explanation.empty()) explanation = person.commitment == COMMIT_MARRIED ? "REL_SHARED_LIFE" : "REL_TAKE_CARE";
    AddPhoneWrapped(list, TextForKey(explanation), kExplainColumns, kExplainLines, 249, 14, 10);
    // Only the middle row depends on the commitment. It still reads REL_PROPOSE when a block
    // reason is shown above it.
    const char* choices[3] = {"REL_TALK", CommitmentStepKey(person.commitment), "CONFIRM_CANCEL"};
    AddPhoneChoices(list, choices, 3, state.cursor, PhoneChoiceLayout{293, 23, 24, 12});
}

// The question is the one of the commitment kept when the page opened: the
// step the player confirms is the step that is taken, even when the
// commitment changed while the page was shown.
void AddRelationshipConfirmPage(DrawList& list, const PhoneState& state) {
    AddPhoneWrapped(list, TextForKey(CommitmentQuestionKey(state.commitmentSnapshot)), kConfirmColumns, kConfirmLines,
                    197, 17, 12);
    static constexpr const char* kChoices[2] = {"REL_CONFIRM_YES", "CONFIRM_CANCEL"};
    AddPhoneChoices(list, kChoices, 2, state.cursor, PhoneChoiceLayout{301, 24, 24, 13});
}

// Both pages show the same three lines about the person and differ only in their choices.
void AddPersonalOrPeacePage(DrawList& list, const World& world, const PhoneState& state, const PersonRecord& person) {
    AddLine(list, 196, 14, PersonDisplayName(person));
    AddLine(list, 222, 12, GrudgeStanceKey(person));
    AddLine(list, 244, 11, LifeStatusKey(world, person));
    static constexpr const char* kPersonalChoices[3] = {"ST_HISTORY", "ST_PEACE", "ST_ASK"};
    static constexpr const char* kPeaceChoices[3] = {"ST_APOLOGY", "ST_COMPENSATE", "CONFIRM_CANCEL"};
    // The count is passed once for either array, so both need to keep three entries.
    AddPhoneChoices(list, state.page == PAGE_PERSONAL ? kPersonalChoices : kPeaceChoices, 3, state.cursor,
                    PhoneChoiceLayout{277, 24, 24, 12});
}

// The question names nobody, so no record is passed in; AddContactPageBody still requires a
// selected person before it calls this.
void AddPeacePayPage(DrawList& list, const PhoneState& state) {
    AddPhoneWrapped(list, TextForKey("ST_PAY_CONFIRM"), kConfirmColumns, kConfirmLines, 198, 18, 12);
    static constexpr const char* kChoices[2] = {"REL_CONFIRM_YES", "CONFIRM_CANCEL"};
    AddPhoneChoices(list, kChoices, 2, state.cursor, PhoneChoiceLayout{297, 25, 25, 13});
}

// The other contacts the selected one may be asked about.
void AddAskPage(DrawList& list, const World& world, const PhoneState& state) {
    static std::vector<uint32_t> rows;  // kept: the page is rebuilt every quarter second
    CollectContactIds(world, rows);
    // The selected person is taken out, since a contact is not asked about himself.
    std::erase(rows, state.selectedId);
    // Returning here also protects the modulo below from an empty list.
    if (rows.empty()) return AddPhoneText(list, 41, 227, 248, 13, "ST_ASK_EMPTY", ALIGN_CENTRE, kInk);
    AddLine(list, 196, 11, "ST_ASK_HINT");
    const uint32_t n = static_cast<uint32_t>(rows.size());
    // The cursor counts rows after the removal, so code that turns it into a person has to remove
    // the selected one too. With rows 2, 5, 9 and 5 selected, cursor 1 means 9.
    const uint32_t cursor = state.cursor % n;
    const uint32_t first = FirstVisibleRow(cursor, kAskRowsShown);
    for (uint32_t k = 0; k < kAskRowsShown && first + k < n; ++k) {
        const float y = 223.0f + 27.0f * static_cast<float>(k);
        Rgba colour = PhoneRowColour(list, first + k == cursor, 36, y - 1, 260, 26);
        AddPhonePersonName(list, 44, y, 244, 13, world, rows[first + k], ALIGN_LEFT, colour);
    }
}

}  // namespace

// The pages listed here are the ones AddContactPageBody handles; a new page has to be added to
// both, or it is accepted here and drawn empty there.
bool IsContactPage(uint32_t page) {
    switch (page) {
        case PAGE_CONTACT:
        case PAGE_ACTIONS:
        case PAGE_ACTIVITY_PLAN:
        case PAGE_ACTIVITY_TALK:
        case PAGE_BIRTHDAY_GIFT:
        case PAGE_REQUEST:
        case PAGE_RELATIONSHIP:
        case PAGE_RELATIONSHIP_CONFIRM:
        case PAGE_PERSONAL:
        case PAGE_PEACE:
        case PAGE_PEACE_PAY:
        case PAGE_ASK:
            return true;
        default:
            return false;
    }
}

void AddContactPageBody(DrawList& list, const World& world, const PhoneState& state) {
    // The first switch returns for pages that are drawn without a person check; the remaining ones
    // fall through to it.
    switch (state.page) {
        case PAGE_CONTACT:
            return AddContactTabPage(list, world, state);
        case PAGE_ACTIONS:
        case PAGE_ACTIVITY_PLAN:
        case PAGE_ACTIVITY_TALK:
            return AddMenuPage(list, world, state);
        case PAGE_BIRTHDAY_GIFT:
        case PAGE_REQUEST:
            return AddGiftOrRequestPage(list, world, state);
        case PAGE_ASK:
            return AddAskPage(list, world, state);
        default:
            break;
    }
    // The rest are about the selected person and show nothing without one.
    const PersonRecord* person = SelectedPerson(world, state);
    if (person == nullptr) return;
    switch (state.page) {
        case PAGE_RELATIONSHIP:
            return AddRelationshipPage(list, world, state, *person);
        case PAGE_RELATIONSHIP_CONFIRM:
            return AddRelationshipConfirmPage(list, state);
        case PAGE_PERSONAL:
        case PAGE_PEACE:
            return AddPersonalOrPeacePage(list, world, state, *person);
        case PAGE_PEACE_PAY:
            return AddPeacePayPage(list, state);
        // A page that neither switch knows adds nothing to the list.
        default:
            return;
    }
}
