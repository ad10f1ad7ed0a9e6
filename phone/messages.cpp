#include "phone/messages.h"

std::vector<PendingText> pendingTexts;

uint32_t AddMessage(World&, uint32_t, const std::string&, bool, uint32_t, uint32_t, bool) {
    // Will append the message to the mailbox, dropping the oldest when full.
    return 0;
}

std::string TextChoiceKey(const World&, uint32_t, uint32_t) {
    // Will give the key of the player's text choice as the person hears it.
    return {};
}

PhoneTextResult SendPhoneText(World&, uint32_t, uint32_t) {
    // Will store the player's text and choose the person's reply or a refusal.
    return {};
}

void DeliverPendingTexts() {
    // Will store each typed reply whose time has come and drop those no longer wanted.
}

std::vector<ThreadLine> BuildThreadLines(const World&, uint32_t, bool) {
    // Will format the person's messages into wrapped thread lines.
    return {};
}

bool IsAvailabilityReply(const Message&) {
    // Will recognise an incoming plan or an "I am free" answer.
    return false;
}
