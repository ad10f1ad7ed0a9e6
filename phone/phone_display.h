// The phone's display list: the open phone's page laid out in the phone's
// 365 x 650 design canvas.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/draw_list.h"

DrawList BuildPhoneDisplayList(std::string_view clockText);
// The page is the meetings list or one meeting (the render frame adds the
// meeting icon).
bool PhonePageShowsMeetingIcon();
