/*
 * Draws the street interface each frame from the state of the focused person, the current subtitle
 * and any running help event. DrawStreetOverlay checks the focus, has GatherInputs reduce that
 * state to flags and labels, and lets BuildFocusOverlayInto lay panel, subtitle band and battery
 * panel into a DrawList, which DrawOverlayList then paints. The help marker and the pointer follow
 * a ped's projected position and are drawn directly, after the list. Layout numbers are in 1280 x
 * 720 units and are multiplied by b from ScreenUnit. The draw list and the wrapped subtitle are
 * kept in statics between frames.
 */
#include "street/street_overlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "runtime/controls.h"
#include "runtime/game_state.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/overlay_text.h"
#include "runtime/ped_predicates.h"
#include "runtime/ped_refs.h"
#include "runtime/ped_tasks.h"
#include "runtime/ped_types.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "runtime/world_queries.h"
#include "world/encounters.h"
#include "world/person_queries.h"
#include "world/social_predicates.h"
#include "phone/activities.h"
#include "phone/romance.h"
#include "street/ambushes.h"
#include "street/battery_event.h"
#include "street/fare_directions.h"
#include "street/focus.h"
#include "street/gang_standoffs.h"
#include "street/rescue.h"
#include "street/street_actions.h"
#include "street/street_encounters.h"
#include "street/street_requests.h"

