// Joint activities with a contact.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/ped_tasks.h"
#include "world/world.h"

// A person dropped off after an activity, walking away under a hold.
struct DropOffEntry {
    uint32_t identity = 0;
    PedRef ped;
    uint32_t untilTick = 0;
    uint32_t nextTaskTick = 0;
};
extern std::vector<DropOffEntry> dropOffList;

// The running activity's partner identity, 0 when no activity runs.
uint32_t ActivityPartnerIdentity();
// The partner's ped and the activity's own task; null when no activity runs.
PedTaskRef* ActivityPartnerTask();
// Every frame: the running activity, its stages and end conditions.
void UpdateActivity(const host::HostPool& pool, host::HostAddress player);

enum ActivityKind : uint32_t { ACTIVITY_MEAL = 0, ACTIVITY_POOL = 1, ACTIVITY_DRIVE = 2, ACTIVITY_WALK = 3 };

// Ends a running activity; `failed` tells the partner's reaction (CJ died,
// or broke it off).
void ReleaseActivity(bool failed);
// The player's choice in the activity's conversation: 0 ask, 1 joke, 2 listen.
void OnActivityTalk(uint32_t choice);
// A deed of CJ seen around the person: 0 a good deed, 2 hurt, 3 killed.
void OnActivityWitness(uint32_t identityId, uint32_t deed);
// A street action on the activity partner is its activity choice; true when
// the activity took it.
bool OnActivityChoice(uint32_t identityId, uint32_t action);
// True while an activity other than pool runs (pool survives a story mission).
bool NonPoolActivityRunning();
// Keeps a met person's ped from fighting while it is with CJ.
void GuardOutingCompanion(const host::HostPool& pool, const PedRef& ped, uint32_t identityId);
// Starts the appointment's planned activity with its person; true when it started.
bool StartActivity(Appointment& appointment, const PedRef& ped, uint32_t identityId);
// Forgets which vehicle seats the activities reserved.
void ClearSeatReservations();
