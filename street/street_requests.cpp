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

bool LifeOfferActive() {
    // Will report a life offer in any state.
    return false;
}

bool IsActiveNightCall(uint32_t) {
    // Will name the caller of a night call CJ has not accepted yet.
    return false;
}

void CancelLifeOffer() {
    // Will end the life offer and release its person.
}

bool AcceptLifeOffer(host::HostAddress) {
    // Will accept the offered life offer when CJ greets its person.
    return false;
}

bool OfferedLifeOfferPed(PedRef&) {
    // Will give the ped of the person whose life offer waits for CJ.
    return false;
}

PedTaskRef* LifeOfferCompanionTask() {
    // Will give the life offer's companion ped and task.
    return nullptr;
}

void RelockEntrances() {
    // Will clear the unlock flag of every entrance on the relock list and empty it.
}

uint32_t LifeOfferKind() {
    // Will give the kind of the running life offer.
    return 0;
}

uint32_t LifeOfferVisitVariant() {
    // Will tell a night call and a romance home visit from a plain visit.
    return 0;
}

bool LifeOfferPersonPed(PedRef&) {
    // Will give the ped of the life offer's person.
    return false;
}

void ResetNightCalls() {
    nightCallCooldownTick = 0;
    // The per-person night-call cooldowns come with the night calls themselves.
}

void UpdateDropOffList(const host::HostPool&) {
    // Will get the partners left in CJ's vehicle out of it and release them.
}
