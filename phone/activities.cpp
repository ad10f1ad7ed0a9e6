#include "phone/activities.h"

void ReleaseActivity(bool) {
    // Will end the running activity and release its partner.
}

bool NonPoolActivityRunning() {
    // Will report a running activity whose kind is not pool.
    return false;
}
