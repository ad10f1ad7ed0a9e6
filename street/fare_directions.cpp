#include "street/fare_directions.h"

void ContinueSideRequest(const host::HostPool&, host::HostAddress, uint32_t) {
    // Will cancel the running side request when its asker is gone, far, angry or out of time.
}

bool IsSideRequestAsker(uint32_t) {
    // Will name the asker of the running side request.
    return false;
}

void ShiftSideRequestTimers(uint32_t) {
    // Will shift the running side request's start tick.
}

bool CompleteSideRequest(host::HostAddress) {
    // Will give the asker the way or the fare when CJ greets it.
    return false;
}

void CancelSideRequest() {
    // Will end the side request and release its asker.
}

bool SideRequestAskerPed(PedRef&) {
    // Will give the ped of the running side request's asker.
    return false;
}

bool OfferSideRequest(const host::HostPool&, host::HostAddress, uint32_t) {
    // Will find a stranger who asks the way or for a bus fare.
    return false;
}

bool SideRequestActive() {
    // Will report a running side request.
    return false;
}

bool SideRequestIsFare() {
    // Will tell a bus fare request from a directions request.
    return false;
}

bool SideRequestQuestionAsked() {
    // Will report whether CJ asked the stranger what is wrong.
    return false;
}
