/*
 * Patches calls of the game's menu code and supplies the work behind them: a themed backdrop and
 * text printer, a guard that refuses a game language whose text file is missing, and an extra
 * language row in one options page. Input goes through HandleMenuLanguageInput, which asks the
 * guard first, then serves the extra row, and otherwise hands over to the game. Page drawing goes
 * through DrawMenuLanguageRow, which lets the game draw and then adds the row and the refusal
 * notice. Both sides share menuLanguage, which the installer and the guard fill. Exceptions from
 * the plug-in's own input and drawing steps are caught, so the menu goes on without them.
 */
#include "plugin/menu_hooks.h"

#include <algorithm>
#include <exception>

#include "runtime/game_state.h"
#include "runtime/host/game_draw.h"
#include "runtime/host/interface_glue.h"
#include "runtime/host/os.h"
#include "runtime/language_catalog.h"
#include "runtime/log.h"
#include "runtime/overlay_images.h"
#include "runtime/overlay_text.h"
#include "runtime/settings.h"
#include "plugin/hooks.h"
#include "plugin/radar_hooks.h"
#include "plugin/render_frame.h"

MenuLanguageState menuLanguage;

namespace {

using host::InterfaceEntry;

// CallRedirect takes plain 32-bit addresses, so each hook entry is looked up by its enumerator.
uint32_t Entry(InterfaceEntry entry) { return host::HostInterfaceEntry(entry); }

// The game's language rows and the text file each needs.
struct GameLanguage {
    const char* key;
    const char* file;
};
// The guard compares these keys with the text key in the menu table; a row with another key is
// left to the game.
constexpr GameLanguage kGameLanguages[] = {{"FEL_ENG", "american.gxt"},
                                           {"FEL_FRE", "french.gxt"},
                                           {"FEL_GER", "german.gxt"},
                                           {"FEL_ITA", "italian.gxt"},
                                           {"FEL_SPA", "spanish.gxt"}};

// Last page and row the guard accepts. A page of 226 bytes holds 12 whole rows of 18 bytes (216),
// so rows run from 0 to 11; a higher row would read into the next page.
constexpr uint8_t kMaxMenuPage = 44;
constexpr int32_t kMaxMenuRow = 11;

// Performs no range check, so the caller must bound page and row first. Page 33, row 3 gives
// 0x8CE012 + 7458 + 54 = 0x8CFD6A, the same address as kLanguageRowAddress.
uint32_t RowAddress(uint8_t page, int32_t row) {
    return menu_sites::kTable + menu_sites::kPageStride * page + menu_sites::kRowStride * static_cast<uint32_t>(row);
}

bool InstallLanguageGuard() {
    using namespace menu_sites;
    // The input handler is called from two places and both must lead to the same entry, or one
    // path would bypass the guard.
    const CallRedirect group[] = {{kPageDrawCall, Entry(InterfaceEntry::MenuPage), kPageDrawTarget},
                                  {kInputCallA, Entry(InterfaceEntry::MenuInput), kInputTarget},
                                  {kInputCallB, Entry(InterfaceEntry::MenuInput), kInputTarget}};
    // The group is installed whole or not at all, so input is not redirected without the page
    // drawing that shows the refusal notice.
    if (!InstallCallGroup(group, std::size(group))) {
        AppendLogLine("MENU hooks unavailable; language guard off.");
        return false;
    }
    AppendLogLine("MENU language guard installed.");
    return true;
}

bool InstallLanguageRow() {
    using namespace menu_sites;
    if (!ReadSettingSwitch(u"Interface", u"MenuLanguageRow", false)) return false;
    // The action byte of the row after the target serves as a check of the table: with another
    // value there the layout is not the expected one, and nothing is written.
    if (host::HostReadByte(kNextRowActionAddress) != kStockNextRowAction) return false;
    uint32_t oldProtect = 0;
    if (!host::OsMakeCodeWritable(kLanguageRowAddress, kLanguageRowSize, oldProtect)) return false;
    // The new action byte marks the row as the plug-in's; LanguageRowShown looks for it before
    // anything is drawn. Byte 10 lies beyond the action byte and the 8-character key.
    host::HostWriteByte(kLanguageRowAddress, kLanguageRowAction);
    host::HostWriteByte(kLanguageRowAddress + 10, 0);
    // The row stays writable: every draw of its page blanks the row's label
    // byte and puts it back (DrawMenuLanguageRow).
    menuLanguage.languageRowAddress = kLanguageRowAddress;
    // Set last, after both writes, because input and drawing take this flag as proof that the row
    // and its address are usable.
    menuLanguage.languageRowInstalled = 1;
    return true;
}

// Reads the action byte again at each draw, so a row that no longer holds the plug-in's action is
// neither blanked nor drawn over.
bool LanguageRowShown(host::HostAddress manager) {
    return menuLanguage.languageRowInstalled != 0 && host::HostMenuPage(manager) == menu_sites::kLanguagePage &&
           host::HostReadByte(menuLanguage.languageRowAddress) == menu_sites::kLanguageRowAction;
}

// Text drawn through the overlay's renderer, else with the DrawTextAt
// fallback (scale 1, with shadow).
void DrawMenuLine(float x, float y, float width, float size, const std::string& text, Rgba colour) {
    if (DrawCachedText(host::HostDirect3DDevice(), x, y, width, size, text, colour, ALIGN_CENTRE, false, true)) return;
    DrawTextAt(x, y, width, size, 1.0f, text, colour, ALIGN_CENTRE, true);
}

// Runs after the game has drawn its page. The notice does not depend on the page, while the row
// appears only where the caller found it shown.
void DrawLanguageRowAndNotice(host::HostAddress manager, bool rowShown) {
    const uint32_t now = host::OsTickCount();
    // A deadline of 0 means no notice, so it is tested before the tick comparison. A refusal at
    // tick 10000 shows its notice until tick 14500.
    const bool noticeShown = menuLanguage.languageNoticeEnd != 0 && !IsTickReached(now, menuLanguage.languageNoticeEnd);
    if (!rowShown && !noticeShown) return;
    host::HostFlushText();
    const float w = static_cast<float>(host::HostScreenWidth());
    const float h = static_cast<float>(host::HostScreenHeight());
    // Screens below 320 by 200 get neither line.
    if (w < 320.0f || h <= 199.0f) return;
    // Positions are laid out on a 640 by 448 grid and scaled per axis. At 1280 by 896 both factors
    // are 2, so the notice starts at x 48, y 744, with width 1184 and size 30.
    const float sx = w / 640.0f;
    const float sy = h / 448.0f;
    if (noticeShown) {
        DrawMenuLine(24.0f * sx, 372.0f * sy, w - 48.0f * sx, 15.0f * sy,
                     TextWithArgument("MENU_LANG_MISSING", menuLanguage.missingLanguageFile), Rgba{235, 120, 105, 255});
    }
    if (rowShown) {
        const std::string label = TextForKeyInLanguage("MOD_LANGUAGE", languageIndex, 0) + "  \u2039 " +
                                  LanguageDisplayName(languageIndex) + " \u203A";
        // Selection only changes the colour: light when the cursor is on the row, muted otherwise.
        const bool selected = host::HostMenuSelectedRow(manager) == menu_sites::kLanguageRow;
        const Rgba colour = selected ? Rgba{245, 238, 220, 255} : Rgba{158, 151, 135, 255};
        DrawMenuLine(std::max(35.0f * sx, 8.0f), 242.0f * sy, std::min(w - 16.0f, 350.0f * sx), 24.0f * sy, label,
                     colour);
    }
}

}  // namespace

