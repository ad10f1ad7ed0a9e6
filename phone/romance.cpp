#include "phone/romance.h"

void UpdateRelationshipStates() {
    // Will move relationships on: romance levels, engagements and the wedding.
}

bool OfferRomanceHome(const host::HostPool&, host::HostAddress, host::HostAddress, PersonRecord&) {
    // Will let a partner greeted in the street invite CJ home.
    return false;
}

std::string RelationshipStatusLabel(const PersonRecord&) {
    // Will name the person's place in CJ's love life or family.
    return {};
}
