#include "street/street_requests.h"

void ShiftLifeOfferTimers(uint32_t) {
    // Will shift the running life offer's start tick and, once faded, its state tick.
}

uint32_t nightCallCooldownTick = 0;

bool StartStreetRequest(const host::HostPool&, host::HostAddress, uint32_t) {
    // Will offer a street request of the kind to a fitting person nearby.
    return false;
}

bool IsLifeOfferPerson(uint32_t) {
    // Will name the person of the running life offer.
    return false;
}

PedTaskRef* LifeOfferCompanionTask() {
    // Will give the life offer's companion ped and task.
    return nullptr;
}

void RelockEntrances() {
    // Will clear the unlock flag of every entrance on the relock list and empty it.
}
