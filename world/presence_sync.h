// Presence sync: a bound ped's state copied into its person's record, and who
// hurt the person. What a hurt means to the street and the phone (honor, the
// witnesses) is the features' to judge: the sync tells the observers the
// conductor lists (plugin/feature_ties.cpp).
#pragma once

#include <span>

#include "runtime/host/game.h"
#include "world/world.h"

// Health change beyond this counts as damage.
constexpr float kDamageHealthDrop = 0.5f;

void SyncRecordFromPed(PersonRecord& record, host::HostAddress ped);
// The same for record `id` of the live World, taken for writing only when
// the ped's state differs from it: a ped standing still leaves its record
// out of the autosave's next copy.
void SyncLivePersonFromPed(uint32_t id, host::HostAddress ped);

// What a sync saw happen to a person's ped: its health fell (damaged) or it
// died now, and the game's last damager of the ped (0 none).
struct PersonHurt {
    PersonRecord& record;
    host::HostAddress damager;
    bool damaged;
    bool diedNow;
    float health;  // the health the record now holds
};
using PersonHurtObserver = void (*)(const PersonHurt& hurt);
// Told of each hurt, in this order, after the record took the ped's state.
extern const std::span<const PersonHurtObserver> personHurtObservers;
