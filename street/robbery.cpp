#include "street/robbery.h"

std::unordered_set<uint32_t> paidOffenders;

void ClearDeferredReactions() {
    // Will empty the list of reactions waiting to happen after a robbery.
}

void TryRobFocusedPerson(const host::HostPool&, host::HostAddress) {
    // Will rob the focused person, who pays, flees, refuses or fights.
}

void RunDeferredReactions(const host::HostPool&, host::HostAddress) {
    // Will run the reactions whose moment has come.
}
