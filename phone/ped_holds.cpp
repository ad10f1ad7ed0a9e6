#include "phone/ped_holds.h"

void ReleaseMeetingPeds() {
    // Will release the peds of meetings in progress.
}

void ReleaseDropOffPeds() {
    // Will release the peds waiting on the drop-off list.
}

void ReleaseAllPedHolds() {
    // Will give every held ped back to the game.
}

void AbortPartnerTask() {
    // Will take back the task given to the activity partner.
}
