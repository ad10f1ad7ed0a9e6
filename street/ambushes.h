// Ambushes: pickpockets, muggers, hotheads and lost wallets played out by
// strangers around CJ, one at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/host/game.h"
#include "runtime/ped_refs.h"

enum AmbushKind : uint32_t {
    AMBUSH_NONE = 0,
    AMBUSH_PICKPOCKET = 1,
    AMBUSH_MUGGING = 2,
    AMBUSH_HOTHEAD = 3,  // also the revenge of a person CJ wronged
    AMBUSH_WALLET = 4,
};

struct AmbushState {
    uint32_t kind = AMBUSH_NONE;
    PedRef ambusher;  // the pickpocket, the mugger, the hothead or the wallet's owner
    PedRef victim;    // the mugger's victim
    uint32_t startTick = 0;
    int32_t amount = 0;  // the money taken (pickpocket) or in the wallet
    int32_t blip = -1;   // the radar blip on the ambusher; -1 none
    // The wallet owner's attend task: taken back once the wallet is settled,
    // so that the owner goes his way instead of staying by CJ.
    host::HostAddress task = 0;
};
extern AmbushState ambushState;
// The person who sent the next hothead (0 none); set around a revenge start.
extern uint32_t ambushAvenger;

// "Close": nearer than 2.5 m with CJ on foot (squared metres).
constexpr float kAmbushCloseSq = 6.25f;
constexpr uint32_t kPickpocketRunMs = 35000;
// A live pickpocket close to CJ is caught only once the theft is this old
// (ms): not by standing where he struck, but by CJ keeping up with him.
constexpr uint32_t kPickpocketCatchDelayMs = 1000;
constexpr float kPickpocketRangeSq = 22500.0f;
constexpr uint32_t kMuggingMs = 60000;
constexpr float kMuggingRangeSq = 14400.0f;
constexpr uint32_t kHotheadMs = 45000;
constexpr float kHotheadRangeSq = 10000.0f;
constexpr uint32_t kWalletMs = 90000;
// An ambusher counts as an active offender this long (ms).
constexpr uint32_t kAmbusherOffenderMs = 120000;

// Strangers on foot, outdoors, free, unarmed, within minDistance..maxDistance
// metres (both inclusive) and visible; nearest first.
std::vector<PedRef> FindAmbushCandidates(const host::HostPool& pool, host::HostAddress player, float minDistance,
                                         float maxDistance, bool unarmedOnly);
// Starts an ambush of a kind (1..4) now; false, with nothing changed, when it cannot.
bool StartAmbush(const host::HostPool& pool, host::HostAddress player, uint32_t kind);
// Marks the ambusher on the radar (and as an offender for kinds 1..3).
void PlaceAmbusherBlip(const host::HostPool& pool, const PedRef& ambusher, int32_t colour);
// Settles a running ambush.
void UpdateAmbushOutcome(const host::HostPool& pool, host::HostAddress player);
// An ambush runs.
bool AmbushActive();
// The ped is the ambusher of a running hothead ambush.
bool IsHotheadAmbusher(const PedRef& ped);
// Ends the running ambush and removes its blip.
void ResetAmbushState();
