#include "street/ambushes.h"

void UpdateAmbushOutcome(const host::HostPool&, host::HostAddress) {
    // Will settle a running ambush.
}

bool IsHotheadAmbusher(const PedRef&) {
    // Will compare the ped with the ambusher of a running hothead ambush.
    return false;
}

void ResetAmbushState() {
    // Will end the running ambush and remove its blip.
}

uint32_t ambushAvenger = 0;

bool StartAmbush(const host::HostPool&, host::HostAddress, uint32_t) {
    // Will pick an ambusher of the kind near the player and send them at CJ.
    return false;
}

bool AmbushActive() {
    // Will report a running ambush.
    return false;
}