bool InstallModernMenuHooks() {
    using namespace menu_sites;
    if (!ReadSettingSwitch(u"Interface", u"ModernMenu", false)) return false;
    // Two fixed sites come first and the 25 text calls follow from index 2, 27 in all. They are
    // redirected together, so the theme's text does not appear over the stock backdrop or the
    // reverse.
    CallRedirect group[2 + std::size(kTextCalls)];
    group[0] = {kBackdropCall, Entry(InterfaceEntry::MenuBackdrop), kRectangleTarget};
    group[1] = {kSpriteCall, Entry(InterfaceEntry::SkipSprite), kSpriteTarget};
    for (size_t i = 0; i < std::size(kTextCalls); ++i) {
        group[2 + i] = {kTextCalls[i], Entry(InterfaceEntry::MenuText), kPrintTarget};
    }
    return InstallCallGroup(group, std::size(group));
}

// Each optional hook fails on its own and is only logged. The language row is the exception: it
// needs the redirected page and input calls, so it is not tried when the guard could not be
// installed. The result speaks for the row alone.
bool InstallInterfaceHooks() {
    AppendLogLine(InstallMeetingSpriteHook() ? "HUD meeting sprite installed." : "HUD meeting sprite unavailable.");
    vitalsAllowed = InstallHudHonorStatsHook() ? 1 : 0;
    AppendLogLine(vitalsAllowed ? "HUD honor stats installed." : "HUD honor stats unavailable.");
    AppendLogLine(InstallModernMenuHooks() ? "MENU modern theme installed."
                                           : "MENU modern theme unavailable or disabled.");
    if (!InstallLanguageGuard()) return false;
    return InstallLanguageRow();
}

