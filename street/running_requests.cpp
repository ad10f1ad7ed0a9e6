#include "street/running_requests.h"

void UpdateStreetRequestSession(const host::HostPool&, host::HostAddress, uint32_t) {
    // Will run an accepted ride, visit or night stay to its end.
}
