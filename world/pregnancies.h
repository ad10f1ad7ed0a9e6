// Persons expecting a child (pregnancy 1), kept in a list so that the
// game-minute step visits them instead of every record of the World. The
// list is rebuilt from the World after every load; whoever makes a person
// expecting files it here.
#pragma once

#include <cstdint>

#include "world/world.h"

// Game minutes from the start of a pregnancy to the birth (one game week).
constexpr uint32_t kPregnancyMinutes = 10080;

// Files a person whose pregnancy is 1 (once, however often it is called).
void NoteExpectingPerson(uint32_t id);
// Empties the list (a World is replaced; the runtime reset files the new
// World's expecting persons again).
void ClearExpectingPersons();
// `minutes` game minutes pass for every expecting person: the World is dirty
// while anyone is expecting; a living person's pregnancy advances, and one
// that reaches a full week ends in a birth (pregnancy 2) with the
// "ROMANCE_BIRTH" notice. Persons no longer expecting leave the list.
void AdvancePregnancies(World& world, uint32_t minutes);
