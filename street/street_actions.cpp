#include "street/street_actions.h"

std::unordered_map<uint32_t, uint32_t> activeOffenders;
std::vector<StreetHoldEntry> streetHoldList;

void HandleStreetAction(const host::HostPool&, host::HostAddress, StreetAction) {
    // Will greet, provoke or calm the focused person, who answers and remembers.
}

void MarkActiveOffender(uint32_t identityId, uint32_t untilTick) { activeOffenders[identityId] = untilTick; }

bool IsActiveOffender(uint32_t identityId, uint32_t now) {
    auto it = activeOffenders.find(identityId);
    return it != activeOffenders.end() && static_cast<int32_t>(it->second - now) > 0;
}

void ResetStreetActionsForNewProcess() {
    activeOffenders.clear();
    streetHoldList.clear();
}
