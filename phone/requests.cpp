#include "phone/requests.h"

void UpdateRequestsAndBirthdays(const host::HostPool&, host::HostAddress) {
    // Will ask and settle contacts' requests, send birthday mails and fade district moods.
}

bool CompleteRequest(World&, uint32_t, uint32_t) {
    // Will complete the person's open request of the kind and reward CJ.
    return false;
}
