// The fixed venues where persons meet, eat and spend their evenings.
#pragma once

#include <string>
#include <vector>

struct VenueRow {
    std::string key;  // text key of the venue's name
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The 13 venues, in their fixed order.
const std::vector<VenueRow>& VenueTable();
