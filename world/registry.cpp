#include "world/registry.h"

void RegisterAmbientPedestrians(const host::HostPool&, host::HostAddress) {
    // Will give every eligible ambient ped an identity, reattaching known persons.
}

uint32_t PersonIdForPed(const PedRef&) {
    // Will look the ped up in the bindings.
    return 0;
}

void ResetSpatialIndex() {
    // Will empty the cell index of present persons.
}
