#include "street/services.h"

bool ServiceVisitRunning() {
    // Will report a service visit in progress.
    return false;
}

void AskFavor(host::HostAddress, uint32_t) {
    // Will ask the contact for a favour and show the answer on the phone.
}
