// Game menu integration: the optional radar, HUD and menu hooks, the themed
// menu's backdrop and texts, the language guard and the menu's language row.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/draw_list.h"
#include "runtime/host/game.h"

// Sites and targets of the game's menu code (1.0 US).
namespace menu_sites {
inline constexpr uint32_t kBackdropCall = 0x57B9BB;  // the menu backdrop's rectangle
inline constexpr uint32_t kSpriteCall = 0x57B9FD;    // a sprite over the backdrop
inline constexpr uint32_t kPageDrawCall = 0x57BA58;  // draws the current page
inline constexpr uint32_t kInputCallA = 0x57B66F;    // processes menu input
inline constexpr uint32_t kInputCallB = 0x57B702;
inline constexpr uint32_t kRectangleTarget = 0x727B60;
inline constexpr uint32_t kSpriteTarget = 0x728350;
inline constexpr uint32_t kPrintTarget = 0x71A700;
inline constexpr uint32_t kPageDrawTarget = 0x5794A0;
inline constexpr uint32_t kInputTarget = 0x576FE0;
// The menu texts' print calls.
inline constexpr uint32_t kTextCalls[25] = {0x574001, 0x574313, 0x574DC1, 0x574E4D, 0x5750BA, 0x57511B, 0x575F89,
                                            0x5764E7, 0x5791C4, 0x579311, 0x579698, 0x579878, 0x57A1FA, 0x57A405,
                                            0x57D9A1, 0x57DA52, 0x57DB00, 0x57EBAF, 0x57EC9A, 0x57ED53, 0x57F737,
                                            0x57F78C, 0x57F7CB, 0x57FAD1, 0x57FD5F};
// The menu table: page p at kTable + 226 p, row r at + 18 r; a row is an
// action byte and an 8-character text key.
inline constexpr uint32_t kTable = 0x8CE012;
inline constexpr uint32_t kPageStride = 226;
inline constexpr uint32_t kRowStride = 18;
inline constexpr uint32_t kRowKeyOffset = 1;
inline constexpr uint32_t kRowKeyLength = 8;
// The options row the language row replaces (page 33, row 3), and the action
// byte of the stock row after it.
inline constexpr uint8_t kLanguagePage = 33;
inline constexpr int32_t kLanguageRow = 3;
inline constexpr uint32_t kLanguageRowAddress = 0x8CFD6A;
inline constexpr uint32_t kNextRowActionAddress = 0x8CFD7C;
inline constexpr uint8_t kStockNextRowAction = 2;
inline constexpr uint8_t kLanguageRowAction = 0x42;
inline constexpr uint32_t kLanguageRowSize = 18;
}  // namespace menu_sites

// The menu's language row and the refused game language.
struct MenuLanguageState {
    uint8_t languageRowInstalled = 0;
    uint32_t languageRowAddress = 0;
    std::string missingLanguageFile;  // UTF-8 name of the last refused text file
    uint32_t languageNoticeEnd = 0;   // tick deadline of the refusal notice; 0 none
};
extern MenuLanguageState menuLanguage;

inline constexpr uint32_t kLanguageNoticeMs = 4500;

// Installs the optional interface hooks; true when the menu language row is in place.
bool InstallInterfaceHooks();
bool InstallModernMenuHooks();
// True when the selected row is a game language whose text file is missing.
bool GuardMenuLanguage(host::HostAddress manager);
// The themed menu's drawn backdrops, in screen pixels.
DrawList BuildPlainMenuBackdrop(float w, float h);
DrawList BuildImageMenuBackdrop(float w, float h);

// Back to load time (a fresh process image of the simulated game).
void ResetMenuHooksForNewProcess();
