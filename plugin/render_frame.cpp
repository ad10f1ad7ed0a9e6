/*
 * Decides each frame which parts of the overlay are visible and paints them. RenderFrame leaves
 * early when nothing may or need be shown; otherwise it derives a layout from the screen size and
 * calls the draw helpers between saving and restoring the game's text state. The phone's display
 * list and the banner's wrapped lines are kept between frames and renewed only when due or when
 * their source changes. An open phone takes the place of the vitals panel and the street overlay,
 * while the banner can appear with either.
 */
#include "plugin/render_frame.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "runtime/controls.h"
#include "runtime/game_state.h"
#include "runtime/host/game.h"
#include "runtime/host/game_draw.h"
#include "runtime/host/os.h"
#include "runtime/keyboard_frame.h"
#include "runtime/language_catalog.h"
#include "runtime/overlay_images.h"
#include "runtime/overlay_text.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/voice_clips.h"
#include "world/world.h"
#include "phone/appointments.h"
#include "phone/phone_display.h"
#include "phone/phone_state.h"
#include "phone/vitals_panel.h"
#include "street/focus.h"
#include "street/street_overlay.h"
#include "plugin/startup.h"
#include "plugin/tick.h"

uint8_t vitalsAllowed = 0;
DrawList phoneDisplayList;
uint32_t nextPhoneRebuildTick = 0;

namespace {
// Banner layout in banner units (b): a box at the top left, at most 560 wide.
constexpr float kBannerMargin = 28.0f;
constexpr float kBannerTop = 26.0f;
constexpr float kBannerMaxWidth = 560.0f;
constexpr float kBannerLineHeight = 25.0f;
constexpr float kBannerPadding = 18.0f;  // added to the lines' height
constexpr float kBannerTextInset = 20.0f;
constexpr float kBannerTextRightInset = 34.0f;  // the text box is this much narrower than the banner
constexpr float kBannerTextTop = 10.0f;
constexpr float kBannerAccentWidth = 3.0f;
constexpr float kBannerTextSize = 18.0f;
// Wrapping counts columns, not pixels, so it does not depend on the screen size.
constexpr int32_t kBannerColumns = 56;
// Further lines are dropped without a mark.
constexpr size_t kBannerMaxLines = 3;
constexpr float kBannerFadeInMs = 160.0f;
constexpr float kBannerFadeOutMs = 380.0f;
constexpr Rgba kBannerBackground{8, 8, 7, 205};
// The alpha of 0 is never drawn: the top and bottom rules each put in their own.
constexpr Rgba kBannerRule{240, 233, 215, 0};
constexpr uint8_t kBannerTopRuleAlpha = 110;
constexpr uint8_t kBannerBottomRuleAlpha = 60;
constexpr Rgba kBannerAccent{196, 52, 42, 255};
constexpr Rgba kBannerText{240, 233, 215, 255};

// The game's text state wraps printed lines this far inside the right edge.
constexpr float kTextWrapInset = 8.0f;
// Where the meeting icon sits on the phone canvas, and its size.
constexpr float kMeetingIconX = 40.0f;
constexpr float kMeetingIconY = 151.0f;
constexpr float kMeetingIconSize = 28.0f;

constexpr float kMinUiScale = 0.75f;
constexpr float kMaxUiScale = 1.25f;

// An alpha from a faded value: clamped to 0..255, truncated.
uint8_t FadedAlpha(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)); }

Rgba WithAlpha(Rgba colour, float value) {
    colour.a = FadedAlpha(value);
    return colour;
}

// The game's text state is the overlay's while this lives: it is put back
// when drawing finishes and also when an exception leaves the frame.
class OverlayTextState {
public:
    // The member initialiser saves the game's state before the body changes it. On a screen 1280
    // wide the wrap edge becomes 1272.
    explicit OverlayTextState(int32_t screenWidth) : saved_(host::HostSaveTextState()) {
        host::HostPrepareOverlayText(static_cast<float>(screenWidth) - kTextWrapInset);
    }
    ~OverlayTextState() {
        if (!finished_) host::HostRestoreTextState(saved_);
    }
    OverlayTextState(const OverlayTextState&) = delete;
    OverlayTextState& operator=(const OverlayTextState&) = delete;
    // Text is flushed while the overlay's state is still set, and only then is the game's state
    // restored. The flag is set last, so if the flush throws, the destructor still restores.
    void Finish() {
        host::HostFlushText();
        host::HostRestoreTextState(saved_);
        finished_ = true;
    }

private:
    host::HostTextState saved_;
    bool finished_ = false;
};

