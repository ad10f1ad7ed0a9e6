#include "world/held_checkpoints.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "runtime/log.h"
#include "world/archive.h"
#include "world/archive_files.h"
#include "world/profiles.h"
#include "world/save_slots.h"

std::vector<HeldCheckpoint> heldCheckpoints;

namespace {

void Forget(const std::string& key) {
    heldCheckpoints.erase(std::remove_if(heldCheckpoints.begin(), heldCheckpoints.end(),
                                         [&](const HeldCheckpoint& held) { return held.key == key; }),
                          heldCheckpoints.end());
}

}  // namespace

void SaveCheckpointForKey(const WidePath& state, const WidePath& savePath, const std::string& key, const World& world) {
    const WidePath path = CheckpointPathForKey(state, key);
    CheckArchive(world);
    try {
        CreateParentFolders(path);
        ReplaceFileWithArchive(path, world, ArchiveLineEnd::Lf, kCheckpointReplace);
    } catch (...) {
        // Only a failed write pays for the whole text in memory.
        Forget(key);
        try {
            std::string text;
            WriteArchive(world, text, ArchiveLineEnd::Lf);
            heldCheckpoints.push_back(HeldCheckpoint{key, path, std::move(text), state, savePath});
        } catch (...) {
            // Out of memory for the copy: the write's own failure is reported.
        }
        throw;
    }
    Forget(key);
    NoteSlotCheckpoint(state, savePath, key);
}

const std::string* HeldCheckpointText(const std::string& key) {
    for (const HeldCheckpoint& held : heldCheckpoints) {
        if (held.key == key) return &held.text;
    }
    return nullptr;
}

void RetryHeldCheckpoints() {
    for (size_t i = 0; i < heldCheckpoints.size();) {
        const HeldCheckpoint& held = heldCheckpoints[i];
        try {
            WriteCheckpointText(held.path, held.text);
        } catch (...) {
            ++i;  // still failing: kept for the next autosave, its failure already logged
            continue;
        }
        const std::string key = held.key;
        NoteSlotCheckpoint(held.state, held.savePath, key);
        heldCheckpoints.erase(heldCheckpoints.begin() + static_cast<std::ptrdiff_t>(i));
        try {
            AppendLogLine("PROFILE checkpoint saved key=" + key);
        } catch (...) {
            // Out of memory for the line: the checkpoint is on the disk all the same.
        }
    }
}

void ResetHeldCheckpoints() { heldCheckpoints.clear(); }