// Besides answering, a refusal records the file name and starts the notice, so this is to be
// called for an actual accept and not as a mere query.
bool GuardMenuLanguage(host::HostAddress manager) {
    const uint8_t page = host::HostMenuPage(manager);
    const int32_t row = host::HostMenuSelectedRow(manager);
    if (page > kMaxMenuPage || row < 0 || row > kMaxMenuRow) return false;
    // One byte longer than the key field and zeroed, so a key that fills all 8 characters still
    // ends in a terminator.
    char key[menu_sites::kRowKeyLength + 1] = {};
    const uint32_t keyAddress = RowAddress(page, row) + menu_sites::kRowKeyOffset;
    for (uint32_t i = 0; i < menu_sites::kRowKeyLength; ++i) {
        key[i] = static_cast<char>(host::HostReadByte(keyAddress + i));
        if (key[i] == '\0') break;
    }
    const GameLanguage* language = nullptr;
    for (const GameLanguage& candidate : kGameLanguages) {
        if (std::string_view(key) == candidate.key) language = &candidate;
    }
    if (language == nullptr) return false;
    // The text files are looked for in a "text" folder beside the state directory, not inside it.
    const WidePath file =
        PathJoin(PathJoin(PathParent(stateDirectory), u"text"),
                 std::u16string(language->file, language->file + std::char_traits<char>::length(language->file)));
    if (host::OsIsRegularFile(file)) return false;
    menuLanguage.missingLanguageFile = language->file;
    // A repeated refusal moves the deadline forward, so the notice stays for the full time after
    // the last attempt.
    menuLanguage.languageNoticeEnd = host::OsTickCount() + kLanguageNoticeMs;
    AppendLogLine(std::string("MENU blocked language without text\\") + language->file);
    return true;
}

void HandleMenuLanguageInput(host::HostAddress manager, int8_t direction, uint8_t* result, uint8_t accept) {
    try {
        // The guard runs only on accept, so moving over a language row triggers no file check and
        // no notice.
        if (accept != 0 && GuardMenuLanguage(manager)) {
            if (result != nullptr) *result = 0;
            return;
        }
        if (menuLanguage.languageRowInstalled != 0 && host::HostMenuPage(manager) == menu_sites::kLanguagePage &&
            host::HostMenuSelectedRow(manager) == menu_sites::kLanguageRow) {
            if (direction != 0 || accept != 0) {
                // Accept without a direction steps forward like a right press; a negative
                // direction steps back even when accept is set too.
                CycleLanguage(direction < 0 ? -1 : 1);
                if (result != nullptr) *result = 0;
            }
            // Idle input on this row ends here as well, since the game is not to act on the
            // plug-in's action byte.
            return;
        }
    } catch (...) {
        // The menu goes on with the game's own handling of this input.
    }
    host::HostProcessMenuInput(manager, direction, result, accept);
}

