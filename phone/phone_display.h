// The phone's display list: the open phone's page laid out in the phone's
// 365 x 650 design canvas (origin top left, y down), with the handset's frame
// around it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/draw_list.h"
#include "world/world.h"
#include "phone/phone_state.h"

// The handset's palette.
namespace phone_colours {
constexpr Rgba kBody{15, 17, 19, 255};
constexpr Rgba kShade{40, 43, 46, 255};
constexpr Rgba kGrey{67, 71, 73, 255};
constexpr Rgba kLcd{174, 190, 139, 255};
constexpr Rgba kInk{30, 45, 29, 255};
constexpr Rgba kBar{58, 78, 44, 255};
constexpr Rgba kBrand{190, 193, 185, 255};
constexpr Rgba kDash{205, 209, 200, 255};
constexpr Rgba kOkText{210, 213, 203, 255};
constexpr Rgba kKeyText{221, 222, 209, 255};
constexpr Rgba kLed{108, 204, 119, 255};
}  // namespace phone_colours

// The whole phone for the state; clockText is the game's time "HH:MM".
DrawList BuildPhoneDisplayList(const World& world, const PhoneState& state, std::string_view clockText);
// The same over a kept list: the list's buffers are reused, so rebuilding the
// same page again allocates nothing.
void RebuildPhoneDisplayList(DrawList& list, const World& world, const PhoneState& state, std::string_view clockText);
void AddPhoneRect(DrawList& list, float x, float y, float w, float h, Rgba colour);
// Appends a text, translated (a key becomes its text) and with the pad's
// names for key words; no shadow.
void AddPhoneText(DrawList& list, float x, float y, float wrapWidth, float size, std::string_view text, int32_t align,
                  Rgba colour);
// The person's name, or the text of "LIFE_NOBODY" for no person.
std::string PersonNameOrNobody(const World& world, uint32_t id);
void AssignPersonNameOrNobody(std::string& out, const World& world, uint32_t id);
// AddPhoneText of PersonNameOrNobody, without a string made for the name.
void AddPhonePersonName(DrawList& list, float x, float y, float wrapWidth, float size, const World& world, uint32_t id,
                        int32_t align, Rgba colour);
// The highlight of the cursor row when highlighted; the colour of its texts.
Rgba PhoneRowColour(DrawList& list, bool highlighted, float x, float y, float w, float h);
// A long text wrapped at `columns`, up to maxLines lines from (41, y), one
// every `step` units, 248 wide, left-aligned, ink.
void AddPhoneWrapped(DrawList& list, std::string_view text, int32_t columns, size_t maxLines, float y, float step,
                     float size);
// A short list of choices: row i at y + step * i, its highlight (36, y - 1,
// 260 x highlight) on the cursor row, its key at 44, y, 244 wide.
struct PhoneChoiceLayout {
    float y, step, highlight, size;
};
void AddPhoneChoices(DrawList& list, const char* const* keys, uint32_t count, uint32_t cursor,
                     const PhoneChoiceLayout& layout);
// The first of `visible` rows shown so that the cursor row is among them.
uint32_t FirstVisibleRow(uint32_t cursor, uint32_t visible);
// The page is the meetings list or one meeting (the render frame adds the
// meeting icon).
bool PhonePageShowsMeetingIcon();
