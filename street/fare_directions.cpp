#include "street/fare_directions.h"

void ShiftSideRequestTimers(uint32_t) {
    // Will shift the running side request's start tick.
}