// Blanks the first character of the row's key for the length of the game's draw, then restores it
// and draws the plug-in's label on top.
void DrawMenuLanguageRow(host::HostAddress manager, uint32_t argument) {
    bool rowShown = false;
    uint8_t firstKeyChar = 0;
    const uint32_t keyAddress = menuLanguage.languageRowAddress + menu_sites::kRowKeyOffset;
    try {
        rowShown = LanguageRowShown(manager);
        if (rowShown) {
            // The game draws the row without a label; the plug-in draws its own.
            firstKeyChar = host::HostReadByte(keyAddress);
            // A zero first byte makes the key an empty string; the other characters stay, so one
            // saved byte is enough to restore it.
            host::HostWriteByte(keyAddress, 0);
        }
    } catch (...) {
        rowShown = false;  // the game draws its page untouched
    }
    // Stands outside the try blocks so that the page is drawn whether or not the row could be
    // prepared.
    host::HostDrawMenuPage(manager, argument);
    // Without this the next frame would save the zero as the original character and the key would
    // be lost.
    if (rowShown) host::HostWriteByte(keyAddress, firstKeyChar);
    try {
        DrawLanguageRowAndNotice(manager, rowShown);
    } catch (...) {
        // Nothing drawn this frame; the menu itself is complete.
    }
}

DrawList BuildPlainMenuBackdrop(float w, float h) {
    const float sx = w / 640.0f;
    const float sy = h / 448.0f;
    DrawList list;
    auto rect = [&](float x, float y, float rw, float rh, Rgba colour) {
        list.rects.push_back(DrawRect{x * sx, y * sy, rw * sx, rh * sy, colour});
    };
    rect(0, 0, 640, 448, {12, 18, 22, 255});
    rect(16, 16, 608, 414, {21, 29, 34, 255});
    rect(16, 16, 3, 414, {113, 190, 149, 255});
    rect(32, 78, 576, 1, {48, 64, 68, 255});
    rect(32, 403, 576, 1, {48, 64, 68, 255});
    // Draws 18 bars with varied but repeatable heights from 12 to 58 units: i = 0 gives 12, i = 1
    // gives 49, i = 2 gives 39. Each ends at y 400, just above the rule at 403, and the last one
    // ends at x 597, inside the panel.
    for (int i = 0; i < 18; ++i) {
        const float t = static_cast<float>((37 * i) % 47 + 12);
        rect(350.0f + 14.0f * static_cast<float>(i), 400.0f - t, 9, t, {28, 40, 43, 255});
    }
    return list;
}

// Adds only thin rules and a caption, with no filled panel, so the image beneath stays visible.
DrawList BuildImageMenuBackdrop(float w, float h) {
    const float sx = w / 640.0f;
    const float sy = h / 448.0f;
    DrawList list;
    list.rects.push_back(DrawRect{32 * sx, 78 * sy, 576 * sx, 1 * sy, {235, 226, 205, 70}});
    list.rects.push_back(DrawRect{32 * sx, 403 * sy, 576 * sx, 1 * sy, {235, 226, 205, 70}});
    // Shares its top left corner with the first rule and comes after it in the list, as a short
    // accent over its start.
    list.rects.push_back(DrawRect{32 * sx, 78 * sy, 44 * sx, 2 * sy, {196, 52, 42, 230}});
    DrawText text;
    text.x = 34 * sx;
    text.y = 413 * sy;
    text.wrapWidth = 400 * sx;
    text.size = 10 * sy;
    text.text = "SAN ANDREAS  /  MIREVALE";
    text.colour = {200, 192, 172, 190};
    text.align = ALIGN_LEFT;
    list.texts.push_back(text);
    return list;
}

