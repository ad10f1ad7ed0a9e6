/*
 * Replaces the World that the plug-in plays with, after a load, a restart or an import of the
 * legacy file. The restart hook only saves the old World and leaves a request; ApplyPendingProfile
 * later consumes that request, reads or constructs the new World and binds it. The import works at
 * once on the active profile. The switches share worldActive, activeProfileKey and livePath, and
 * worldActive is raised only after the runtime has been reset for the new World.
 */
#include "plugin/profile_switch.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/status_banner.h"
#include "runtime/text_encoding.h"
#include "world/held_checkpoints.h"
#include "world/legacy_import.h"
#include "world/pending_checkpoints.h"
#include "world/profiles.h"
#include "world/registry.h"
#include "world/world.h"
#include "phone/phone_state.h"
#include "plugin/runtime_reset.h"

namespace {
// Recovery from any substitute file gets one common notice. The default covers a save without a
// usable checkpoint; CHECKPOINT_UNREADABLE does not arrive here, because the caller throws on it
// first.
const char* NoticeFor(CheckpointStatus status) {
    switch (status) {
        case CHECKPOINT_LOADED:
        case CHECKPOINT_OF_COPY:
            return "PROFILE_LOADED";
        case CHECKPOINT_FROM_BACKUP:
        case CHECKPOINT_FROM_TEMPORARY:
        case CHECKPOINT_FROM_PENDING:
            return "SAVE_RECOVERED";
        default:
            return "PROFILE_FRESH";
    }
}

// The World of an interrupted save, read from its pending file, becomes the
// checkpoint of the save's key, as the save would have left it.
void AdoptPendingWorld(const WidePath& savePath, const CheckpointLoadResult& result) {
    try {
        // The save's key and content are noted before the file is adopted, so a failure of the
        // second step leaves the note in place.
        NoteCheckpointSave(stateDirectory, savePath, SaveIdentity{result.key, result.content});
        AdoptPendingCheckpoint(stateDirectory, result.pendingFile, result.key);
    } catch (const std::exception& error) {
        // Bound all the same; the pending file stays for the next load.
        AppendLogLine(std::string("PROFILE pending checkpoint not moved: ") + error.what());
    }
}
}  // namespace

void ApplyPendingProfile() {
    // Path and request are taken and cleared before any work, so a failing load is not tried again
    // on the next tick. The explicit clear is needed because a moved-from string has no guaranteed
    // content.
    WidePath savePath = std::move(pendingSavePath);
    pendingSavePath.clear();
    PendingProfile request = pendingProfile;
    pendingProfile = PENDING_NONE;
    if (request == PENDING_NONE) return;

    DropAutosaveCopy();
    // Lowered before the session and World are torn down; an exception later on leaves it at 0.
    worldActive = 0;
    ResetSessionState();
    // The World is replaced whatever happens below: its memory goes before the
    // next one is read, so a load never holds two Worlds.
    {
        // The inner block ends the life of this temporary before the load starts, so whatever the
        // move leaves in it is released too.
        World previous = ConstructWorld();
        MoveAssignWorld(world, previous);
    }
    try {
        const char* notice = "PROFILE_NEW_GAME";
        if (request == PENDING_LOADED_SAVE) {
            CheckpointLoadResult result = LoadCheckpointForSave(stateDirectory, savePath);
            // Treated as a failure instead of falling through to a fresh World, so that an empty
            // World is not bound to a save whose checkpoint exists but cannot be read.
            if (result.status == CHECKPOINT_UNREADABLE)
                throw std::runtime_error("Matched checkpoint and backup are unreadable");
            activeProfileKey = result.key;
            MoveAssignWorld(world, result.world);
            notice = NoticeFor(result.status);
            if (result.status == CHECKPOINT_FROM_TEMPORARY) {
                AppendLogLine("PROFILE SAVE_RECOVERED key=" + result.key + " from=checkpoint.dat.tmp");
            }
            if (result.status == CHECKPOINT_FROM_PENDING) {
                AppendLogLine("PROFILE SAVE_RECOVERED key=" + result.key + " from=" +
                              WideToUtf8(PathFileName(result.pendingFile)) + ": this save has no checkpoint (" +
                              result.why + "), so the World written as it began is loaded");
                // Runs after the World has been moved into place and handles its own standard
                // exceptions, so a file that cannot be moved does not undo the recovery.
                AdoptPendingWorld(savePath, result);
            }
            if (result.status == CHECKPOINT_OF_COPY) {
                AppendLogLine("PROFILE copy key=" + result.key + " from=" + result.copyKey +
                              ": the same save under another name");
            }
        } else {
            // A new game has no save yet, so its key is empty; the log line below shows
            // kNewGameKeyName for it.
            activeProfileKey.clear();
            World fresh = ConstructWorld();
            MoveAssignWorld(world, fresh);
        }
        // Depends on the key set in either branch above, so it must come after both.
        livePath = LiveSavePath(stateDirectory, activeProfileKey);
        ResetRuntimeAfterLoad();
        PrepareAutosaveCopy();
        // Raised only once the reset and the autosave copy have succeeded; if either throws, the
        // handler below discards the World just bound.
        worldActive = 1;
        ShowStatusMessage(notice);
        const std::string shownKey = activeProfileKey.empty() ? std::string(kNewGameKeyName) : activeProfileKey;
        AppendLogLine("PROFILE active key=" + shownKey + " records=" + std::to_string(world.persons.size()));
    } catch (const std::exception& error) {
        // Play goes on without social features until the next load or new game.
        worldActive = 0;
        // The failure may have come after a partial switch, so World, spatial index, live path and
        // key are all cleared together, leaving no key paired with another profile's data.
        World fresh = ConstructWorld();
        MoveAssignWorld(world, fresh);
        ResetSpatialIndex();
        livePath.clear();
        activeProfileKey.clear();
        ShowStatusMessage("PROFILE_READ_FAILED");
        AppendLogLine(std::string("PROFILE load refused: ") + error.what());
    }
}

