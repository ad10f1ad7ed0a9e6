/*
 * Swaps the game's sprite for a heart or meeting icon on radar blips that belong to a meeting, and
 * answers the game's question whether to show the player's stats. MeetingBlipHook marks the blip
 * in two shared globals and then calls the game's own draw; MeetingSpriteHook, reached from inside
 * that draw, reads the marks and picks the image. The marks hold only for that one call. Where a
 * hook has nothing to add or fails, the game's own drawing or answer is used.
 */
#include "plugin/radar_hooks.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "runtime/controls.h"
#include "runtime/game_state.h"
#include "runtime/host/game_draw.h"
#include "runtime/host/interface_glue.h"
#include "runtime/overlay_images.h"
#include "runtime/paths.h"
#include "runtime/settings.h"
#include "world/world.h"
#include "phone/meetings.h"
#include "plugin/hooks.h"
#include "plugin/startup.h"

uint8_t drawingMeetingBlip = 0;
uint32_t meetingBlipStage = 0;

namespace {
// Romance levels from this one on show the full heart.
constexpr uint32_t kHeartRomanceLevel = 3;

// The two radar hearts, each loaded once and kept.
IconTexture questionHeartIcon;
IconTexture heartIcon;

bool PluginMayDrawOnHud() { return pluginDisabled == 0 && !IsStoryActive(); }
}  // namespace

// Each row gives a call site, its replacement and the target expected there. The sprite redirect
// changes nothing by itself, since only MeetingBlipHook sets the mark that it tests.
bool InstallMeetingSpriteHook() {
    using namespace radar_sites;
    const uint32_t blip = host::HostInterfaceEntry(host::InterfaceEntry::RadarBlip);
    const CallRedirect group[] = {
        {kBlipDrawCallA, blip, kBlipDrawTarget},
        {kBlipDrawCallB, blip, kBlipDrawTarget},
        {kBlipSpriteCall, host::HostInterfaceEntry(host::InterfaceEntry::BlipSprite), kSpriteTarget}};
    return InstallCallGroup(group, std::size(group));
}

bool InstallHudHonorStatsHook() {
    return RedirectCallIfTarget(radar_sites::kHudStatsCall, host::HostInterfaceEntry(host::InterfaceEntry::HudStats),
                                radar_sites::kHudStatsTarget);
}

void MeetingBlipHook(int32_t index, uint32_t argument) {
    // The caller's marks are put back at the end, so a nested draw cannot disturb an outer one.
    const uint8_t savedDrawing = drawingMeetingBlip;
    const uint32_t savedStage = meetingBlipStage;
    drawingMeetingBlip = 0;
    meetingBlipStage = 0;
    try {
        if (PluginMayDrawOnHud()) {
            for (const auto& [identityId, meeting] : meetingRuntimes) {
                // A blip of -1 means the meeting has none, and is skipped before its handle is
                // turned into an index.
                if (meeting.blip == -1 || host::HostBlipIndex(meeting.blip) != index) continue;
                // The loop goes on after a match, so the last matching meeting decides the stage.
                // Stage 0, also used for an identity outside the persons, makes the sprite hook
                // pass over the hearts.
                drawingMeetingBlip = 1;
                // Identities are 1-based: identity k is the record at k - 1.
                meetingBlipStage = identityId != 0 && identityId <= world.persons.size()
                                       ? world.persons[identityId - 1].romanceLevel
                                       : 0;
            }
        }
    } catch (...) {
        // The blip is drawn the game's way.
        drawingMeetingBlip = 0;
    }
    // Outside the try block, so the game draws the blip whether or not the lookup succeeded.
    host::HostDrawRadarBlip(index, argument);
    drawingMeetingBlip = savedDrawing;
    meetingBlipStage = savedStage;
}

void MeetingSpriteHook(host::HostAddress sprite, const float* rectangle, const uint8_t* colour) {
    try {
        if (drawingMeetingBlip != 0) {
            // The corners may come in either order: left 110 and right 100 give x 100 and w 10.
            // The heart then spans 98 to 112, and the meeting icon 97 to 113.
            const float left = rectangle[0], bottom = rectangle[1], right = rectangle[2], top = rectangle[3];
            const float x = std::min(left, right);
            const float y = std::min(top, bottom);
            const float w = std::fabs(right - left);
            const float h = std::fabs(bottom - top);
            const uint8_t alpha = colour[3];
            if (meetingBlipStage != 0) {
                // Stages 1 and 2 get the heart with the question mark, 3 and above the full one.
                // If the heart cannot be drawn, the meeting icon is tried next, then the game's
                // sprite.
                const bool full = meetingBlipStage >= kHeartRomanceLevel;
                const WidePath path =
                    PathJoin(PathJoin(resourcesDirectory, u"assets"), full ? u"heart.png" : u"heartandqmark.png");
                if (DrawIconTexture(full ? heartIcon : questionHeartIcon, host::HostDirect3DDevice(), path, x - 2,
                                    y - 2, w + 4, h + 4, alpha)) {
                    return;
                }
            }
            if (DrawMeetingIcon(x - 3, y - 3, w + 6, h + 6, alpha)) return;
        }
    } catch (...) {
        // The game draws its own sprite.
    }
    host::HostDrawSprite(sprite, rectangle, colour);
}

// Returns 1 or 0 to override the game's answer, and -1 to leave the decision to the game.
int32_t HudHonorStatsHook() {
    try {
        if (!PluginMayDrawOnHud()) return -1;
        const uint8_t held = IsControlHeld(CTRL_VITALS) ? 1 : 0;
        host::HostSetHudStatsAnswer(held);
        return held;
    } catch (...) {
        return -1;  // the game answers
    }
}

void ResetRadarHooksForNewProcess() {
    drawingMeetingBlip = 0;
    meetingBlipStage = 0;
    for (IconTexture* icon : {&questionHeartIcon, &heartIcon}) {
        // Released before the assignment below overwrites the only handle kept here.
        host::OsReleaseTexture(icon->texture);
        *icon = IconTexture{};
    }
}
