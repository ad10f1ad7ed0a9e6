// Holds that keep a ped in the world while a feature uses its person.
#pragma once

void ReleaseMeetingPeds();
void ReleaseDropOffPeds();
void ReleaseAllPedHolds();
void AbortPartnerTask();
