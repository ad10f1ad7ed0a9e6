// The phone's pages about one contact: the contact and its tabs, its action
// menu and activity pages, the gift and request confirmations, the
// relationship, personal-story, peace and ask pages.
#pragma once

#include "runtime/draw_list.h"
#include "world/world.h"
#include "phone/phone_state.h"

// True when the page is one of these; then its body is appended.
bool IsContactPage(uint32_t page);
void AddContactPageBody(DrawList& list, const World& world, const PhoneState& state);
