#include "street/street_overlay.h"

void DrawStreetOverlay(int32_t, int32_t) {
    // Will draw the focus marker, the street reply, the running prompt and the subtitle band.
}

bool StreetPromptRunning() {
    // Will report a running life offer, battery event or side request.
    return false;
}

bool NightStayRunning() {
    // Will report whether the running life offer is a night call in its stay or morning state.
    return false;
}
