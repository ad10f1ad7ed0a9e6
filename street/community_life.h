// Community life: witnesses of CJ's deeds react in the street, connected
// persons who meet pass on news and talk, a relative of the walking
// companion comes along, and the rescue and the service visit are driven.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

// Two connected persons talking (a < b, the ends of their connection).
struct PairTalk {
    uint32_t a = 0;
    uint32_t b = 0;
    PedRef pedA;
    PedRef pedB;
    uint32_t nextStepTick = 0;
    uint8_t replied = 0;
};
extern PairTalk pairTalk;

// A relative brought near the player during a walk, and when it is let go.
struct WalkEncounter {
    uint32_t person = 0;
    uint32_t releaseTick = 0;
};
extern WalkEncounter walkEncounter;

// Ticks (0 = due): the next scan, the next pair talk, the next walk encounter.
struct CommunityTimers {
    uint32_t scanTick = 0;
    uint32_t pairTalkTick = 0;
    uint32_t walkEncounterTick = 0;
};
extern CommunityTimers communityTimers;

// A rescue of an injured person is running.
bool RescueRunning();
// Two connected persons are talking.
bool PairTalkRunning();
// Every frame: street holds, the service visit, the rescue, the witnesses,
// the pair talk; every 2 s the rescue prompt and the meetings of connected
// persons.
void UpdateCommunityLife(const host::HostPool& pool, host::HostAddress player);
// A street action (Greet or Defuse) on a person who needs or gets a rescue;
// true when the rescue took it.
bool HandleRescueAction(const host::HostPool& pool, host::HostAddress player, uint32_t identityId, uint32_t action);
// Ends a running rescue and releases its person.
void CancelRescue();
// The identity is the rescue victim, the walk-encounter person or a
// pair-talk person.
bool IsCommunitySceneIdentity(uint32_t identityId);
// Ends the pair talk and the walk encounter, appending the identities they
// held to `out`.
void TakeCommunitySceneIdentities(std::vector<uint32_t>& out);
// Clears the rescue-prompt cooldowns and the community timers.
void ClearCommunitySceneTimers();
