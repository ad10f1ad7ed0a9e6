#include "street/street_actions.h"

void MarkActiveOffender(uint32_t, uint32_t) {
    // Will record the identity in the active offenders with its deadline.
}
