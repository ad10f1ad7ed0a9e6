#include "street/ambient_lines.h"

void SuppressNativeDealerPrompt(const host::HostPool&, host::HostAddress, bool) {
    // Will switch the game's dealer prompt of nearby peds off and back on.
}

bool IsRecognitionApproachPerson(uint32_t) {
    // Will name the person of the running recognition approach.
    return false;
}

void UpdateAmbientLines(const host::HostPool&, host::HostAddress) {
    // Will let a person near the player say an ambient line or approach to be recognised.
}

void CancelRecognitionApproach() {
    // Will stop a known person walking up to the player and release it.
}

void ResetAmbientLinesForSession() {
    // Will empty the per-person cooldowns and the recent lines and zero the ambient-line timers.
}
