// The street encounter: one conversation of CJ with one person, kept per
// identity while the game runs (never saved).
#pragma once

#include <cstdint>
#include <unordered_map>

#include "runtime/fresh_variant.h"
#include "runtime/ped_refs.h"

// toldFlags bits.
constexpr uint32_t kToldFamilyStep = 1;   // the family step of a reply ran
constexpr uint32_t kToldFamiliarity = 2;  // familiarity was counted for a talk
// An encounter whose person went away (stale) restarts on the next action once
// its last action lies this far back (ms); the restart lets this much grievance
// fade.
constexpr uint32_t kEncounterRestartMs = 300000;
constexpr uint32_t kGrievanceFadeOnRestart = 5;

struct StreetEncounter {
    uint32_t identity = 0;   // 0: never started
    uint32_t talkCount = 0;  // Greet and Provoke replies built in this encounter
    uint32_t toldFlags = 0;
    uint32_t budget = 0;  // greeting replies this encounter allows; 0 until the first greeting
    uint8_t talkClosed = 0;
    uint8_t busySaid = 0;
    uint8_t mustGo = 0;
    uint8_t defused = 0;
    uint8_t provokedAfterDefuse = 0;
    uint32_t mustGoCount = 0;
    uint8_t factTold = 0;            // a name, job, relative or age was told
    FreshVariantState lineVariants;  // introduction and small-talk lines
    uint32_t lastTick = 0;           // GetTickCount of the last action on it
    PedRef ped;                      // the person's ped at the last action
    uint8_t stale = 0;               // the person left (set by the focus upkeep)
};

// identity -> encounter.
extern std::unordered_map<uint32_t, StreetEncounter> streetEncounters;

// The identity's entry, created empty when missing.
StreetEncounter& StreetEncounterFor(uint32_t identity);
// Starts the entry afresh for the identity: every counter and flag 0.
void RestartStreetEncounter(StreetEncounter& encounter, uint32_t identity);
// Greet may still get an answer: no busy line was said and no must-go line is
// due or said.
bool CanContinueTalk(const StreetEncounter& encounter);