// The panel is built from the real screen size, so its list is drawn at the origin with factor 1.
void DrawVitalsPanel(int32_t width, int32_t height) {
    std::array<float, 5> stats{};
    for (size_t i = 0; i < stats.size(); ++i) stats[i] = host::HostPlayerStat(kVitalsStatIds[i]);
    DrawListAt(BuildVitalsPanel(world.honor, stats, width, height), 0.0f, 0.0f, 1.0f, false);
}

void DrawPhone(uint32_t now, const OverlayLayout& layout) {
    // A rebuild at tick 1000 makes the next one due at 1250, which also refreshes the clock text.
    // The redraw request is cleared only after the rebuild, so it survives an exception there.
    if (phoneRedraw || IsTickReached(now, nextPhoneRebuildTick)) {
        uint8_t hour = 0;
        uint8_t minute = 0;
        host::HostClockHourMinute(hour, minute);
        // Large enough for any two uint8_t values: "255:255" and its terminator take exactly eight
        // bytes.
        char clock[8];
        std::snprintf(clock, sizeof(clock), "%02u:%02u", static_cast<unsigned>(hour), static_cast<unsigned>(minute));
        RebuildPhoneDisplayList(phoneDisplayList, world, phoneState, clock);
        phoneRedraw = 0;
        nextPhoneRebuildTick = now + kPhoneRebuildMs;
    }
    DrawListAt(phoneDisplayList, layout.phoneX, layout.phoneY, layout.k, true);
    // The icon is a texture and not part of the display list, so it is placed over the list in
    // each frame. At k = 2 it sits 80 right of and 302 below the phone's corner, 56 wide.
    if (PhonePageShowsMeetingIcon()) {
        float k = layout.k;
        DrawMeetingIcon(layout.phoneX + kMeetingIconX * k, layout.phoneY + kMeetingIconY * k, kMeetingIconSize * k,
                        kMeetingIconSize * k, 255);
    }
}

// The banner's text as wrapped lines, kept while the same banner shows in
// the same language: a banner stays for seconds, drawn every frame.
struct BannerLines {
    std::string message;
    int language = -1;
    uint32_t start = 0;
    std::vector<std::string> lines;
};
BannerLines bannerLines;

const std::vector<std::string>& CurrentBannerLines() {
    BannerLines& kept = bannerLines;
    // The start tick is compared as well as the text, so a repeated message with a new start is
    // wrapped again.
    if (kept.start != statusStart || kept.language != languageIndex || kept.message != statusMessage) {
        // The lines are replaced before the values they are checked against. If wrapping throws,
        // those values stay old and the next call tries again.
        kept.lines = WrapTextLines(TextForKeyInLanguage(statusMessage, languageIndex, 0), kBannerColumns);
        kept.message = statusMessage;
        kept.language = languageIndex;
        kept.start = statusStart;
    }
    return kept.lines;
}

// Call only while the banner is running: statusEnd - now is unsigned and would wrap to a huge
// value after the end.
void DrawBanner(uint32_t now, int32_t screenWidth, float b) {
    float margin = kBannerMargin * b;
    float top = kBannerTop * b;
    float width = std::min(static_cast<float>(screenWidth) - 2.0f * kBannerMargin * b, kBannerMaxWidth * b);
    const std::vector<std::string>& lines = CurrentBannerLines();
    size_t shown = std::min(lines.size(), kBannerMaxLines);
    // Two lines give 2 * 25 + 18 = 68 units, or 102 pixels at b = 1.5.
    float height = (kBannerLineHeight * static_cast<float>(shown) + kBannerPadding) * b;

    // A 160 ms fade-in and a 380 ms fade-out.
    float a = std::min({1.0f, static_cast<float>(now - statusStart) / kBannerFadeInMs,
                        static_cast<float>(statusEnd - now) / kBannerFadeOutMs});

    // The smaller of the two fades wins: 80 ms after the start a is 0.5, and the background alpha
    // 102.5 is cut to 102. A banner shorter than 160 + 380 = 540 ms never reaches full strength.
    DrawFilledRect(margin, top, width, height, WithAlpha(kBannerBackground, kBannerBackground.a * a));
    DrawFilledRect(margin, top, width, b, WithAlpha(kBannerRule, kBannerTopRuleAlpha * a));
    DrawFilledRect(margin, top + height - b, width, b, WithAlpha(kBannerRule, kBannerBottomRuleAlpha * a));
    DrawFilledRect(margin, top, kBannerAccentWidth * b, height, WithAlpha(kBannerAccent, kBannerAccent.a * a));
    // The second line (i = 1) starts 25 + 10 = 35 units below the banner's top.
    for (size_t i = 0; i < shown; ++i) {
        DrawTextAt(margin + kBannerTextInset * b,
                   top + (kBannerLineHeight * static_cast<float>(i) + kBannerTextTop) * b,
                   width - kBannerTextRightInset * b, kBannerTextSize, b, lines[i],
                   WithAlpha(kBannerText, kBannerText.a * a), ALIGN_LEFT, true);
    }
}

}  // namespace

