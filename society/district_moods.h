// What a district's mood towards CJ does in the street: the notice when CJ
// enters a liked or feared district, and now and then a greeting or a fleeing
// person there. The moods themselves are the World's (world/districts.h).
#pragma once

#include <cstdint>

#include "runtime/host/game.h"

// Once a second: the notice when CJ enters a liked or feared district, and
// now and then a greeting or a fleeing person there.
void UpdateDistrictMood(const host::HostPool& pool, host::HostAddress player);

// Process state of the district notice and lines: survives loads and resets.
struct DistrictWatch {
    bool seen = false;  // a district was seen since the process started
    uint32_t lastDistrict = 0;
    uint32_t nextLineTick = 0;
};
extern DistrictWatch districtWatch;
void ResetDistrictsForNewProcess();
