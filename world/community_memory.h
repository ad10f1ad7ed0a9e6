// Community memory: what the street remembers of CJ's deeds.
#pragma once

#include <cstdint>

// CJ did something to the victim in public: the personal story, the victim's
// and up to six witnesses' memory, their reactions and the district's mood.
void ObserveCommunityIncident(uint32_t victim, uint32_t kind);
