#include "plugin/hooks.h"

#include <cstring>
#include <exception>

#include "runtime/controls.h"
#include "runtime/game_state.h"
#include "runtime/host/game.h"
#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/pad_input.h"
#include "runtime/status_banner.h"
#include "runtime/voice_player.h"
#include "world/ped_holds.h"
#include "world/profiles.h"
#include "phone/activities.h"
#include "phone/held_ped_tasks.h"
#include "phone/phone_state.h"
#include "street/ambient_lines.h"
#include "street/gang_attacks.h"
#include "street/side_events.h"
#include "plugin/menu_hooks.h"
#include "plugin/profile_switch.h"
#include "plugin/render_frame.h"
#include "plugin/startup.h"
#include "plugin/tick.h"

extern "C" {
uint32_t mirevaleHookPrevious[host::kHookSlotCount] = {};
}

uint32_t hookGuardCatches = 0;

namespace {
constexpr uint8_t kCallOpcode = 0xE8;
constexpr uint32_t kCallLength = 5;
// Stock displacements of the save and load calls (targets 0x5D13E0, 0x5D17B0).
constexpr uint32_t kSaveCallDisplacement = 0xFFFB835Au;
constexpr uint32_t kLoadCallDisplacement = 0x000950A0u;

constexpr uint8_t kSolicitationStock[3] = {0x8B, 0x44, 0x24};  // mov eax, [esp+...]
constexpr uint8_t kSolicitationPatch[3] = {0x31, 0xC0, 0xC3};  // xor eax, eax; ret

uint8_t saveLoadHooksInstalled = 0;
uint8_t padHookInstalled = 0;

struct SolicitationGuard {
    uint8_t stockSaved = 0;
    uint8_t stock[3] = {};
    uint8_t on = 0;
    uint8_t failed = 0;
};
SolicitationGuard solicitationGuard;

uint32_t& PreviousTarget(host::HookSlot slot) { return mirevaleHookPrevious[static_cast<int>(slot)]; }

uint32_t ReadU32(uint32_t address) {
    uint8_t b[4];
    host::HostReadCode(address, b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

uint8_t ReadU8(uint32_t address) {
    uint8_t b = 0;
    host::HostReadCode(address, &b, 1);
    return b;
}

// Current target of the call at `site`, 0 when the site holds no call.
uint32_t CallTarget(uint32_t site) {
    if (ReadU8(site) != kCallOpcode) return 0;
    return site + kCallLength + ReadU32(site + 1);
}

bool WriteCallDisplacement(uint32_t site, uint32_t target) {
    uint32_t oldProtect = 0;
    if (!host::OsMakeCodeWritable(site + 1, 4, oldProtect)) return false;
    uint32_t displacement = target - site - kCallLength;
    uint8_t bytes[4] = {static_cast<uint8_t>(displacement), static_cast<uint8_t>(displacement >> 8),
                        static_cast<uint8_t>(displacement >> 16), static_cast<uint8_t>(displacement >> 24)};
    host::HostWriteCode(site + 1, bytes, sizeof(bytes));
    host::OsRestoreProtection(site + 1, 4, oldProtect);
    host::OsFlushInstructionCache(site, kCallLength);
    return true;
}

// True when the displacement bytes of both sites can be made writable; the
// protection is put back at once. Lets the save and load pair be checked whole
// before a byte of it is written.
bool CanPatchBoth(uint32_t siteA, uint32_t siteB) {
    uint32_t oldA = 0;
    if (!host::OsMakeCodeWritable(siteA + 1, 4, oldA)) return false;
    host::OsRestoreProtection(siteA + 1, 4, oldA);
    uint32_t oldB = 0;
    if (!host::OsMakeCodeWritable(siteB + 1, 4, oldB)) return false;
    host::OsRestoreProtection(siteB + 1, 4, oldB);
    return true;
}

bool InstallSaveLoadPair() {
    using namespace hook_sites;
    if (CallTarget(kSaveCall) != kSaveCall + kCallLength + kSaveCallDisplacement ||
        CallTarget(kLoadCall) != kLoadCall + kCallLength + kLoadCallDisplacement ||
        !CanPatchBoth(kSaveCall, kLoadCall)) {
        return false;
    }
    if (!InstallCallHook(kSaveCall, host::HostHookEntry(host::HookSlot::Save), PreviousTarget(host::HookSlot::Save))) {
        return false;
    }
    if (!InstallCallHook(kLoadCall, host::HostHookEntry(host::HookSlot::Load), PreviousTarget(host::HookSlot::Load))) {
        uint32_t replaced = 0;
        // Should the save site refuse to go back, its hook stays inert: the save
        // body passes straight through while the pair flag is clear.
        InstallCallHook(kSaveCall, PreviousTarget(host::HookSlot::Save), replaced);
        return false;
    }
    return true;
}

// The hooks' common installation; `withFrameStep` is false for the CLEO build,
// whose tick comes from CLEO.
bool InstallHookSet(bool withFrameStep) {
    using namespace hook_sites;
    if (!IsSupportedSinglePlayerHost()) return false;

    if (!saveLoadHooksInstalled) {
        if (!InstallSaveLoadPair()) {
            AppendLogLine("SAVE isolation hooks unavailable; social gameplay refused.");
            return false;
        }
        saveLoadHooksInstalled = 1;
        AppendLogLine("PROFILE isolated save/load hooks installed.");
    }

    if (withFrameStep && !InstallCallHook(kFrameStepCall, host::HostHookEntry(host::HookSlot::FrameStep),
                                          PreviousTarget(host::HookSlot::FrameStep))) {
        return false;
    }

    if (!InstallCallHook(kRenderCall, host::HostHookEntry(host::HookSlot::Render),
                         PreviousTarget(host::HookSlot::Render))) {
        pluginDisabled = 1;
        AppendLogLine("UI hook unavailable; interface disabled.");
        return false;
    }

    if (!padHookInstalled) {
        if (controllerSettings.enabled) {
            padHookInstalled = InstallCallHook(kPadUpdateCall, host::HostHookEntry(host::HookSlot::PadUpdate),
                                               PreviousTarget(host::HookSlot::PadUpdate));
            AppendLogLine(padHookInstalled ? "INPUT pad-update hook installed; GInput detection is deferred."
                                           : "INPUT pad-update hook unavailable; keyboard controls remain active.");
        } else {
            AppendLogLine("INPUT gamepad support disabled in settings.");
        }
    }

    AppendLogLine("UI HOOK OK: phone and street renderer installed.");

    AppendLogLine(InstallInterfaceHooks() ? "MENU language row installed."
                                          : "MENU native language row kept; mod language is in phone settings.");

    if (!InstallCallHook(kRestartCall, host::HostHookEntry(host::HookSlot::Restart),
                         PreviousTarget(host::HookSlot::Restart))) {
        worldActive = 0;
        pluginDisabled = 1;
        AppendLogLine("SAVE isolation requires the restart hook; social gameplay refused.");
        return false;
    }
    return true;
}

// Runs one release step of a crash guard; a step that fails in turn must not
// keep the later steps from running nor reach the game's code.
template <typename Step>
void RunReleaseStep(Step step) {
    try {
        step();
    } catch (...) {
        // Nothing more can be released for this step; the plug-in is being
        // disabled anyway and the game must keep running.
    }
}

// What the tick's crash guard gives back to the game before disabling the
// plug-in.
void ReleaseAfterTickFailure() {
    RunReleaseStep([] { RestoreAllPedBehaviourFlags(host::HostPedPool()); });
    RunReleaseStep([] { ClosePhone(); });
    RunReleaseStep([] { ResetVoicePlayer(); });
    RunReleaseStep([] { ResetAllEvents(); });
    RunReleaseStep([] { ReleaseMeetingPeds(); });
    RunReleaseStep([] { SetNativeSolicitationGuard(false); });
    RunReleaseStep([] { SuppressNativeDealerPrompt(host::HostPedPool(), 0, false); });
    RunReleaseStep([] { ReleaseActivity(false); });
    RunReleaseStep([] { ReleaseDropOffPeds(); });
    RunReleaseStep([] { ReleaseAllPedHolds(); });
    pluginDisabled = 1;
}

// A failed overlay frame closes what it was showing; the next frame draws again.
void CloseOverlayAfterRenderFailure() {
    RunReleaseStep([] { RestoreAllPedBehaviourFlags(host::HostPedPool()); });
    RunReleaseStep([] { ClosePhone(); });
    statusEnd = 0;
}
}  // namespace

bool InstallCallHook(uint32_t site, uint32_t replacement, uint32_t& savedTarget) {
    if (ReadU8(site) != kCallOpcode) return false;
    savedTarget = CallTarget(site);
    return WriteCallDisplacement(site, replacement);
}

bool RedirectCallIfTarget(uint32_t site, uint32_t newTarget, uint32_t expectedCurrentTarget) {
    if (CallTarget(site) != expectedCurrentTarget) return false;
    return WriteCallDisplacement(site, newTarget);
}

bool VerifyCallGroup(const CallRedirect* sites, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (CallTarget(sites[i].site) != sites[i].expected) return false;
    }
    return true;
}

bool InstallCallGroup(const CallRedirect* sites, size_t count) {
    if (!VerifyCallGroup(sites, count)) return false;
    for (size_t i = 0; i < count; ++i) {
        if (RedirectCallIfTarget(sites[i].site, sites[i].replacement, sites[i].expected)) continue;
        while (i-- > 0) RedirectCallIfTarget(sites[i].site, sites[i].expected, sites[i].replacement);
        return false;
    }
    return true;
}

bool InstallHooks() { return InstallHookSet(true); }

bool InstallCleoHooks() { return InstallHookSet(false); }

void SetNativeSolicitationGuard(bool on) {
    using hook_sites::kSolicitationEntry;
    SolicitationGuard& guard = solicitationGuard;
    if (guard.failed) return;
    // Called every frame: the code is read only when it is first checked or
    // about to change.
    if (guard.stockSaved && static_cast<uint8_t>(on) == guard.on) return;
    uint8_t current[3] = {};
    host::HostReadCode(kSolicitationEntry, current, sizeof(current));
    if (!guard.stockSaved) {
        if (std::memcmp(current, kSolicitationStock, sizeof(current)) != 0) {
            guard.failed = 1;
            AppendLogLine("NATIVE solicitation guard skipped: entry differs from stock 1.0 US.");
            return;
        }
        std::memcpy(guard.stock, current, sizeof(current));
        guard.stockSaved = 1;
    }
    if (static_cast<uint8_t>(on) == guard.on) return;
    const uint8_t* expected = guard.on ? kSolicitationPatch : guard.stock;
    if (std::memcmp(current, expected, sizeof(current)) != 0) {
        guard.failed = 1;  // another program changed the entry since: leave it alone
        return;
    }
    uint32_t oldProtect = 0;
    if (!host::OsMakeCodeWritable(kSolicitationEntry, sizeof(current), oldProtect)) return;
    host::HostWriteCode(kSolicitationEntry, on ? kSolicitationPatch : guard.stock, sizeof(current));
    host::OsFlushInstructionCache(kSolicitationEntry, sizeof(current));
    host::OsRestoreProtection(kSolicitationEntry, sizeof(current), oldProtect);
    guard.on = on ? 1 : 0;
    solicitationGuardOn = on;
    if (on) ++solicitationGuardTurnsOn;
}

void RunGuardedFrameTick() {
    try {
        UpdateFrame();
    } catch (const std::exception& error) {
        ++hookGuardCatches;
        ReleaseAfterTickFailure();
        try {
            AppendLogLine(error.what());
        } catch (...) {
            // Out of memory while logging: the plug-in is disabled already.
        }
    } catch (...) {
        ++hookGuardCatches;
        ReleaseAfterTickFailure();
    }
}

void FrameTickHook() { RunGuardedFrameTick(); }

void RenderHook() {
    try {
        RenderFrame();
    } catch (const std::exception& error) {
        ++hookGuardCatches;
        CloseOverlayAfterRenderFailure();
        RunReleaseStep([&error] { AppendLogLine(std::string("UI: ") + error.what()); });
    } catch (...) {
        // No message to log; the overlay still closes and draws again next frame.
        ++hookGuardCatches;
        CloseOverlayAfterRenderFailure();
    }
}

void PadUpdateHook() {
    try {
        const bool active = host::OsForegroundWindowProcessId() == host::OsCurrentProcessId() && worldActive != 0 &&
                            pluginDisabled == 0 && !host::HostPausedOrInMenu() && !IsStoryActive();
        UpdateGamepad(active, phoneOpen != 0);
    } catch (...) {
        // Whatever failed, the game reads its pad as its own update left it;
        // the controls fall back to the keyboard for this frame.
        ++hookGuardCatches;
        RunReleaseStep([] { ClearControlStates(); });
    }
}

void RestartHook() {
    try {
        RunRestartSteps();
    } catch (...) {
        // The restart steps log their own failures; the game's restart must run.
        ++hookGuardCatches;
    }
}

void ResetHookStateForNewProcess() {
    hookGuardCatches = 0;
    std::memset(mirevaleHookPrevious, 0, sizeof(mirevaleHookPrevious));
    saveLoadHooksInstalled = 0;
    padHookInstalled = 0;
    ResetPadInputForNewProcess();
    solicitationGuard = SolicitationGuard{};
    solicitationGuardOn = false;
    solicitationGuardTurnsOn = 0;
}

bool SaveLoadHooksInstalled() { return saveLoadHooksInstalled != 0; }
