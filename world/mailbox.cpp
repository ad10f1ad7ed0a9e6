/*
 * Checks and stores one message in the World's mailbox, dropping the oldest when the list is full.
 */
#include "world/mailbox.h"

#include "world/archive.h"

namespace {
// A message of a kind above this is refused.
constexpr uint32_t kMaxMessageKind = 6;
}  // namespace

uint32_t AddMessage(World& world, uint32_t personId, const std::string& text, bool outgoing, uint32_t kind,
                    uint32_t subjectId, bool viaCall) {
    size_t count = world.persons.size();
    // Person ids run from 1 to the number of persons, while a subject id of 0 passes. The last id
    // given out is 999999999.
    if (personId == 0 || personId > count || subjectId > count || kind > kMaxMessageKind ||
        world.nextMessageId >= kMessageIdLimit || text.empty()) {
        return 0;
    }
    // Done after the checks, so a refused message pushes nothing out.
    if (world.mailbox.size() >= kMaxMessages) world.mailbox.erase(world.mailbox.begin());
    Message message;
    message.id = world.nextMessageId++;
    message.personId = personId;
    message.subjectId = subjectId;
    message.kind = kind;
    message.time = world.clock;
    message.outgoing = outgoing;
    message.unread = !outgoing;
    message.viaCall = viaCall;
    message.text = SanitizeText(text, kMaxMessageTextBytes);
    world.mailbox.push_back(std::move(message));
    return world.mailbox.back().id;
}
