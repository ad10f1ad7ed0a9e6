// Street replies: what a person answers to Greet, Provoke or Defuse, and what
// the answer changes in the person's feelings and knowledge of CJ.
#pragma once

#include <cstdint>
#include <string>

#include "world/world.h"
#include "street/street_actions.h"
#include "street/street_encounters.h"

// Reaction codes of a reply.
enum StreetReaction : uint32_t {
    REACTION_NONE = 0,
    REACTION_FRIENDLY = 1,
    REACTION_LEAVING = 2,  // leaving, or calmed
    REACTION_COLD = 3,     // cold, refusing or hostile
    REACTION_FIGHT = 4
};

// Kinds of a line for CJ's answering voice: 1 first hello, 2 a closing line,
// 0 and 3..8 small talk, 10 a Defuse.
constexpr uint32_t kLineKindFirstHello = 1;
constexpr uint32_t kLineKindClosing = 2;
constexpr uint32_t kLineKindDefuse = 10;

struct StreetReply {
    std::string text;  // a text key, a built-in line or a finished text
    uint32_t reaction = REACTION_NONE;
    uint8_t endsTalk = 0;
    uint8_t becameContact = 0;
    uint8_t becameFriend = 0;
    uint32_t lineKind = 0;
    uint8_t calmed = 0;          // a Defuse brought anger to 45 or less
    uint8_t arrest = 0;          // a police officer arrests CJ
    uint8_t contactRemoved = 0;  // knowledge and journal were cleared
};

// affinity += affinityDelta and anger += angerDelta within their bounds, then
// anger raised to grievance * 3 / 5 when below it.
void ApplyStreetMood(PersonRecord& person, int32_t affinityDelta, int32_t angerDelta);
// The person's reply. standing is clamp(communityOpinion + honor, -100,
// 100); hasTrackedTask tells that the ped runs an attack the plug-in gave it.
// The record and the encounter change in place; the caller saves.
StreetReply BuildStreetReply(PersonRecord& person, StreetEncounter& encounter, StreetAction action,
                             bool unarmedCivilian, int32_t pedType, int32_t standing, bool hasTrackedTask);

// The hello choosers back to a new process's state.
void ResetStreetRepliesForNewProcess();
