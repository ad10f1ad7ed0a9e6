// The phone's row lists and its questions about the World: built on demand
// from the World, never kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/world.h"
#include "phone/phone_state.h"

enum MessageTopic : uint32_t {
    TOPIC_NONE = 0,
    TOPIC_LATER = 1,
    TOPIC_OUTING = 2,
    TOPIC_FAMILY = 3,
    TOPIC_VISIT = 4,
    TOPIC_PLAN = 5,
    TOPIC_HEALTH = 6,
    TOPIC_WORK = 7,
};

// 1 .. the number of persons.
bool IsValidPersonId(const World& world, uint32_t id);
// The romance and family tab exists for the person.
bool HasRomanceFamilyTab(const PersonRecord& person);
// Steps PAGE_CONTACT's tab by +1 or -1, over a tab the person does not have.
void StepContactTab(int32_t direction, const PersonRecord& person);

// Every journal person in record order (dead and blocked included).
std::vector<uint32_t> CollectContactIds(const World& world);
// The same into `ids` (emptied first), reusing its storage.
void CollectContactIds(const World& world, std::vector<uint32_t>& ids);
// Journal persons alive and not blocked.
uint32_t CountContacts(const World& world);
// The person's messages, either direction, oldest first (mailbox indexes).
std::vector<uint32_t> MessagesOfContact(const World& world, uint32_t personId);
// Every incoming message, newest first (mailbox indexes).
std::vector<uint32_t> CollectInboxMessages(const World& world);
void CollectInboxMessages(const World& world, std::vector<uint32_t>& indexes);
uint32_t CountUnreadMessages(const World& world);
// What the person's newest message is about.
uint32_t LatestMessageTopic(const World& world, uint32_t personId);

// The rows of the contact's action menu, as text keys.
std::vector<std::string> BuildContactActions(const World& world, const PhoneState& state);
// The same into `rows` (emptied first), reusing its storage.
void BuildContactActions(const World& world, const PhoneState& state, std::vector<const char*>& rows);
// The compose page's text-choice numbers, the latest topic's answer first.
std::vector<uint32_t> BuildContactActionRows(const World& world, uint32_t personId);
// The text key a compose row shows, by the row's text-choice number (an
// element of BuildContactActionRows, not its place in the list), so that the
// row shows what selecting it sends.
std::string PhoneMenuRowKey(const World& world, uint32_t personId, uint32_t choice);

// Shows the person's thread and marks its incoming messages read.
void OpenMessageThread(uint32_t personId);
