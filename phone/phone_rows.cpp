/*
 * Works out which rows the phone's pages offer: contacts, messages, a contact's actions and the
 * compose choices. Most functions only read the world and return person ids, mailbox indexes, row
 * numbers or text keys; StepContactTab and OpenMessageThread change the phone state. The topic of
 * a contact's newest message links the message and compose parts, since it decides which answer
 * comes first in the compose list and how the support row is worded. Mailbox indexes are plain
 * positions, so they hold only until the mailbox changes.
 */
#include "phone/phone_rows.h"

#include <string_view>

#include "world/archive.h"
#include "world/person_sets.h"
#include "world/profiles.h"
#include "phone/activities.h"
#include "phone/messages.h"
#include "phone/requests.h"

namespace {
// The romance and family tab shows from this romance level on.
constexpr uint32_t kRomanceFamilyTabLevel = 3;

// The compose rows of the topics' answers, and the two that always close the list.
constexpr uint32_t kRowThanks = 6;
constexpr uint32_t kRowOuting = 7;
constexpr uint32_t kRowFamily = 8;
constexpr uint32_t kRowAvailable = 9;
constexpr uint32_t kRowVisit = 10;
constexpr uint32_t kRowSupport = 11;
constexpr uint32_t kPlainTextChoices = 6;  // rows 0..5

// substr clamps to the text's length, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Walks from the end of the mailbox, where the newest message is, and stops at the first match in
// either direction, sent or received. Returns -1 when the person has no messages.
int32_t NewestMessageOf(const World& world, uint32_t personId) {
    for (size_t i = world.mailbox.size(); i-- > 0;) {
        if (world.mailbox[i].personId == personId) return static_cast<int32_t>(i);
    }
    return -1;
}

uint32_t TopicRow(uint32_t topic) {
    switch (topic) {
        case TOPIC_LATER:
            return kRowThanks;
        case TOPIC_OUTING:
            return kRowOuting;
        case TOPIC_FAMILY:
            return kRowFamily;
        case TOPIC_VISIT:
            return kRowVisit;
        case TOPIC_PLAN:
            return kRowAvailable;
        case TOPIC_HEALTH:
        case TOPIC_WORK:
            return kRowSupport;
        default:
            // No row answers this topic. BuildContactActionRows tests for this value before it
            // adds a first row.
            return UINT32_MAX;
    }
}
}  // namespace

bool IsValidPersonId(const World& world, uint32_t id) { return id != 0 && id <= world.persons.size(); }

// Either condition is enough: a person at romance level 2 still has the tab during a pregnancy.
bool HasRomanceFamilyTab(const PersonRecord& person) {
    return person.romanceLevel >= kRomanceFamilyTabLevel || person.pregnancy != 0;
}

void StepContactTab(int32_t direction, const PersonRecord& person) {
    // Going back is done by adding TAB_COUNT - 1 before the remainder, so the unsigned tab never
    // drops below zero: with four tabs, 0 + 3 gives tab 3. A direction of 0 counts as forward.
    uint32_t step = direction < 0 ? TAB_COUNT - 1 : 1;
    do {
        // The step is taken at least once and repeated only to pass over the romance and family
        // tab when this person does not have it.
        phoneState.subTab = (phoneState.subTab + step) % TAB_COUNT;
    } while (phoneState.subTab == TAB_ROMANCE_FAMILY && !HasRomanceFamilyTab(person));
}

std::vector<uint32_t> CollectContactIds(const World& world) {
    std::vector<uint32_t> ids;
    CollectContactIds(world, ids);
    return ids;
}

void CollectContactIds(const World& world, std::vector<uint32_t>& ids) {
    ids.clear();
    ForEachPersonInSet(world, PERSONS_CONTACTS, [&ids](const PersonRecord& person) {
        if (person.journal) ids.push_back(person.id);
    });
}

// Stricter than CollectContactIds, which also lists dead and blocked people, so this count can be
// lower than the number of rows on the contacts page.
uint32_t CountContacts(const World& world) {
    uint32_t count = 0;
    ForEachPersonInSet(world, PERSONS_CONTACTS, [&count](const PersonRecord& person) {
        if (person.journal && person.alive && person.blocked == 0) ++count;
    });
    return count;
}

// Oldest first and with both sent and received messages, unlike the inbox, which is newest first
// and leaves out sent ones.
std::vector<uint32_t> MessagesOfContact(const World& world, uint32_t personId) {
    std::vector<uint32_t> indexes;
    for (size_t i = 0; i < world.mailbox.size(); ++i) {
        if (world.mailbox[i].personId == personId) indexes.push_back(static_cast<uint32_t>(i));
    }
    return indexes;
}

std::vector<uint32_t> CollectInboxMessages(const World& world) {
    std::vector<uint32_t> indexes;
    CollectInboxMessages(world, indexes);
    return indexes;
}

void CollectInboxMessages(const World& world, std::vector<uint32_t>& indexes) {
    indexes.clear();
    for (size_t i = world.mailbox.size(); i-- > 0;) {
        if (!world.mailbox[i].outgoing) indexes.push_back(static_cast<uint32_t>(i));
    }
}

uint32_t CountUnreadMessages(const World& world) {
    uint32_t count = 0;
    for (const Message& message : world.mailbox) {
        if (!message.outgoing && message.unread) ++count;
    }
    return count;
}

