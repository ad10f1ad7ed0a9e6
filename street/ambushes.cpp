#include "street/ambushes.h"

void UpdateAmbushOutcome(const host::HostPool&, host::HostAddress) {
    // Will settle a running ambush.
}
