// The simulated game's pause menu, radar blips and HUD stats query: the call
// sites the optional interface hooks redirect, with their stock targets, and
// the game's calls through them.
#include <algorithm>
#include <cstring>

#include "runtime/host/game_draw.h"
#include "runtime/host/interface_glue.h"
#include "plugin/menu_hooks.h"
#include "plugin/radar_hooks.h"
#include "sim/sim.h"

namespace sim {

namespace {
Game& G() { return GameState(); }

// Gives each hook entry a made-up address, 0x10 apart, which is only compared with call targets
// and never jumped to. The entry with value 2 sits at kInterfaceEntryBase + 0x20.
uint32_t Entry(host::InterfaceEntry entry) { return kInterfaceEntryBase + static_cast<uint32_t>(entry) * 0x10; }

// The target of the call at `site` now; 0 when it holds no call.
uint32_t TargetAt(uint32_t site) {
    std::vector<uint8_t> b = CodeBytes(site, 5);
    if (b[0] != 0xE8) return 0;
    uint32_t displacement = static_cast<uint32_t>(b[1]) | (static_cast<uint32_t>(b[2]) << 8) |
                            (static_cast<uint32_t>(b[3]) << 16) | (static_cast<uint32_t>(b[4]) << 24);
    // The displacement counts from the end of the five-byte call. Unsigned wrap-around covers
    // backward calls: at site 0x1000 a displacement of 0xFFFFFEFB leads to 0x0F00.
    return site + 5 + displacement;
}

// The inverse of TargetAt: writes an E8 call whose displacement is stored low byte first.
void SetCall(uint32_t site, uint32_t target) {
    uint32_t d = target - site - 5;
    SetCode(site, {0xE8, static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8), static_cast<uint8_t>(d >> 16),
                   static_cast<uint8_t>(d >> 24)});
}

void StockSprite() { ++G().gameSprites; }

// Acts on the target the site's bytes hold at this moment, so a hook put in or taken out counts
// from the next call. Any other target, or no call at all, is recorded as a broken site instead of
// being followed.
void CallSprite(uint32_t site, uint32_t sprite, const float* rect, const uint8_t* colour) {
    const uint32_t target = TargetAt(site);
    if (target == menu_sites::kSpriteTarget) {
        StockSprite();
    } else if (target == Entry(host::InterfaceEntry::BlipSprite)) {
        MeetingSpriteHook(sprite, rect, colour);
    } else if (target == Entry(host::InterfaceEntry::SkipSprite)) {
        // The plug-in's entry pops the two arguments and draws nothing.
    } else {
        ++G().brokenSiteCalls;
    }
}
}  // namespace

// A row starts with its action byte, followed by the key in a field of kRowKeyLength bytes.
// Shorter keys are padded with zeros, which also wipes what an earlier key left; a key that fills
// the field has no terminator.
void SetMenuRow(uint8_t page, int32_t row, uint8_t action, const std::string& key) {
    uint32_t address = menu_sites::kTable + menu_sites::kPageStride * page + menu_sites::kRowStride * row;
    G().code[address] = action;
    for (uint32_t i = 0; i < menu_sites::kRowKeyLength; ++i) {
        G().code[address + 1 + i] = i < key.size() ? static_cast<uint8_t>(key[i]) : 0;
    }
}

// The stock menu and radar code, called by ResetGame.
void SetStockInterfaceCode() {
    using namespace menu_sites;
    SetCall(kBackdropCall, kRectangleTarget);
    SetCall(kSpriteCall, kSpriteTarget);
    for (uint32_t site : kTextCalls) SetCall(site, kPrintTarget);
    SetCall(kPageDrawCall, kPageDrawTarget);
    SetCall(kInputCallA, kInputTarget);
    SetCall(kInputCallB, kInputTarget);
    SetCall(radar_sites::kBlipDrawCallA, radar_sites::kBlipDrawTarget);
    SetCall(radar_sites::kBlipDrawCallB, radar_sites::kBlipDrawTarget);
    SetCall(radar_sites::kBlipSpriteCall, radar_sites::kSpriteTarget);
    SetCall(radar_sites::kHudStatsCall, radar_sites::kHudStatsTarget);
    // The options page's row the language row replaces, and the stock row
    // after it; the game's language rows on the language page.
    SetMenuRow(kLanguagePage, kLanguageRow, 0x1F, "FEA_MP3");
    SetMenuRow(kLanguagePage, kLanguageRow + 1, kStockNextRowAction, "FEA_RSS");
    const char* languages[] = {"FEL_ENG", "FEL_FRE", "FEL_GER", "FEL_ITA", "FEL_SPA"};
    for (int32_t row = 0; row < 5; ++row) SetMenuRow(35, row, 0x0A, languages[row]);
}

void GameDrawMenuFrame() {
    using namespace menu_sites;
    // Each of the three sites is looked up just before its own step, so one broken site is counted
    // without stopping the rest of the frame.
    const uint32_t backdrop = TargetAt(kBackdropCall);
    if (backdrop == kRectangleTarget) {
        host::HostDrawRectangle(0, 448, 640, 0, 0, 0, 0, 255);
    } else if (backdrop == Entry(host::InterfaceEntry::MenuBackdrop)) {
        DrawModernMenuBackdrop();
    } else {
        ++G().brokenSiteCalls;
    }
    static const float kRect[4] = {0, 448, 640, 0};
    static const uint8_t kColour[4] = {255, 255, 255, 255};
    CallSprite(kSpriteCall, 0x0BAB0000, kRect, kColour);
    const uint32_t page = TargetAt(kPageDrawCall);
    if (page == kPageDrawTarget) {
        host::HostDrawMenuPage(kMenuManagerAddress, 0);
    } else if (page == Entry(host::InterfaceEntry::MenuPage)) {
        DrawMenuLanguageRow(kMenuManagerAddress, 0);
    } else {
        ++G().brokenSiteCalls;
    }
}

