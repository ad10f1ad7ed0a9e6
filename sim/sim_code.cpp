// The simulated game's code image: the call sites the plug-in redirects, with
// their stock bytes, and the game's calls through them. A call through a site
// decodes the call instruction that is there now, so a redirected site really
// reaches the plug-in's entry and the entry really reaches the saved previous
// target.
#include <algorithm>
#include <array>
#include <chrono>

#include "plugin/hooks.h"
#include "sim/sim.h"
#include "sim/sim_draw.h"
#include "sim/sim_saves.h"

namespace sim {

void SetStockInterfaceCode();  // sim_menu.cpp

namespace {
Game& G() { return GameState(); }

// An E8 call holds its target relative to the next instruction, hence target - site - 5, low byte
// first. Unsigned wrap-around makes backward calls work: a call at 0x1000 to 0x0F00 stores
// 0xFFFFFEFB, and adding site + 5 again in CallThroughSite wraps back to 0x0F00.
void SetCall(uint32_t site, uint32_t target) {
    uint32_t displacement = target - site - 5;
    SetCode(site, {0xE8, static_cast<uint8_t>(displacement), static_cast<uint8_t>(displacement >> 8),
                   static_cast<uint8_t>(displacement >> 16), static_cast<uint8_t>(displacement >> 24)});
}

// Must give the same address as HostHookEntry, because CallAddress knows a redirected call by
// comparing its decoded target with this one.
uint32_t EntryAddress(host::HookSlot slot) { return kHookEntryBase + static_cast<uint32_t>(slot) * 0x10; }

uint32_t Previous(host::HookSlot slot) { return mirevaleHookPrevious[static_cast<int>(slot)]; }

// Calls the instruction at `site`: the target of the call it holds now.
uint8_t CallThroughSite(uint32_t site, uint32_t argument) {
    // Read byte by byte: the game loop calls its sites every frame, and the
    // frame benchmark counts allocations.
    std::array<uint8_t, 5> bytes{};
    for (uint32_t i = 0; i < bytes.size(); ++i) {
        auto it = G().code.find(site + i);
        if (it != G().code.end()) bytes[i] = it->second;
    }
    // Catches both a site that was never written, whose missing bytes read as 0, and one
    // overwritten with something other than a relative call. The call is counted and answers 0.
    if (bytes[0] != 0xE8) {
        ++G().brokenSiteCalls;
        return 0;
    }
    uint32_t displacement = static_cast<uint32_t>(bytes[1]) | (static_cast<uint32_t>(bytes[2]) << 8) |
                            (static_cast<uint32_t>(bytes[3]) << 16) | (static_cast<uint32_t>(bytes[4]) << 24);
    return CallAddress(site + 5 + displacement, argument);
}
}  // namespace

void SetCode(uint32_t address, std::initializer_list<uint8_t> bytes) {
    // Creates missing addresses and ignores writableRanges, so laying out the image does not raise
    // unprotectedCodeWrites.
    for (uint8_t b : bytes) G().code[address++] = b;
}

std::vector<uint8_t> CodeBytes(uint32_t address, size_t size) {
    // Addresses the image does not hold read as 0, so the result has exactly `size` bytes.
    std::vector<uint8_t> out(size, 0);
    for (size_t i = 0; i < size; ++i) {
        auto it = G().code.find(address + static_cast<uint32_t>(i));
        if (it != G().code.end()) out[i] = it->second;
    }
    return out;
}

void ResetGame() {
    Game& game = G();
    // Comes first because it empties the code map and the counters; stock bytes and player data
    // written before it would be lost.
    game = Game{};
    ResetSaves();
    using namespace hook_sites;
    SetCode(0x401000, {0x55, 0x8B, 0xEC, 0x53});
    SetCall(kSaveCall, kSaveTarget);
    SetCall(kLoadCall, kLoadTarget);
    SetCall(kFrameStepCall, kStockFrameStep);
    SetCall(kRenderCall, kStockRender);
    SetCall(kPadUpdateCall, kStockPadUpdate);
    SetCall(kRestartCall, kStockRestart);
    SetCode(kSolicitationEntry, {0x8B, 0x44, 0x24, 0x04});
    SetStockInterfaceCode();
    Ped& player = game.peds[0];
    player.used = true;
    player.generation = 1;
    player.model = 0;
    player.type = 0;
    player.health = 100.0f;
}

namespace {

// The simulated game's own frame step, render and pad update.
uint8_t CallStock(uint32_t target) {
    Game& game = G();
    if (target == kStockFrameStep) {
        ++game.frameSteps;
        // While paused or in a menu the clock, the ped tasks and the vehicles stand still, but the
        // step is still counted and the camera still follows. Ten running steps add 160 to gameMs.
        if (!game.paused && !game.menu) {
            game.gameMs += 16;
            if (game.tasksRun) RunPedTasks(16);
            MoveVehicles(16);
        }
        FollowPlayerWithCamera();
    } else if (target == kStockRender) {
        // Raised before NoteRenderedFrame, which looks the kept frame up by this count.
        ++game.renders;
        NoteRenderedFrame();
    } else {
        ++game.padUpdates;
        game.padWords = game.padHeld;
    }
    return 0;
}

// Adds the time of the simulated game's own code to `stockMicros`.
struct StockTimer {
    Game& game;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    // Runs after the stock call's result is computed, and also when that code throws, so the time
    // is added on every way out.
    ~StockTimer() {
        game.stockMicros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
};

}  // namespace

// Previous targets come back through this function, so an entry may lead to stock code or to a
// further entry. A saved target equal to its own entry would recurse without end.
uint8_t CallAddress(uint32_t target, uint32_t argument) {
    Game& game = G();
    using host::HookSlot;
    if (target == kStockFrameStep || target == kStockRender || target == kStockPadUpdate) {
        // The timer covers this branch alone, which keeps the time of the hooks out of
        // stockMicros.
        StockTimer timer{game};
        return CallStock(target);
    }
    if (target == kStockRestart) {
        ++game.restarts;
        game.gameMs = 0;
        return 0;
    }
    if (target == hook_sites::kSaveTarget) {
        ++game.saves;
        game.lastSaveArgument = argument;
        return GameSaveRoutine(argument);
    }
    if (target == hook_sites::kLoadTarget) {
        ++game.loads;
        return GameLoadRoutine(argument);
    }
    // The plug-in's entries behave as the real glue does.
    if (target == EntryAddress(HookSlot::FrameStep)) {
        // The stock step runs before the tick, so the hook sees the positions and gameMs of the
        // step just taken.
        CallAddress(Previous(HookSlot::FrameStep), 0);
        FrameTickHook();
        return 0;
    }
    if (target == EntryAddress(HookSlot::Render)) {
        // The stock render raises the render count first, so what RenderHook draws is stamped with
        // the new frame's number.
        CallAddress(Previous(HookSlot::Render), 0);
        RenderHook();
        return 0;
    }
    if (target == EntryAddress(HookSlot::PadUpdate)) {
        CallAddress(Previous(HookSlot::PadUpdate), argument);
        PadUpdateHook();
        return 0;
    }
    if (target == EntryAddress(HookSlot::Restart)) {
        // The reverse order of the entries above: the hook runs while gameMs still holds the old
        // time, before the stock restart sets it to 0.
        RestartHook();
        return CallAddress(Previous(HookSlot::Restart), argument);
    }
    // These two do not call the previous target themselves. That is left to the hook, whose answer
    // goes back to the call site.
    if (target == EntryAddress(HookSlot::Save)) return SaveGameHook(argument);
    if (target == EntryAddress(HookSlot::Load)) return LoadGameHook(argument);
    ++game.brokenSiteCalls;  // a call into nothing the simulated image knows
    return 0;
}

void RunGameFrameSites() {
    CallThroughSite(hook_sites::kPadUpdateCall, 0);
    CallThroughSite(hook_sites::kFrameStepCall, 0);
    // Runs after the frame step and its hook but before the render, so the render count is still
    // that of the frame before.
    if (G().afterFrameStep != nullptr) G().afterFrameStep();
    CallThroughSite(hook_sites::kRenderCall, 0);
}

uint8_t CallSaveSite(uint32_t argument) { return CallThroughSite(hook_sites::kSaveCall, argument); }

uint8_t CallLoadSite(uint32_t argument) { return CallThroughSite(hook_sites::kLoadCall, argument); }

void CallRestartSite() { CallThroughSite(hook_sites::kRestartCall, 0); }

// Ranges are half-open. Closing removes one range with the same start and end, so it must repeat
// the address and size of the opening; a range opened twice needs two closings, and an unmatched
// closing changes nothing.
void NoteWritable(uint32_t address, size_t size, bool writable) {
    auto& ranges = G().writableRanges;
    std::pair<uint32_t, uint32_t> range{address, address + static_cast<uint32_t>(size)};
    if (writable) {
        ranges.push_back(range);
    } else {
        auto it = std::find(ranges.begin(), ranges.end(), range);
        if (it != ranges.end()) ranges.erase(it);
    }
}

}  // namespace sim

namespace host {

void HostReadCode(uint32_t address, uint8_t* out, size_t size) {
    std::vector<uint8_t> bytes = sim::CodeBytes(address, size);
    std::copy(bytes.begin(), bytes.end(), out);
}

void HostWriteCode(uint32_t address, const uint8_t* data, size_t size) {
    sim::Game& game = sim::GameState();
    for (size_t i = 0; i < size; ++i) {
        uint32_t a = address + static_cast<uint32_t>(i);
        bool writable = std::any_of(game.writableRanges.begin(), game.writableRanges.end(),
                                    [a](const auto& r) { return a >= r.first && a < r.second; });
        // Counted per byte, and the byte is stored all the same: writing 5 bytes with no range
        // open adds 5.
        if (!writable) ++game.unprotectedCodeWrites;
        game.code[a] = data[i];
    }
}

uint32_t HostHookEntry(HookSlot slot) { return sim::kHookEntryBase + static_cast<uint32_t>(slot) * 0x10; }

// Calls the address itself and not the call site, so the stock save target reaches GameSaveRoutine
// even while kSaveCall leads to the plug-in.
uint8_t HostCallSaveLoadTarget(uint32_t target, uint32_t argument) { return sim::CallAddress(target, argument); }

}  // namespace host
