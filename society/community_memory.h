// Community memory: CJ's public deeds as incidents that victims and
// witnesses remember and later tell their connections, the reactions of
// witnesses, and the moods that phone replies spread through a person's bonds.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/ped_refs.h"
#include "runtime/tick_cooldowns.h"
#include "world/world.h"

enum IncidentKind : uint32_t {
    INCIDENT_HELP = 1,
    INCIDENT_ROBBERY = 2,
    INCIDENT_HURT = 3,
    INCIDENT_KILLED = 4,
};

enum NewsKind : uint32_t { NEWS_NONE = 0, NEWS_BAD = 1, NEWS_GOOD = 2, NEWS_SEVERE = 3 };

// What a witness does about an incident (the community life plays it out).
enum WitnessReactionCode : uint32_t {
    WITNESS_HELP = 1,
    WITNESS_STOP = 2,
    WITNESS_STOP_AND_FLEE = 3,
    WITNESS_REPORT = 4,
    WITNESS_DEFEND = 5,
};

struct WitnessReaction {
    uint32_t identity = 0;
    PedRef ped;
    uint32_t code = 0;
    uint32_t actFromTick = 0;
    uint32_t expiryTick = 0;
    uint8_t flag = 0;           // a defender has spoken its first line
    float victimHealth = 0.0f;  // the victim's recorded health when it did
};
constexpr size_t kMaxWitnessReactions = 16;
constexpr size_t kMaxIncidentCooldowns = 512;
constexpr uint32_t kIncidentIdCap = 999999999;
// Phone replies: codes of the mood of CJ's message.
enum ReplyMoodCode : uint32_t { REPLY_RUDE = 2, REPLY_INSULTING = 3, REPLY_SOOTHING = 4 };

// Runtime state, emptied by the scene reset.
extern std::vector<WitnessReaction> witnessReactions;
extern TickCooldownList incidentCooldowns;  // kind + victim * 8 -> tick it ends, oldest first
void ResetCommunityIncidents();

// CJ did something to the victim in public: the personal story, the victim's
// and up to six witnesses' memory, their reactions and the district's mood.
void ObserveCommunityIncident(uint32_t victim, uint32_t kind);
// Person p learns of the incident (source 0: p saw it; scope: how many
// retellings away). False when p does not take it.
bool ApplyCommunityMemory(World& world, uint32_t p, uint32_t victim, uint32_t kind, uint32_t incidentId,
                          uint32_t source, uint32_t scope);
// The teller tells a connected listener the incident it remembers.
bool SpreadCommunityNews(World& world, uint32_t teller, uint32_t listener);
// The person's connections hear how CJ treated it.
void PropagateNetworkReaction(World& world, uint32_t identityId, bool bad, bool severe);
// The mood of CJ's phone message to the person; false when it had no effect.
bool ApplyReplyMood(World& world, uint32_t identityId, uint32_t code);