// Rectangles are scaled here, but a text's size is passed on unscaled with k beside it. A shadow
// needs both the caller's consent and the text's own flag.
void DrawListAt(const DrawList& list, float x, float y, float k, bool shadows) {
    for (const DrawRect& r : list.rects) DrawFilledRect(x + k * r.x, y + k * r.y, k * r.w, k * r.h, r.colour);
    for (const DrawText& t : list.texts) {
        DrawTextAt(x + k * t.x, y + k * t.y, k * t.wrapWidth, t.size, k, t.text, t.colour, t.align,
                   shadows && t.shadow != 0);
    }
}

// At 1920x1080 and scale 1, b and k are 1.5, phoneX is 1920 - 547.5 = 1372.5 and phoneY is (1080 -
// 975) / 2 = 52.5. At scale 1.25, b * s would be 1.875, so the height limit 1080 / 680, about
// 1.59, applies instead.
OverlayLayout ComputeOverlayLayout(int32_t width, int32_t height, float scale) {
    float w = static_cast<float>(width);
    float h = static_cast<float>(height);
    OverlayLayout layout;
    layout.b = std::min(w / kDesignWidth, h / kDesignHeight);
    float s = std::clamp(scale, kMinUiScale, kMaxUiScale);
    layout.k = std::min(h / kPhoneFitHeight, layout.b * s);
    // The phone canvas is right-aligned and centred vertically.
    layout.phoneX = w - kPhoneWidth * layout.k;
    layout.phoneY = (h - kPhoneHeight * layout.k) / 2.0f;
    return layout;
}

void RenderFrame() {
    KeyboardFrame keyboard;
    if (host::HostPausedOrInMenu()) {
        ClosePhone();
        return;
    }
    // Unlike a pause, these cases skip drawing without closing the phone.
    if (pluginDisabled || IsStoryActive() || NightStayRunning() || host::HostGetPlayerPed() == 0) return;

    uint32_t now = host::OsTickCount();
    // A statusEnd of 0 means that no banner is set, so it is tested before the tick comparison.
    bool bannerShown = statusEnd != 0 && !IsTickReached(now, statusEnd);

    uint32_t autoCloseMs = startupSettings.autoCloseSeconds * 1000u;
    // A setting of 0 seconds turns automatic closing off. The unsigned difference stays right when
    // the tick count wraps, and phoneShown is read afterwards so that a close counts in this same
    // frame.
    if (phoneOpen && autoCloseMs != 0 && now - lastPhoneInputTick >= autoCloseMs) ClosePhone();
    bool phoneShown = phoneOpen != 0;

    bool vitalsShown = vitalsAllowed != 0 && IsControlHeld(CTRL_VITALS);
    bool meetingPending = AnyMeetingPending();
    // A pending meeting paints nothing here by itself; it keeps the frame going so that
    // DrawStreetOverlay runs.
    if (!vitalsShown && !meetingPending && !phoneShown &&
        !(bannerShown || StreetPromptRunning() || focusActive != 0 || SubtitleShowing(now))) {
        return;
    }

    int32_t width = host::HostScreenWidth();
    int32_t height = host::HostScreenHeight();
    // This also stops zero and negative sizes before a layout is computed from them.
    if (width < kMinScreenWidth || width > kMaxScreenSide || height < kMinScreenHeight || height > kMaxScreenSide) {
        return;
    }
    OverlayLayout layout = ComputeOverlayLayout(width, height, uiScale);

    // Created after the last early return, so the game's text state is touched only in frames that
    // draw. The banner comes last and lies over the other parts.
    OverlayTextState textState(width);
    if (vitalsShown && !phoneShown) DrawVitalsPanel(width, height);
    if (phoneShown) DrawPhone(now, layout);
    if (!phoneShown) DrawStreetOverlay(width, height);
    if (bannerShown) DrawBanner(now, width, layout.b);
    textState.Finish();
}

void ResetRenderFrameForNewProcess() {
    vitalsAllowed = 0;
    // Drops the wrapped lines together with the message, language and start tick they are checked
    // against.
    bannerLines = BannerLines{};
    phoneDisplayList = DrawList{};
    nextPhoneRebuildTick = 0;
}
