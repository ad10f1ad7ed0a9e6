#include "world/community_memory.h"

void ObserveCommunityIncident(uint32_t, uint32_t) {
    // Will let the victim and the witnesses around remember the incident.
}