void DrawModernMenuBackdrop() {
    try {
        const int32_t w = host::HostScreenWidth();
        const int32_t h = host::HostScreenHeight();
        if (w < 320 || h < 200) return;
        const float fw = static_cast<float>(w);
        const float fh = static_cast<float>(h);
        // An opaque fill comes first, so a missing image does not leave the previous picture
        // showing through.
        DrawFilledRect(0, 0, fw, fh, Rgba{6, 6, 5, 255});
        const bool image = DrawBackdropImage(host::HostDirect3DDevice(), w, h);
        // The builders already return screen pixels, hence the offset of 0 and the scale of 1.
        DrawListAt(image ? BuildImageMenuBackdrop(fw, fh) : BuildPlainMenuBackdrop(fw, fh), 0, 0, 1, false);
    } catch (...) {
        // The menu draws over whatever part of the backdrop was drawn.
    }
}

// Tries the overlay's renderer for plain text and falls back to the game's printer for formatted
// text, a failed draw or an exception. The fallback prints the original string at the original
// position.
void DrawModernMenuText(float x, float y, const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    const std::string_view view(text);
    // Only bytes from 0x20 to 0x7E other than the tilde count as plain; one byte outside that set
    // sends the whole text to the game.
    const bool gameFormatting = std::any_of(view.begin(), view.end(), [](char c) {
        const auto byte = static_cast<uint8_t>(c);
        return byte < 0x20 || byte >= 0x7F || c == '~';
    });
    try {
        if (!gameFormatting) {
            const host::HostMenuTextState state = host::HostReadMenuTextState();
            const float screenW = static_cast<float>(host::HostScreenWidth());
            const float screenH = static_cast<float>(host::HostScreenHeight());
            // The box is at least 1 pixel wide and leaves 16 pixels of the screen free: on a 640
            // pixel screen a text measuring 700 gets 624.
            const float width = std::min(screenW - 16.0f, std::max(host::HostTextWidth(std::string(view)), 1.0f));
            int32_t align = ALIGN_LEFT;
            float left = x;
            if (state.centre) {
                align = ALIGN_CENTRE;
                // The game gives the anchor point, the renderer wants the left edge: x 320 with
                // width 100 becomes 270 when centred, and x 600 becomes 500 when right aligned.
                left = x - width / 2.0f;
            } else if (state.rightAlign) {
                align = ALIGN_RIGHT;
                left = x - width;
            }
            const uint8_t brightest = std::max({state.r, state.g, state.b});
            // The game's colour is reduced to two shades by its strongest channel, so (200, 10,
            // 10) counts as bright. Alpha is kept, so fades still work.
            const Rgba colour = brightest >= 200 ? Rgba{245, 238, 220, state.a} : Rgba{158, 151, 135, state.a};
            // The limits grow with the screen height. At 448 lines a scale of 1 gives 20, and 0.3
            // gives 6, which is raised to 9.
            const float size = std::clamp(state.scale * 20.0f, 9.0f * screenH / 448.0f, 36.0f * screenH / 448.0f);
            std::string shown(view);
            // Large text is shown in capitals. The threshold is in pixels after clamping, and the
            // text is known to be plain ASCII here, so subtracting 32 is enough.
            if (size >= 28.0f) {
                for (char& c : shown) {
                    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                }
            }
            host::HostFlushText();
            if (DrawCachedText(host::HostDirect3DDevice(), left, y, width, size, shown, colour, align, false, true)) {
                return;
            }
        }
    } catch (const std::exception&) {
        // The game's printer below shows the text instead.
    } catch (...) {
        // Likewise: the text still shows, printed by the game.
    }
    try {
        host::HostPrintText(x, y, std::string(view));
    } catch (...) {
        // Nothing more can be shown of this text.
    }
}

void ResetMenuHooksForNewProcess() { menuLanguage = MenuLanguageState{}; }
