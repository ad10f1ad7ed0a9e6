#include "world/consequences.h"

void ProcessDueConsequences(const host::HostPool&, host::HostAddress, bool) {
    // Will carry out the consequences that are due: visits, thanks, gifts and revenge.
}