namespace {
// The 1280 x 720 layout, in its own pixels (times the screen unit b).
constexpr float kLayoutWidth = 1280.0f;
constexpr float kLayoutHeight = 720.0f;
constexpr float kKeyFromRight = 54.0f;
// The first row starts 236 units above the bottom edge; with a pitch of 36 the fourth starts at
// 236 - 3 * 36 = 128 above it.
constexpr float kRowsFromBottom = 236.0f;
constexpr float kRowPitch = 36.0f;
constexpr float kKeyRadius = 13.0f;
constexpr float kKeyRing = 2.2f;
constexpr float kLabelGap = 26.0f;
constexpr float kLabelWidth = 250.0f;
constexpr float kLabelTop = 3.0f;
constexpr float kKeyCentreDown = 12.0f;
constexpr float kKeyTextTop = 4.0f;
constexpr float kLabelSize = 17.0f;
constexpr float kKeyTextSize = 15.0f;
// Measured up from the first row, so the header starts 310 units above the bottom edge, and the
// mood bar, 50 below that, leaves 24 units to the rows.
constexpr float kHeaderAbove = 74.0f;
constexpr float kHeaderWidth = 300.0f;
constexpr float kHeaderSize = 22.0f;
constexpr float kStatusDown = 28.0f;
constexpr float kStatusSize = 13.0f;
constexpr float kMoodDown = 50.0f;
constexpr float kMoodWidth = 140.0f;
constexpr float kMoodHeight = 3.0f;
constexpr uint8_t kTrackAlpha = 60;
// The subtitle band: ten strips darkening downwards, and its text column.
constexpr int kBandStrips = 10;
// Ten strips of 19 units make exactly 190, so the band ends at the bottom edge. Change the strip
// count, strip height and this value together.
constexpr float kBandTop = 190.0f;
constexpr float kBandStrip = 19.0f;
constexpr float kColumnWidth = 980.0f;
// In raw pixels, not scaled by b, and shared by both sides: 16 pixels each.
constexpr float kColumnMargin = 32.0f;
constexpr float kSpeakerAbove = 112.0f;
constexpr float kSubtitleSize = 21.0f;
constexpr float kSpeakerSize = 15.0f;
constexpr float kSubtitleLinePitch = 26.0f;
// A fixed limit that does not depend on the screen size, which is why the wrapped lines need no
// new wrap when the resolution changes.
constexpr int32_t kSubtitleColumns = 74;
constexpr size_t kSubtitleLines = 2;
// The battery hold panel.
constexpr float kHoldLeft = 398.0f;
constexpr float kHoldTop = 388.0f;
constexpr float kHoldWidth = 370.0f;
constexpr float kHoldHeight = 58.0f;
constexpr float kHoldInset = 15.0f;
constexpr float kHoldTextTop = 10.0f;
// The panel width less the inset on both sides, 370 - 2 * 15; the progress track uses the same
// length.
constexpr float kHoldTextWidth = 340.0f;
constexpr float kHoldTrackTop = 43.0f;
constexpr float kHoldTrackHeight = 4.0f;
constexpr uint8_t kHoldRuleAlpha = 90;
constexpr uint8_t kHoldTrackAlpha = 50;
constexpr const char* kHoldText = "E basili tut  /  Aku baglantisini kontrol et";
// The help marker and the pointer.
constexpr float kMarkerLift = 1.45f;
constexpr float kMarkerEdge = 20.0f;
constexpr float kMarkerWidth = 120.0f;
constexpr float kMarkerSize = 16.0f;
constexpr float kMarkerSquare = 6.0f;
constexpr float kPointerLift = 1.0f;
constexpr int kPointerBars = 10;
constexpr float kPointerHalfWidth = 8.0f;
constexpr float kPointerHeight = 8.0f * 1.8f;
constexpr float kPointerAbove = 18.0f;
// Compared with a squared distance, so the reach is 4 world units.
constexpr float kEngineNearSq = 16.0f;

struct Row {
    const char* fallback;
    int control;
    std::array<const char*, 2> glyphs;  // PlayStation symbol, letter
};
// The position in this table is the row's identity: RowLabel and RowLit switch on the same index,
// so reordering rows means changing both of them.
constexpr std::array<Row, 4> kRows{{
    {"SELAMLA", CTRL_GREET, {"\xC3\x97", "A"}},
    {"SAKINLESTIR", CTRL_DEFUSE, {"\xE2\x96\xA1", "X"}},
    {"KISKIRT", CTRL_PROVOKE, {"\xE2\x97\x8B", "B"}},
    {"SOY", CTRL_ROB, {"\xE2\x96\xB3", "Y"}},
}};

Rgba WithAlpha(Rgba colour, uint8_t alpha) {
    colour.a = alpha;
    return colour;
}

// Writes a display list over the items it held the frame before, so a list
// kept between frames is rebuilt without allocating.
struct Layout {
    // Refers to the caller's list, which has to outlive this object.
    DrawList& list;
    // The two counters are write positions for the current frame. Items at or past them are left
    // over from the frame before until Finish cuts them off.
    size_t rects = 0;
    size_t texts = 0;
    // Must run after the last item is added. If the previous frame had 230 rectangles and this one
    // has 10, the other 220 would still be drawn without it.
    void Finish() {
        list.rects.resize(rects);
        list.texts.resize(texts);
    }
};

void AddRect(Layout& out, float x, float y, float w, float h, Rgba colour) {
    // The list grows only when the write position has reached its end; otherwise the old item
    // there is overwritten.
    if (out.rects == out.list.rects.size()) out.list.rects.emplace_back();
    out.list.rects[out.rects++] = DrawRect{x, y, w, h, colour};
}

void AddText(Layout& out, float x, float y, float wrap, float size, std::string_view text, Rgba colour, int32_t align,
             bool shadow) {
    if (out.texts == out.list.texts.size()) out.list.texts.emplace_back();
    // The item may still hold last frame's text, so each field has to be set here; a field added
    // to DrawText and not written would keep its old value.
    DrawText& t = out.list.texts[out.texts++];
    t.x = x;
    t.y = y;
    t.wrapWidth = wrap;
    t.size = size;
    // Copies the characters, so callers may pass a view of a temporary such as the result of
    // KeyText.
    t.text.assign(text);
    t.colour = colour;
    t.align = align;
    t.shadow = static_cast<uint8_t>(shadow);
}

// A filled disc as 25 horizontal bars.
void AddDisc(Layout& list, float cx, float cy, float r, Rgba colour) {
    // Each bar's half width comes from the circle equation. With r = 13 the bars are 1 apart: the
    // middle one reaches 13 to each side, the outermost at k = 12 reaches sqrt(169 - 144) = 5.
    for (int k = -12; k <= 12; ++k) {
        float dy = static_cast<float>(k) * r / 13.0f;
        float half = std::sqrt(std::max(r * r - dy * dy, 0.0f));
        // The bar height, r / 12 + 0.3, is a little more than the spacing of r / 13, so neighbours
        // overlap and rounding leaves no gaps between them.
        AddRect(list, cx - half, cy + dy, 2.0f * half, r / 12.0f + 0.3f, colour);
    }
}

// Without a gamepad the text comes from the current primary binding, so a rebound key shows up on
// the next frame.
std::string KeyText(const Row& row) {
    if (gamepadInUse) return row.glyphs[padGlyphStyle ? 0 : 1];
    return KeyName(controllerSettings.bindings[static_cast<size_t>(row.control)].primaryKey);
}

// The result may point into the strings of in, so it must be used while in is alive. For Greet a
// refusal is tested before the custom label; a caller that wants its label shown has to set
// greetAllowed too, as GatherInputs does. Provoke takes the default branch and its label from the
// table.
std::string_view RowLabel(size_t row, const StreetOverlayInputs& in, bool talkRunning) {
    switch (row) {
        case 0:
            if (!in.greetAllowed) return "KONUSMAK ISTEMIYOR";
            if (!in.greetLabel.empty()) return in.greetLabel;
            return talkRunning ? "KONUSMAYA DEVAM ET" : "SELAMLA";
        case 1:
            if (!in.defuseLabel.empty()) return in.defuseLabel;
            return in.nightCall ? "NIGHT_DECLINE" : "SAKINLESTIR";
        case 3:
            return in.robbed ? "PARASINI ZATEN ISTEDIN" : "SOY";
        default:
            return kRows[row].fallback;
    }
}

// No row is lit unless ready is set. A custom Defuse label or a night call lights that row even
// when defuseAllowed is 0, because the key then answers something other than anger.
bool RowLit(size_t row, const StreetOverlayInputs& in) {
    switch (row) {
        case 0:
            return in.greetAllowed && in.ready;
        case 1:
            return in.ready && (!in.defuseLabel.empty() || in.nightCall || in.defuseAllowed);
        case 2:
            return in.ready != 0;
        default:
            return in.robAllowed && !in.robbed && in.ready;
    }
}

void AddFocusPanel(Layout& list, const PersonRecord& record, bool talkRunning, float w, float h, float b,
                   const StreetOverlayInputs& in) {
    // The panel is anchored to the right and bottom edges. keyX is the centre of the key discs:
    // labels end to its left, while header, status and mood bar align with the discs' right edge,
    // rightX.
    const float keyX = w - kKeyFromRight * b;
    const float rowTop = h - kRowsFromBottom * b;
    const float r = kKeyRadius * b;
    const float labelRight = keyX - kLabelGap * b;
    const float rightX = keyX + r;
    for (size_t i = 0; i < kRows.size(); ++i) {
        const float y = rowTop + kRowPitch * b * static_cast<float>(i);
        const Rgba colour = RowLit(i, in) ? kOverlayCream : kOverlayGrey;
        AddText(list, labelRight - kLabelWidth * b, y + kLabelTop * b, kLabelWidth * b, kLabelSize * b,
                RowLabel(i, in, talkRunning), colour, ALIGN_RIGHT, true);
        // The ring is a coloured disc of radius 13 with a dark one of 10.8 over it. Rectangles are
        // painted in list order, so the dark disc has to be added second.
        AddDisc(list, keyX, y + kKeyCentreDown * b, r, colour);
        AddDisc(list, keyX, y + kKeyCentreDown * b, r - kKeyRing * b, kOverlayDark);
        AddText(list, keyX - r, y + kKeyTextTop * b, 2.0f * r, kKeyTextSize * b, KeyText(kRows[i]), colour,
                ALIGN_CENTRE, false);
    }

    const bool nameKnown = (record.knowledge & kKnowsName) != 0;
    // The header below is only a view, so this string has to stay in scope until AddText has
    // copied it.
    const std::string name = nameKnown ? PersonDisplayName(record) : std::string();
    std::string_view header = nameKnown               ? std::string_view(name)
                              : !in.roleLabel.empty() ? std::string_view(in.roleLabel)
                              : record.female         ? "Yabanci kadin"
                                                      : "Yabanci erkek";
    const float headerY = rowTop - kHeaderAbove * b;
    AddText(list, rightX - kHeaderWidth * b, headerY, kHeaderWidth * b, kHeaderSize * b, header, kOverlayCream,
            ALIGN_RIGHT, true);
    if (!in.relationLabel.empty()) {
        // While the name is unknown the role already serves as the header, so it is left out of
        // the status. When both are shown, each part is looked up before joining, since the joined
        // string is no longer a single key.
        std::string status = in.roleLabel.empty() || !nameKnown
                                 ? in.relationLabel
                                 : TextForKey(in.relationLabel) + "  /  " + TextForKey(in.roleLabel);
        AddText(list, rightX - kHeaderWidth * b, headerY + kStatusDown * b, kHeaderWidth * b, kStatusSize * b, status,
                kOverlayGold, ALIGN_RIGHT, true);
    }

    const float trackX = rightX - kMoodWidth * b;
    const float barY = headerY + kMoodDown * b;
    AddRect(list, trackX, barY, kMoodWidth * b, kMoodHeight * b, WithAlpha(kOverlayCream, kTrackAlpha));
    // The bar grows from the centre, left in red for a dislike and right in cream for a liking. A
    // mood of -50 gives f = -0.5 and, with a half width of 70 units, a red bar 35 units long that
    // ends at the centre. The clamp keeps it on the track.
    const float f = static_cast<float>(std::clamp(in.mood, -100, 100)) / 100.0f;
    const float half = kMoodWidth / 2.0f * b;
    const float centre = trackX + half;
    if (f > 0.0f) AddRect(list, centre, barY, f * half, kMoodHeight * b, kOverlayCream);
    if (f < 0.0f) AddRect(list, centre + f * half, barY, -f * half, kMoodHeight * b, kOverlayRed);
    // The centre tick is added after the fill so that it stays visible on top; at mood 0 it is the
    // only mark on the track.
    AddRect(list, centre - 0.5f * b, barY - 2.0f * b, b, 7.0f * b, kOverlayCream);
}

void AddSubtitleBand(Layout& list, const std::string& speaker, const std::string& text, float w, float h, float b) {
    for (int i = 0; i < kBandStrips; ++i) {
        // The alpha rises by 11 per strip, from 18 at the top to 18 + 11 * 9 = 117 at the bottom,
        // which stays within a byte.
        AddRect(list, 0.0f, h - kBandTop * b + kBandStrip * b * static_cast<float>(i), w, kBandStrip * b,
                Rgba{5, 5, 4, static_cast<uint8_t>(18 + 11 * i)});
    }
    // As b is at most w / 1280, the scaled column takes at most about 77% of the width, so the
    // margin decides only on a very narrow screen.
    const float width = std::min(kColumnWidth * b, w - kColumnMargin);
    const float left = (w - width) / 2.0f;
    AddText(list, left, h - kSpeakerAbove * b, width, kSpeakerSize * b, speaker, kOverlayGold, ALIGN_CENTRE, true);
    // A line stays on the subtitle for seconds: it is wrapped once, not every frame.
    static std::string wrappedText;
    // The language belongs to the cache key because TextForKey can give other words for the same
    // text after a language change. The cache holds one subtitle and is shared by all calls of
    // this function.
    static int32_t wrappedLanguage = -1;
    static std::vector<std::string> lines;
    if (text != wrappedText || languageIndex != wrappedLanguage) {
        wrappedText = text;
        wrappedLanguage = languageIndex;
        lines = WrapTextLines(TextForKey(text), kSubtitleColumns);
    }
    // Lines past the second are dropped. The two that fit start 86 and 60 units above the bottom
    // edge, below the speaker at 112.
    for (size_t i = 0; i < lines.size() && i < kSubtitleLines; ++i) {
        AddText(list, left,
                h - kSpeakerAbove * b + (kSubtitleLinePitch + kSubtitleLinePitch * static_cast<float>(i)) * b, width,
                kSubtitleSize * b, lines[i], kOverlayCream, ALIGN_CENTRE, true);
    }
}

void AddBatteryHoldPanel(Layout& list, uint32_t holdMs, float w, float h, float b) {
    // The panel ends 388 - 58 = 330 units above the bottom edge, 20 units above the focus panel's
    // header, so both can be shown at once. On the right it leaves 398 - 370 = 28 units free.
    const float x0 = w - kHoldLeft * b;
    const float y0 = h - kHoldTop * b;
    AddRect(list, x0, y0, kHoldWidth * b, kHoldHeight * b, kOverlayDark);
    AddRect(list, x0, y0, kHoldWidth * b, b, WithAlpha(kOverlayCream, kHoldRuleAlpha));
    AddText(list, x0 + kHoldInset * b, y0 + kHoldTextTop * b, kHoldTextWidth * b, kLabelSize * b, kHoldText,
            kOverlayCream, ALIGN_LEFT, false);
    const float trackX = x0 + kHoldInset * b;
    const float trackY = y0 + kHoldTrackTop * b;
    AddRect(list, trackX, trackY, kHoldTextWidth * b, kHoldTrackHeight * b, WithAlpha(kOverlayCream, kHoldTrackAlpha));
    // Capping the time first keeps the bar inside its track when the key is held too long. The
    // division is done in floats, as whole numbers would give 0 until the hold is complete.
    const float done = static_cast<float>(std::min(holdMs, kBatteryHoldMs)) / static_cast<float>(kBatteryHoldMs);
    AddRect(list, trackX, trackY, kHoldTextWidth * b * done, kHoldTrackHeight * b, kOverlayRed);
}

// Takes the smaller of the two ratios so that nothing is stretched or pushed out: 1920 x 1080
// gives 1.5, and 2560 x 1080 also gives min(2, 1.5) = 1.5.
float ScreenUnit(float w, float h) { return std::min(w / kLayoutWidth, h / kLayoutHeight); }

// An empty result means no role: the header then falls back to the stranger texts and the status
// shows the relation alone.
const char* RoleLabel(int32_t pedType) {
    if (pedType == kPoliceType) return "Polis";
    // The upper bound is excluded because kLastGangType has its own label in the switch.
    if (pedType >= kFirstGangType && pedType < kLastGangType) return "Cete uyesi";
    switch (pedType) {
        case kLastGangType:
            return "Satici";  // the dealers
        case kMedicType:
            return "Saglik gorevlisi";
        case kFiremanType:
            return "Itfaiyeci";
        case kCriminalType:
            return "Suclu";
        case kHomelessType:
            return "Evsiz";
        case kStreetWorkerType:
            return "Sokak kadini";
        default:
            return "";
    }
}

StreetOverlayInputs GatherInputs(const host::HostPool& pool, const PersonRecord& person, host::HostAddress ped,
                                 uint32_t now) {
    StreetOverlayInputs in;
    const uint32_t id = person.id;
    // Looked up with find, so that drawing a person does not create an encounter for them.
    auto encounter = streetEncounters.find(id);
    in.robAllowed = IsStreetEligiblePed(ped) ? 1 : 0;
    in.robbed = person.robbed != 0 ? 1 : 0;
    // The task and gang checks read focusTarget instead of ped, so person and ped must belong to
    // the current focus.
    const bool tracked =
        HasLiveTrackedTask(pool, focusTarget.ped.poolIndex, focusTarget.ped.generation, focusTarget.ped.modelId);
    // Someone without an encounter is judged as if a fresh one had just begun.
    const StreetEncounter none{};
    in.defuseAllowed = NeedsDefuse(person, encounter != streetEncounters.end() ? encounter->second : none, tracked) ||
                               CanTalkDownGang(pool, focusTarget.ped)
                           ? 1
                           : 0;
    in.ready = StreetActionReady(now) ? 1 : 0;
    in.greetAllowed = person.blocked == 0 ? 1 : 0;
    if (encounter != streetEncounters.end()) in.greetAllowed = CanContinueTalk(encounter->second) && !person.blocked;
    in.greetLabel = HelpChoiceLabel(id);
    const float health = host::HostPedHealth(ped);
    // Aid is offered to a person hit by a vehicle whose health lies above the lower limit and up
    // to and including the upper one. Both rows then change meaning: Greet gives aid and Defuse
    // calls the ambulance.
    if (freeRoamSettings.communityLife && person.lastVehicleHit != 0 && health > kRescueMinHealth &&
        health <= kRescueMaxHealth && IsRescueAllowedToday(world, id)) {
        in.greetLabel = "RESCUE_AID_OR_DRIVE";
        in.defuseLabel = "RESCUE_CALL_AMBULANCE";
    }
    // The order of these assignments is the priority for the Greet label: activity partner over
    // rescue, rescue over help event. The rescue's Defuse label stays even when the activity
    // replaces its Greet label.
    if (ActivityPartnerIdentity() == id) in.greetLabel = "ACT_ASK";
    // Has to follow all label choices. It lets a special choice be taken even from a blocked
    // person or after the talk has closed, and keeps RowLabel from showing the refusal instead.
    if (!in.greetLabel.empty()) in.greetAllowed = 1;
    in.relationLabel = RelationshipStatusLabel(person);
    in.roleLabel = RoleLabel(host::HostPedType(ped));
    in.nightCall = IsActiveNightCall(id) ? 1 : 0;
    in.mood = person.affinity;
    return in;
}

bool NearBatteryEngine(host::HostAddress player) {
    if (!BatteryEventActive() || player == 0) return false;
    host::HostAddress car = VehicleRefAddress(host::HostVehiclePool(), batteryEvent.car);
    if (car == 0) return false;
    // The distance is measured to a point ahead of the car, not to its centre, so standing beside
    // the rear of the car need not count.
    return SquaredDistance(GetEntityPosition(player), EntityPointAhead(car)) < kEngineNearSq;
}

void DrawOverlayList(const DrawList& list) {
    // All rectangles are painted before any text, whatever order they were added in. Key symbols
    // therefore lie on top of their discs, but a rectangle in the list can never cover a text.
    for (const DrawRect& r : list.rects) DrawFilledRect(r.x, r.y, r.w, r.h, r.colour);
    for (const DrawText& t : list.texts) {
        DrawTextAt(t.x, t.y, t.wrapWidth, t.size, 1.0f, t.text, t.colour, t.align, t.shadow != 0);
    }
}

void DrawPointer(host::HostAddress ped, float b) {
    host::HostVec3 at = GetEntityPosition(ped);
    at.z += kPointerLift;
    float sx = 0.0f;
    float sy = 0.0f;
    if (!host::HostWorldToScreen(at, sx, sy)) return;
    const float barHeight = kPointerHeight * b / static_cast<float>(kPointerBars);
    // The bars narrow from a half width of 8 units at the top to 0.8 at the last, forming an arrow
    // that points down. It starts 18 units above the projected point and is 14.4 high, so it ends
    // 3.6 above it. On small screens each bar is still at least one pixel high.
    for (int i = 0; i < kPointerBars; ++i) {
        const float top = sy - kPointerAbove * b + barHeight * static_cast<float>(i);
        const float halfWidth = (1.0f - static_cast<float>(i) / kPointerBars) * kPointerHalfWidth * b;
        DrawFilledRect(sx - halfWidth, top, 2.0f * halfWidth, std::max(barHeight, 1.0f), kPointerColour);
    }
}
}  // namespace

