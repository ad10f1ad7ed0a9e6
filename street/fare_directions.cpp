#include "street/fare_directions.h"

bool IsSideRequestAsker(uint32_t) {
    // Will name the asker of the running side request.
    return false;
}

void ShiftSideRequestTimers(uint32_t) {
    // Will shift the running side request's start tick.
}
