// Personal stories and delayed consequences.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/host/game.h"
#include "world/world.h"

void ProcessDueConsequences(const host::HostPool& pool, host::HostAddress player, bool revengeAllowed);
// The memory line a known person greets CJ with once: "MEM_ROBBERY",
// "MEM_BATTERY", "MEM_ARGUMENT", "MEM_OUTING", or "" when there is none.
std::string MemoryKindKey(const PersonRecord& person);
// Queues a delayed consequence for the person; false when it was not queued.
bool ScheduleConsequence(World& world, uint32_t identityId, uint32_t kind);
// A story event of the person (1 robbed, 2 hurt, 3 helped, 12 insulted);
// armed: CJ held a weapon.
bool ApplyPersonalStoryEvent(World& world, uint32_t identityId, uint32_t kind, bool armed);
// CJ offers peace to a person with a grudge; the text key of its answer.
std::string OfferPeace(World& world, uint32_t identityId, int32_t& money, bool pay, bool confirmed);
// The phone's peace page: CJ makes peace in person with the selected contact.
void MakePeaceInPerson(host::HostAddress player, bool pay, uint32_t confirmed);
// The phone's ask page: the selected contact is asked where the chosen person is.
void AskContactAboutPerson(host::HostAddress player);
// After a world switch: the due consequences run at the next chance.
void ResetConsequencesAfterLoad();