void BuildFocusOverlayInto(DrawList& out, const PersonRecord* record, bool talkRunning, const std::string& speaker,
                           const std::string& subtitleText, bool subtitleActive, bool nearBatteryEngine,
                           uint32_t batteryHoldMs, int32_t width, int32_t height, const StreetOverlayInputs& inputs) {
    Layout list{out};
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float b = ScreenUnit(w, h);
    // Each part is laid out independently of the others; with a null record, inputs is not read at
    // all.
    if (record != nullptr) AddFocusPanel(list, *record, talkRunning, w, h, b, inputs);
    if (subtitleActive) AddSubtitleBand(list, speaker, subtitleText, w, h, b);
    if (nearBatteryEngine) AddBatteryHoldPanel(list, batteryHoldMs, w, h, b);
    // Also needed when no part was added: it then empties the list, so the last frame's panel
    // disappears.
    list.Finish();
}

DrawList BuildFocusOverlay(const PersonRecord* record, bool talkRunning, const std::string& speaker,
                           const std::string& subtitleText, bool subtitleActive, bool nearBatteryEngine,
                           uint32_t batteryHoldMs, int32_t width, int32_t height, const StreetOverlayInputs& inputs) {
    DrawList list;
    BuildFocusOverlayInto(list, record, talkRunning, speaker, subtitleText, subtitleActive, nearBatteryEngine,
                          batteryHoldMs, width, height, inputs);
    return list;
}