// Saves the World being left while its key and path are still bound, then requests a new game for
// the tick to bind.
void RunRestartSteps() {
    try {
        // A running autosave is completed before the dirty World is saved. If it throws, the save
        // and the session reset are skipped and only the request below is made.
        FinishAutosave();
        if (worldDirty) SaveArchive();
        ResetSessionState();
    } catch (const std::exception& error) {
        AppendLogLine(error.what());
    }
    // Whatever failed above, the next tick binds the new-game world.
    pendingSavePath.clear();
    worldActive = 0;
    // Overrides a load still waiting to be bound, whose path was cleared above.
    pendingProfile = PENDING_NEW_GAME;
}

void ImportLegacyWorld() {
    if (!worldActive) {
        phoneState.notice = "PROFILE_IMPORT_UNAVAILABLE";
        return;
    }
    try {
        // Asked here rather than through IsLegacyImportAvailable, so that a
        // file system error is reported as the failure it is.
        if (!LegacyFileAvailable(stateDirectory, activeProfileKey)) {
            phoneState.notice = "PROFILE_IMPORT_UNAVAILABLE";
            return;
        }
        // The legacy file is read into a separate World, so a refusal or a read error leaves the
        // bound World and the session as they were.
        World imported = ConstructWorld();
        if (!ImportLegacyFile(stateDirectory, activeProfileKey, true, imported)) {
            phoneState.notice = "PROFILE_IMPORT_UNAVAILABLE";
            return;
        }
        ResetSessionState();
        MoveAssignWorld(world, imported);
        ResetRuntimeAfterLoad();
        worldActive = 1;
        // Marked as changed because the imported content is not yet in the active profile's
        // archive. If the save throws, the imported World stays bound and the failure notice is
        // shown.
        worldDirty = 1;
        SaveArchive();
        // Page and cursor are chosen after the resets and before the phone is toggled; the notice
        // follows the toggle, so the toggle cannot replace it.
        phoneState.page = PAGE_SETTINGS;
        phoneState.cursor = 0;
        TogglePhone(host::OsTickCount());
        phoneState.notice = "PROFILE_IMPORTED";
        phoneRedraw = 1;
        AppendLogLine("PROFILE legacy world explicitly imported into key=" + activeProfileKey);
    } catch (const std::exception& error) {
        phoneState.notice = "PROFILE_READ_FAILED";
        AppendLogLine(std::string("PROFILE import: ") + error.what());
    }
}
