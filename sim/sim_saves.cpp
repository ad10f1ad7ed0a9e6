// The simulated game's save slots. The game's own files go through the same
// platform as the plug-in's (OsWriteNewFile, OsReadWholeFile), whose steps are
// not among the plug-in's counted file steps.
#include "sim/sim_saves.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <sstream>
#include <utility>

#include "runtime/host/os.h"
#include "runtime/paths.h"
#include "runtime/text_encoding.h"
#include "sim/sim.h"

namespace sim {

namespace {
Saves saves;

constexpr const char* kSaveMagic = "GTASA-SIM-SAVE";
// Real slot files are about 200 KB; what matters here is that they are
// larger than the fingerprint's 16-byte floor and differ between saves.
constexpr size_t kSaveFileBytes = 4096;

// The name as the game keeps it: ANSI bytes with a terminator. The simulated
// folders are plain ASCII.
template <size_t Size>
void SetName(std::array<char, Size>& buffer, const std::u16string& path) {
    buffer.fill('\0');
    std::string narrow = WideToUtf8(path);
    std::copy_n(narrow.begin(), std::min(narrow.size(), Size - 1), buffer.begin());
}

}  // namespace

Saves& SavesState() { return saves; }

void ResetSaves() { saves = Saves{}; }

std::u16string SaveSlotPath(int slot) {
    return PathJoin(saves.userFilesFolder, u"GTASAsf" + Utf8ToWide(std::to_string(slot)) + u".b");
}

uint8_t GameSaveRoutine(uint32_t slot) {
    Game& game = GameState();
    if (game.saveResult == 0 || slot >= kSaveSlotCount) return 0;
    std::u16string path = SaveSlotPath(static_cast<int>(slot) + 1);
    SetName(saves.saveFileName, path);
    std::ostringstream text;
    text << kSaveMagic << " slot=" << slot + 1 << " ms=" << game.gameMs << " save=" << ++saves.savesWritten << "\n";
    std::string bytes = text.str();
    bytes.resize(kSaveFileBytes, '.');
    std::string error;
    if (!host::OsCreateDirectories(saves.userFilesFolder, error)) return 0;
    if (!host::OsWriteNewFile(path, bytes.data(), bytes.size())) return 0;
    if (saves.afterSaveWritten) {
        const std::function<void()> after = std::move(saves.afterSaveWritten);
        saves.afterSaveWritten = nullptr;
        after();
    }
    return 1;
}

uint8_t GameLoadRoutine(uint32_t slot) {
    Game& game = GameState();
    if (game.loadResult == 0 || slot >= kSaveSlotCount) return 0;
    std::string bytes;
    if (!host::OsReadWholeFile(SaveSlotPath(static_cast<int>(slot) + 1), bytes)) return 0;
    std::istringstream in(bytes);
    std::string magic;
    std::string slotWord;
    std::string ms;
    if (!(in >> magic >> slotWord >> ms) || magic != kSaveMagic || ms.rfind("ms=", 0) != 0) return 0;
    uint32_t clock = 0;
    auto [end, ec] = std::from_chars(ms.data() + 3, ms.data() + ms.size(), clock);
    if (ec != std::errc() || end != ms.data() + ms.size()) return 0;
    game.gameMs = clock;
    // Loading rebuilds the world: the peds of the street before the load are
    // gone (their slots freed, so a reference to one no longer holds), and
    // the game's population fills the street again with new peds. Only the
    // player stays.
    for (size_t slot = 0; slot < game.peds.size(); ++slot) {
        if (game.peds[slot].used && static_cast<int32_t>(slot) != game.playerIndex) {
            RemovePed(static_cast<int32_t>(slot));
        }
    }
    return 1;
}

uint8_t SaveToSlot(int slot) { return CallSaveSite(static_cast<uint32_t>(slot - 1)); }

uint8_t LoadFromSlot(int slot) {
    SetName(saves.loadFileName, SaveSlotPath(slot));
    return CallLoadSite(static_cast<uint32_t>(slot - 1));
}

}  // namespace sim

namespace host {

std::array<char, kLoadFileNameSize> HostLoadFileName() { return sim::SavesState().loadFileName; }

std::array<char, kSaveFileNameSize> HostSaveFileName() { return sim::SavesState().saveFileName; }

}  // namespace host