std::string HelpChoiceLabel(uint32_t identityId) {
    if (identityId == 0) return {};
    // The events are asked in a fixed order, battery event, side request, life offer, and the
    // first that involves this person decides. Offer kinds without a case give an empty label,
    // which leaves the normal Greet row in place.
    if (IsBatteryEventPerson(identityId)) return "AKUYA YARDIM ET";
    if (IsSideRequestAsker(identityId)) {
        if (SideRequestIsFare()) return "YOL PARASI VER ($20)";
        return SideRequestQuestionAsked() ? "YOL TARIF ET" : "NE OLDUGUNU SOR";
    }
    if (!IsLifeOfferPerson(identityId)) return {};
    switch (LifeOfferKind()) {
        case 3:
            return "LIFE_GIVE_BEGGAR";
        case 4:
            return "LIFE_GIVE_ADDICT";
        case 5:
            return "LIFE_ACCEPT_RIDE";
        case 6:
            // Kind 6 covers several visits: variant 1 is the night call, variant 2 the romance
            // visit, and any other value an ordinary visit.
            if (LifeOfferVisitVariant() == 1) return "NIGHT_ACCEPT";
            return LifeOfferVisitVariant() == 2 ? "ROMANCE_HOME_ACCEPT" : "LIFE_ACCEPT_VISIT";
        default:
            return {};
    }
}

