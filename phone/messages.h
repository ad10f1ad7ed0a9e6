// Messages and texting: the player's texts, the replies still being typed and
// the threads as the phone shows them. The mailbox's store is
// world/mailbox.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/mailbox.h"
#include "world/world.h"

// A reply still being typed; runtime only, never saved.
struct PendingText {
    uint32_t personId = 0;
    std::string replyKey;
    uint32_t dueTick = 0;  // GetTickCount when it arrives
    uint32_t choice = 0;   // the text choice it answers (3 the apology)
};
extern std::vector<PendingText> pendingTexts;

// The apology among the player's text choices.
constexpr uint32_t kApologyChoice = 3;

// One line of a thread as the phone shows it.
struct ThreadLine {
    std::string text;
    bool outgoing = false;
    bool spacer = false;
};

struct PhoneTextResult {
    std::string status;  // empty when sent, else the refusal key
    std::string reply;   // the reply key, empty when none
};

// The key stored for the player's text choice.
std::string TextChoiceKey(const World& world, uint32_t personId, uint32_t choice);
// The player sends text choice 0..11 to a contact.
PhoneTextResult SendPhoneText(World& world, uint32_t personId, uint32_t choice);
// Delivers the replies whose time has come.
void DeliverPendingTexts();
// The text the phone shows for a message, written over `text` (its storage
// reused).
void AssignMailText(std::string& text, const World& world, const Message& message);
std::vector<ThreadLine> BuildThreadLines(const World& world, uint32_t personId, bool typing);
// The same into `lines`, written over the lines it held (their storage reused).
void BuildThreadLines(const World& world, uint32_t personId, bool typing, std::vector<ThreadLine>& lines);
// An incoming plan or an "I am free" answer.
bool IsAvailabilityReply(const Message& message);
// Why the person cannot meet now, else "TXT_AVAIL_FREE".
std::string AvailabilityReplyKey(const World& world, uint32_t personId);
// A content contact's own daily plan mail; true when a mail was stored.
bool MaybeSendPlanMail(World& world, PersonRecord& person, uint32_t minuteOfDay);
// Whether the person would send that mail now (if the mailbox takes it).
bool PlanMailDue(const World& world, const PersonRecord& person, uint32_t minuteOfDay);
