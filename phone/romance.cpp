#include "phone/romance.h"

void UpdateRelationshipStates() {
    // Will move relationships on: romance levels, engagements and the wedding.
}

bool OfferRomanceHome(const host::HostPool&, host::HostAddress, host::HostAddress, PersonRecord&) {
    // Will let a partner greeted in the street invite CJ home.
    return false;
}

std::string RelationshipStatusLabel(const PersonRecord&) {
    // Will name the person's place in CJ's love life or family.
    return {};
}

std::string RelationshipStatusKey(const PersonRecord&) {
    // Will name the relationship's stage for the phone, from a known face to a spouse.
    return {};
}

std::string ProposalBlockReason(const World&, const PersonRecord&) {
    // Will tell what a proposal still lacks: a partner, trust or time.
    return {};
}

uint32_t FindPartnerId(const World&) {
    // Will find the living person CJ is with or married to.
    return 0;
}

void HandleRelationshipAction(host::HostAddress) {
    // Will take the confirmed relationship step: proposal, ceremony or separation.
}

bool IsSingleEligible(const PersonRecord&) {
    // Will tell whether the person is free for a family with CJ.
    return false;
}

bool IsRomanceCandidate(const World&, const PersonRecord&) {
    // Will tell whether a good outing may raise the person's romance level.
    return false;
}

bool IsAtCeremonyVenue(const World&, const PersonRecord&) {
    // Will tell whether the person's booked wedding is due at its venue.
    return false;
}

bool StartCeremony(const PedRef&, PersonRecord&) {
    // Will open the wedding ceremony with the bride beside CJ.
    return false;
}

void UpdateWeddingCeremony(const host::HostPool&, host::HostAddress) {
    // Will run the ceremony's stages, the vows and the marriage.
}
