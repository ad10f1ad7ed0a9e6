// CJ's own voice in the street talk: his situation kinds and the one rule for
// playing them (only while nobody else speaks).
#pragma once

#include <cstdint>

#include "runtime/paths.h"

// CJ's voice kinds (his situation lists).
enum CjVoice : uint32_t {
    CJ_GREET_MAN = 0,
    CJ_GREET_FRIEND = 1,
    CJ_FLIRT = 2,
    CJ_INSULT = 3,
    CJ_INSULT_POLICE = 4,
    CJ_GOODBYE = 5,
    CJ_AGREEMENT = 6,
    CJ_PUZZLED = 7,
    CJ_SURPRISE = 8,
    CJ_LAUGHTER = 9,
    CJ_RESIGNATION = 10,
    CJ_EXPLAINING = 11,
    CJ_BROTHERLY = 12,
    CJ_OFFERING_HELP = 13,
    CJ_SAN_FIERRO = 14,
    CJ_DEFERENCE = 15,
    CJ_FEAR = 16,
    CJ_WHATS_UP = 18,
    CJ_ROB_DEMAND = 19,
    CJ_ROB_UNEASY = 20,
    CJ_FIGHT = 21,
    CJ_DISMAY = 22,
    CJ_GREET_WOMAN = 23,
    CJ_GOODBYE_WOMAN = 24,
    CJ_COME_INTO_RIDE = 25
};

// Neither the player's nor the pedestrians' voice channel plays.
bool VoicesIdle();
// CJ's clip on the player channel at the voice volume, only while the voices
// are idle; an empty file plays nothing.
void PlayCjVoice(const WidePath& file);
// The next clip of a situation kind, played by the same rule.
void PlayCjVoiceKind(uint32_t kind, uint32_t seed);
