// Romance, wedding and family.
#pragma once

#include <string>
#include <cstdint>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"
#include "world/world.h"

enum CommitmentState : uint32_t { COMMIT_NONE = 0, COMMIT_ENGAGED = 1, COMMIT_BOOKED = 2, COMMIT_MARRIED = 3 };

void UpdateRelationshipStates();
// A partner greeted in the street may invite CJ home; true when it did.
bool OfferRomanceHome(const host::HostPool& pool, host::HostAddress player, host::HostAddress ped,
                      PersonRecord& person);
// The relationship status shown under a person's name ("" none).
std::string RelationshipStatusLabel(const PersonRecord& person);
// The phone's key for the person's place in CJ's love life.
std::string RelationshipStatusKey(const PersonRecord& person);
// Why CJ may not propose to the person yet, a text key; "" when nothing stands in the way.
std::string ProposalBlockReason(const World& world, const PersonRecord& person);
// CJ's partner or spouse, 0 none.
uint32_t FindPartnerId(const World& world);
// Carries out the relationship step confirmed on the phone.
void HandleRelationshipAction(host::HostAddress player);
// The person is free to start a family with CJ (single, or CJ's partner).
bool IsSingleEligible(const PersonRecord& person);
// The person may become CJ's romance (one romance at a time).
bool IsRomanceCandidate(const World& world, const PersonRecord& person);
// The person's booked wedding is due at its venue now.
bool IsAtCeremonyVenue(const World& world, const PersonRecord& person);
// Opens the wedding ceremony with the person's ped; true when it started.
bool StartCeremony(const PedRef& ped, PersonRecord& person);
// Every frame of a running ceremony.
void UpdateWeddingCeremony(const host::HostPool& pool, host::HostAddress player);