void DrawHelpMarker(const host::HostPool& pedPool, int32_t width, int32_t height) {
    PedRef ref;
    // The calls stop at the first event that supplies a ped, so ref comes from that one. A ref
    // alone is not enough: the marker also needs one of the events on the next line to be active.
    bool named = BatteryEventPed(ref) || SideRequestAskerPed(ref) || LifeOfferPersonPed(ref);
    bool running = BatteryEventActive() || SideRequestActive() || LifeOfferActive() || AmbushActive();
    host::HostAddress ped = named && running ? PedRefAddress(pedPool, ref) : 0;
    if (ped == 0) return;
    host::HostVec3 at = GetEntityPosition(ped);
    at.z += kMarkerLift;
    float x = 0.0f;
    float y = 0.0f;
    if (!host::HostWorldToScreen(at, x, y)) return;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // This border is 20 raw pixels, whereas the text offset below scales the same constant by b.
    if (x < kMarkerEdge || y < kMarkerEdge || x > w - kMarkerEdge || y > h - kMarkerEdge) return;
    const float b = ScreenUnit(w, h);
    DrawTextAt(x - kMarkerWidth / 2.0f * b, y - kMarkerEdge * b, kMarkerWidth * b, kMarkerSize * b, 1.0f, "YARDIM",
               kHelpYellow, ALIGN_CENTRE, true);
    DrawFilledRect(x - kMarkerSquare / 2.0f * b, y + kMarkerSquare / 2.0f * b, kMarkerSquare * b, kMarkerSquare * b,
                   kHelpYellow);
}