uint32_t LatestMessageTopic(const World& world, uint32_t personId) {
    int32_t newest = NewestMessageOf(world, personId);
    if (newest < 0) return TOPIC_NONE;
    const Message& message = world.mailbox[static_cast<size_t>(newest)];
    // Once the player has written last there is nothing left to answer, so an older received
    // message is not looked at.
    if (message.outgoing) return TOPIC_NONE;
    const std::string& text = message.text;
    if (StartsWith(text, "MAIL_VISIT_")) return TOPIC_VISIT;
    if (StartsWith(text, "MAIL_LATER_")) return TOPIC_LATER;
    // The new contact message is excluded here but still goes through the tests below, so it can
    // count as a plan by its kind.
    if (StartsWith(text, "MAIL_STORY_") && text != "MAIL_STORY_NEW_CONTACT") return TOPIC_LATER;
    if (StartsWith(text, "MAIL_GOOD_OUTING")) return TOPIC_OUTING;
    if (text == "ST_MAIL_SICK" || text == "ST_MAIL_RECOVERED") return TOPIC_HEALTH;
    if (text == "ST_MAIL_JOB" || text == "ST_MAIL_WORK") return TOPIC_WORK;
    if (text == "ST_MAIL_FAMILY" || text == "MAIL_FAMILY_PLANS") return TOPIC_FAMILY;
    // The kind is tested last, so a plan whose text matched above keeps that more exact topic.
    if (message.kind == MSG_PLAN) return TOPIC_PLAN;
    return TOPIC_NONE;
}

std::vector<std::string> BuildContactActions(const World& world, const PhoneState& state) {
    std::vector<const char*> keys;
    BuildContactActions(world, state, keys);
    return std::vector<std::string>(keys.begin(), keys.end());
}

// The optional rows stand between the four fixed ones and the closing two, so an index past 3 has
// no fixed meaning: row 4 may be ACT_STOP or, with no optional rows, ST_PERSONAL. Code acting on a
// row should go by its key. The pointers refer to string literals and stay valid after the call.
void BuildContactActions(const World& world, const PhoneState& state, std::vector<const char*>& rows) {
    rows.assign({"PHONE_MESSAGE", "PHONE_ACTIVITIES", "PHONE_INVITE", "PHONE_FAVOR"});
    uint32_t id = state.selectedId;
    // Without the test for 0, no selected person and no activity partner would count as a match.
    if (id != 0 && id == state.activityPartnerId) rows.push_back("ACT_STOP");
    if (CanGiveBirthdayGift(world, id)) rows.push_back("BDAY_GIVE");
    if (IsRequestPendingFrom(world, id)) rows.push_back("PHONE_REQUEST");
    if (IsValidPersonId(world, id)) {
        const PersonRecord& person = world.persons[id - 1];
        if (person.romanceLevel != 0 || !IsRelationshipBlockEmpty(person)) rows.push_back("REL_ACTION");
    }
    rows.push_back("ST_PERSONAL");
    rows.push_back("ST_ASK");
}

// The fitting answer comes first, then rows 0 to 5, then available and support unless one of them
// already leads. A plan gives 9, 0 to 5, 11; no topic gives 0 to 5, 9, 11.
std::vector<uint32_t> BuildContactActionRows(const World& world, uint32_t personId) {
    std::vector<uint32_t> rows;
    uint32_t first = TopicRow(LatestMessageTopic(world, personId));
    if (first != UINT32_MAX) rows.push_back(first);
    for (uint32_t choice = 0; choice < kPlainTextChoices; ++choice) rows.push_back(choice);
    if (first != kRowAvailable) rows.push_back(kRowAvailable);
    if (first != kRowSupport) rows.push_back(kRowSupport);
    return rows;
}

std::string PhoneMenuRowKey(const World& world, uint32_t personId, uint32_t choice) {
    switch (choice) {
        case kRowThanks:
            return "TXT_MENU_THANKS";
        case kRowOuting:
            return "TXT_MENU_OUTING";
        case kRowFamily:
            return "TXT_MENU_FAMILY";
        case kRowAvailable:
            return "TXT_MENU_AVAILABLE";
        case kRowVisit:
            return "TXT_MENU_VISIT";
        case kRowSupport: {
            // Health and work share this row, so the topic is looked up again to choose the
            // wording.
            uint32_t topic = LatestMessageTopic(world, personId);
            if (topic == TOPIC_HEALTH) return "ST_MENU_HEALTH";
            if (topic == TOPIC_WORK) return "ST_MENU_WORK";
            return "TXT_MENU_SUPPORT";
        }
        default:
            return TextChoiceKey(world, personId, choice);
    }
}

void OpenMessageThread(uint32_t personId) {
    phoneState.selectedId = personId;
    phoneState.page = PAGE_THREAD;
    // A scroll position left from another thread would otherwise carry over into this one.
    phoneState.threadScroll = 0;
    for (Message& message : world.mailbox) {
        // Every received message of this person becomes read, not just the newest, which also
        // lowers the unread count in the inbox title.
        if (message.personId == personId && !message.outgoing) message.unread = false;
    }
    worldDirty = 1;
    phoneRedraw = 1;
}
