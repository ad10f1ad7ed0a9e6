#include "street/street_requests.h"

void ShiftLifeOfferTimers(uint32_t) {
    // Will shift the running life offer's start tick and, once faded, its state tick.
}

void RelockEntrances() {
    // Will clear the unlock flag of every entrance on the relock list and empty it.
}
