// The phone's message pages (inbox, thread, compose), the weekly journal and
// the story news.
#pragma once

#include "runtime/draw_list.h"
#include "world/world.h"
#include "phone/phone_state.h"

// True when the page is one of these; then its body is appended.
bool IsMessagePage(uint32_t page);
void AddMessagePageBody(DrawList& list, const World& world, const PhoneState& state);
