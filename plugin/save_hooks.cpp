// The bodies of the game's save and load hooks. Each calls the game's own
// routine with its argument and returns its result; nothing the plug-in does
// around it may throw into the game's code.
#include <exception>
#include <stdexcept>
#include <string>

#include "runtime/host/game.h"
#include "runtime/host/hook_glue.h"
#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "world/archive_files.h"
#include "world/held_checkpoints.h"
#include "world/pending_checkpoints.h"
#include "world/profiles.h"
#include "world/save_slots.h"
#include "world/world.h"
#include "plugin/hooks.h"
#include "plugin/render_frame.h"
#include "plugin/runtime_reset.h"

namespace {

// Runs a step of the plug-in's own work around the game's routine; an
// exception is logged with `prefix` and goes no further.
template <typename Step>
void Guarded(const char* prefix, Step step) {
    try {
        step();
    } catch (const std::exception& error) {
        ++hookGuardCatches;
        try {
            AppendLogLine(std::string(prefix) + error.what());
        } catch (...) {
            // Out of memory while logging: the game's own save or load goes on.
        }
    } catch (...) {
        // Not a standard exception: there is no text to log, and the game's
        // routine must still run and return.
        ++hookGuardCatches;
    }
}

uint32_t PreviousTarget(host::HookSlot slot) { return mirevaleHookPrevious[static_cast<int>(slot)]; }

// Before the game writes its save: the World being saved is written as the
// pending checkpoint (an empty one while no World is bound), so that a game
// that dies before its checkpoint lands still has it. False, with a log line,
// when it cannot be written: the checkpoint is then written from the World
// after the game's save.
bool WritePendingForSave() {
    try {
        if (worldActive) world.savedAt = ArchiveSaveTime();
        WritePendingCheckpoint(stateDirectory, worldActive ? &world : nullptr);
        return worldActive != 0;
    } catch (const std::exception& error) {
        AppendLogLine(std::string("PROFILE pending checkpoint failed: ") + error.what());
        return false;
    }
}

// The game wrote the slot: its World becomes that save's checkpoint and the
// bound profile moves to the save's key.
void WriteCheckpointForSave(const WidePath& base, bool pendingWritten) {
    if (!worldActive) throw std::runtime_error("No isolated world is active");
    const auto name = host::HostSaveFileName();
    const WidePath path = ResolveNativeSavePath(name.data(), name.size(), base);
    const SaveIdentity identity = ComputeSaveIdentity(path);
    bool landed = false;
    if (pendingWritten) {
        NoteCheckpointSave(stateDirectory, path, identity);
        try {
            LandPendingCheckpoint(stateDirectory, identity.key);
            landed = true;
        } catch (const std::exception& error) {
            // Written again from the World, which has not changed since.
            AppendLogLine(std::string("PROFILE pending checkpoint not moved: ") + error.what());
        }
    }
    if (!landed) SaveCheckpointForKey(stateDirectory, path, identity, world);
    activeProfileKey = identity.key;
    livePath = LiveSavePath(stateDirectory, identity.key);
    SaveArchive();
    AppendLogLine("PROFILE checkpoint saved key=" + identity.key);
    TidyStateFolder(stateDirectory);
}

}  // namespace

uint8_t SaveGameHook(uint32_t argument) {
    const uint32_t gameSave = PreviousTarget(host::HookSlot::Save);
    // A save hook left in place by a pair that could not be installed whole
    // (its rollback refused) only passes the game's save through.
    if (!SaveLoadHooksInstalled()) return host::HostCallSaveLoadTarget(gameSave, argument);

    WidePath base;
    try {
        base = CurrentFolder();
    } catch (...) {
        // Without it only an absolute save name resolves; the checkpoint step
        // reports whatever that leaves unresolved.
    }
    bool pendingWritten = false;
    Guarded("", [&] { pendingWritten = WritePendingForSave(); });
    const uint8_t result = host::HostCallSaveLoadTarget(gameSave, argument);
    if (result == 0) {
        // No save was made: nothing of it stays.
        DropPendingCheckpoint(stateDirectory);
        return result;
    }
    Guarded("", [&] {
        try {
            WriteCheckpointForSave(base, pendingWritten);
        } catch (const std::exception& error) {
            // The game's save stands; the bound profile stays as it was.
            AppendLogLine(std::string("PROFILE checkpoint failed: ") + error.what());
            ShowStatusMessage("PROFILE_WRITE_FAILED");
        }
    });
    return result;
}

uint8_t LoadGameHook(uint32_t argument) {
    WidePath path;
    Guarded("PROFILE before load: ", [&] {
        const auto name = host::HostLoadFileName();
        path = ResolveNativeSavePath(name.data(), name.size(), CurrentFolder());
    });
    Guarded("", [] {
        FinishAutosave();
        if (worldDirty) SaveArchive();
        ResetSessionState();
    });
    pendingSavePath.clear();
    worldActive = 0;
    pendingProfile = PENDING_NEW_GAME;

    const uint8_t result = host::HostCallSaveLoadTarget(PreviousTarget(host::HookSlot::Load), argument);
    if (result != 0) {
        // An empty path (the name could not be read) fails on the next frame
        // as an unreadable save, reported as a failed profile load.
        pendingProfile = PENDING_LOADED_SAVE;
        pendingSavePath = std::move(path);
    } else {
        pendingProfile = PENDING_NONE;
        Guarded("", [] {
            AppendLogLine("PROFILE native load failed; social gameplay paused until a successful load or new game.");
        });
    }
    return result;
}
