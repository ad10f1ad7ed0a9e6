#include "street/services.h"

bool ServiceVisitRunning() {
    // Will report a service visit in progress.
    return false;
}
