#include "street/focus.h"

void ClearFocus() {
    // Will clear the focused identity and the focus flag.
}

void MarkStaleStreetContacts(const host::HostPool&, host::HostAddress) {
    // Will mark street contacts whose peds are gone as stale.
}
