#include "street/ambient_lines.h"

void SuppressNativeDealerPrompt(const host::HostPool&, host::HostAddress, bool) {
    // Will switch the game's dealer prompt of nearby peds off and back on.
}

void CancelRecognitionApproach() {
    // Will stop a known person walking up to the player and release it.
}
