#include "street/services.h"

bool ServiceVisitRunning() {
    // Will report a service visit in progress.
    return false;
}

void CancelServiceVisit() {
    // Will end the service visit and release its provider.
}

uint32_t ServiceProviderIdentity() {
    // Will give the provider of the running service visit.
    return 0;
}

void AskFavor(host::HostAddress, uint32_t) {
    // Will ask the contact for a favour and show the answer on the phone.
}
