#include "world/person_queries.h"

#include "world/world.h"

std::string PersonDisplayName(const PersonRecord&) {
    // Will give the generated first and family name when CJ knows it, else the stranger's description.
    return {};
}

bool IsIdentityNearPlayer(uint32_t) {
    // Will look the identity's bound ped up and test its distance to the player.
    return false;
}

bool IsAcquainted(const PersonRecord&) {
    // Will read the person's knowledge, encounters and journal entry.
    return false;
}