void DrawStreetOverlay(int32_t width, int32_t height) {
    const host::HostPool pool = host::HostPedPool();
    const host::HostAddress player = host::HostGetPlayerPed();
    const uint32_t now = host::OsTickCount();
    const PersonRecord* record = nullptr;
    host::HostAddress focused = 0;
    // Identities start at 1 and 0 means nobody, so identity 1 is persons[0] and one equal to the
    // size is still valid. The ped reference is checked as well, because the pool slot may have
    // passed to another ped; if any test fails, the frame is drawn without a focus.
    if (focusActive && focusTarget.identity != 0 && focusTarget.identity <= world.persons.size() &&
        IsHostPoolUsable(pool) && IsPedRefValid(pool, focusTarget.ped)) {
        record = &world.persons[focusTarget.identity - 1];
        focused = PedRefAddress(pool, focusTarget.ped);
    }
    bool talkRunning = false;
    StreetOverlayInputs inputs;
    if (record != nullptr) {
        auto encounter = streetEncounters.find(record->id);
        // A talk counts as running once something has been said and it has not closed; this turns
        // the Greet label into its "continue" form.
        talkRunning = encounter != streetEncounters.end() && encounter->second.talkCount != 0 &&
                      encounter->second.talkClosed == 0;
        inputs = GatherInputs(pool, *record, focused, now);
    }
    // An end tick of 0 means that no subtitle is set, so it is tested before the time comparison.
    const bool subtitleActive = subtitle.endTick != 0 && !IsTickReached(now, subtitle.endTick);
    static DrawList list;  // kept between frames: rebuilt in place
    BuildFocusOverlayInto(list, record, talkRunning, subtitle.speaker, subtitle.text, subtitleActive,
                          NearBatteryEngine(player), batteryEvent.holdMs, width, height, inputs);
    DrawOverlayList(list);
    DrawHelpMarker(pool, width, height);
    if (focused != 0) DrawPointer(focused, ScreenUnit(static_cast<float>(width), static_cast<float>(height)));
}

// An active focus counts as a prompt too, even when none of the three events runs.
bool StreetPromptRunning() { return LifeOfferActive() || BatteryEventActive() || SideRequestActive() || focusActive; }

bool NightStayRunning() {
    return lifeOffer.identity != 0 && lifeOffer.night != 0 &&
           (lifeOffer.state == OFFER_NIGHT || lifeOffer.state == OFFER_MORNING);
}