uint8_t GameMenuInput(uint32_t site, int8_t direction, uint8_t accept) {
    // Comes back unchanged when the site is broken or the handler leaves it alone; the stock
    // handler writes 1, so the two cases can be told apart.
    uint8_t result = 7;  // what the caller's byte held before
    const uint32_t target = TargetAt(site);
    if (target == menu_sites::kInputTarget) {
        host::HostProcessMenuInput(kMenuManagerAddress, direction, &result, accept);
    } else if (target == Entry(host::InterfaceEntry::MenuInput)) {
        HandleMenuLanguageInput(kMenuManagerAddress, direction, &result, accept);
    } else {
        ++G().brokenSiteCalls;
    }
    return result;
}

void GamePrintMenuText(uint32_t site, float x, float y, const std::string& text) {
    const uint32_t target = TargetAt(site);
    if (target == menu_sites::kPrintTarget) {
        host::HostPrintText(x, y, text);
    } else if (target == Entry(host::InterfaceEntry::MenuText)) {
        DrawModernMenuText(x, y, text.c_str());
    } else {
        ++G().brokenSiteCalls;
    }
}

void GameDrawRadarBlip(uint32_t site, int32_t index) {
    const uint32_t target = TargetAt(site);
    if (target == radar_sites::kBlipDrawTarget) {
        // The stock routine goes on through the blip sprite's call site, so a hook on that site
        // takes effect even when this one is stock.
        host::HostDrawRadarBlip(index, 0);
    } else if (target == Entry(host::InterfaceEntry::RadarBlip)) {
        MeetingBlipHook(index, 0);
    } else {
        ++G().brokenSiteCalls;
    }
}

uint8_t GameQueryHudStats() {
    const uint32_t target = TargetAt(radar_sites::kHudStatsCall);
    if (target == Entry(host::InterfaceEntry::HudStats)) {
        const int32_t answer = HudHonorStatsHook();
        // A negative answer means the hook leaves the question to the game, and control falls
        // through to the own routine below.
        if (answer >= 0) return static_cast<uint8_t>(answer);
    } else if (target != radar_sites::kHudStatsTarget) {
        ++G().brokenSiteCalls;
        // A broken site returns before the own routine, so hudStatsOwnCalls and hudStatsByte keep
        // their values.
        return 0;
    }
    // The game's own routine.
    ++G().hudStatsOwnCalls;
    G().hudStatsByte = G().hudStatsOwnAnswer;
    return G().hudStatsOwnAnswer;
}

}  // namespace sim

namespace host {

uint32_t HostInterfaceEntry(InterfaceEntry entry) { return sim::Entry(entry); }

// Knows a single menu manager; any other address reads as page 0.
uint8_t HostMenuPage(HostAddress manager) { return manager == sim::kMenuManagerAddress ? sim::G().menuPage : 0; }

int32_t HostMenuSelectedRow(HostAddress manager) { return manager == sim::kMenuManagerAddress ? sim::G().menuRow : 0; }

void HostDrawMenuPage(HostAddress, uint32_t) {
    ++sim::G().menuPagesDrawn;
    // Records the first key byte of the language row as it stands during the draw, so a change
    // made only around this call can still be seen afterwards.
    sim::G().languageKeyByteAtPageDraw = HostReadByte(menu_sites::kLanguageRowAddress + menu_sites::kRowKeyOffset);
}

void HostProcessMenuInput(HostAddress, int8_t, uint8_t* result, uint8_t) {
    ++sim::G().menuInputs;
    if (result != nullptr) *result = 1;
}

uint8_t HostReadByte(HostAddress address) { return sim::CodeBytes(address, 1)[0]; }

// The executable's pages are read-only unless the plug-in made them writable:
// the real game faults on such a write; here it is counted and the byte stays.
void HostWriteByte(HostAddress address, uint8_t value) {
    sim::Game& game = sim::G();
    // Each range is half open: first is writable, second is one past the end. Only the single byte
    // at `address` is checked.
    const bool writable = std::any_of(game.writableRanges.begin(), game.writableRanges.end(),
                                      [address](const auto& r) { return address >= r.first && address < r.second; });
    if (!writable) {
        ++game.unprotectedCodeWrites;
        return;
    }
    game.code[address] = value;
}

HostMenuTextState HostReadMenuTextState() {
    const sim::MenuTextState& t = sim::G().menuText;
    return HostMenuTextState{t.r, t.g, t.b, t.a, t.scale, t.centre, t.rightAlign};
}

// Notes the blip before drawing it, then goes through CallSprite rather than StockSprite, so a
// redirected sprite site is honoured for blips drawn from here.
void HostDrawRadarBlip(int32_t index, uint32_t) {
    sim::G().gameBlipsDrawn.push_back(index);
    sim::CallSprite(radar_sites::kBlipSpriteCall, sim::kRadarSpriteAddress, sim::G().blipRect, sim::G().blipColour);
}

// A known handle serves as its own index; an unknown one gives -1.
int32_t HostBlipIndex(int32_t handle) { return sim::G().blips.count(handle) != 0 ? handle : -1; }

// Goes straight to the stock sprite and not through the call site: with the site redirected, a
// hook calling this would otherwise be led back into itself.
void HostDrawSprite(HostAddress, const float*, const uint8_t*) { sim::StockSprite(); }

// Sets only the stored byte; hudStatsOwnAnswer stays, and the game's own routine copies it over
// this value when it next runs.
void HostSetHudStatsAnswer(uint8_t value) { sim::G().hudStatsByte = value; }

}  // namespace host
