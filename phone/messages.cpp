#include "phone/messages.h"

bool AddMessage(World&, uint32_t, const std::string&, bool, uint32_t, uint32_t, bool) {
    // Will append the message to the mailbox, dropping the oldest past the cap.
    return false;
}
