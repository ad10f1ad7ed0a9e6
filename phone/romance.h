// Romance, wedding and family: who may become CJ's partner, the proposal, the
// ceremony booked at a venue and held there, marriage and separation, and the
// partner's invitation home.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"
#include "world/world.h"
#include "phone/activities.h"  // the ceremony's stages follow the activity's

enum CommitmentState : uint32_t { COMMIT_NONE = 0, COMMIT_ENGAGED = 1, COMMIT_BOOKED = 2, COMMIT_MARRIED = 3 };
// Romance levels: 0 none, 1 and 2 dating, 3 partner.
enum RomanceLevel : uint32_t { ROMANCE_NONE = 0, ROMANCE_DATING = 1, ROMANCE_CLOSE = 2, ROMANCE_PARTNER = 3 };

// What the proposal, the booking and the ceremony cost.
constexpr int64_t kProposalCost = 250;
constexpr int64_t kCeremonyCost = 500;
// Partners must have been together this long before a proposal (minutes).
constexpr uint64_t kProposalWaitMinutes = 1440;
// The ceremony waits 30 s for the couple, then 10 minutes of grace (ms).
constexpr uint32_t kCeremonyStartMs = 30000;
constexpr uint32_t kCeremonyGraceMs = 600000;

// A female household root with no spouse in her family, alive and not blocked.
bool IsSingleEligible(const PersonRecord& person);
// Single and eligible, and no other living person is CJ's partner or has a
// commitment (one romance at a time).
bool IsRomanceCandidate(const World& world, const PersonRecord& person);
// Some living person other than `id` is CJ's partner or has a commitment.
bool HasOtherRomance(const World& world, uint32_t id);
// Her own part of a close bond: level 3, affinity at least 75, anger and
// grievance below 15, space below 40, never robbed, no feud.
bool IsCloseBondOf(const PersonRecord& person);
// A partner in trust: a candidate at level 3 with high affinity, calm, with
// room and never robbed or at feud.
bool IsCloseBond(const World& world, const PersonRecord& person);
// The first living partner or spouse; 0 none.
uint32_t FindPartnerId(const World& world);
// Why the person cannot be proposed to now; "" when she can.
std::string ProposalBlockReason(const World& world, const PersonRecord& person);
// She has a booked ceremony and an active ceremony appointment at its venue.
bool IsAtCeremonyVenue(const World& world, const PersonRecord& person);
// The phone's relationship status key.
std::string RelationshipStatusKey(const PersonRecord& person);
// The relationship status shown under a person's name and on the phone.
std::string RelationshipStatusLabel(const PersonRecord& person);
// Carries out the relationship step confirmed on the phone.
void HandleRelationshipAction(host::HostAddress player);
// Books the ceremony at venue choice 1..3; the fee is taken from `money`.
bool PlanCeremony(World& world, uint32_t identityId, int64_t& money, uint32_t choice, bool confirmed);
// Calls a booked ceremony off; the couple stays engaged.
bool PostponeCeremony(World& world, uint32_t identityId);
// Opens the ceremony as the stages of the activity just started with the
// bride, when she stands beside CJ at the venue; true when it began. A bride
// not beside CJ shows "REL_NEARBY", or names it in `refusal` when given.
bool StartCeremony(const PedRef& ped, uint32_t identityId, std::string* refusal = nullptr);
// The running ceremony's stage (the activity's stage 20..22), 0 when none runs.
uint32_t CeremonyStage();
// The ceremony's checks and stages, each frame while one runs (from the
// activity's update).
void UpdateWeddingCeremony(const host::HostPool& pool, host::HostAddress player);
bool MarryPerson(World& world, uint32_t identityId);
// Once a second: partners' start times, broken engagements and lost bookings.
void UpdateRelationshipStates();
void ResetRelationshipsForNewProcess();
// A partner greeted in the street may invite CJ home; true when she did.
bool OfferRomanceHome(const host::HostPool& pool, host::HostAddress player, host::HostAddress ped,
                      PersonRecord& person);
