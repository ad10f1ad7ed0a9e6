// The contact page: the person's name, the tab shown and its hint.
#pragma once

#include "runtime/draw_list.h"
#include "world/world.h"
#include "phone/phone_state.h"

// Draws nothing for a selection that is no person.
void AddContactTabPage(DrawList& list, const World& world, const PhoneState& state);
