// Archive files on disk: reading a checkpoint, and replacing a file whole so
// that a failure or a crash at any step leaves the old file or the new one,
// never a part.
#pragma once

#include <string_view>

#include "runtime/paths.h"
#include "world/archive.h"

// The messages of one kind of replacement.
struct ReplaceMessages {
    const char* flushFailed;    // the temporary file could not be written whole
    const char* backupFailed;   // null: the system's "copy_file: ..." text
    const char* replaceFailed;  // the temporary file could not take the file's place
};

// The checkpoint's messages (binary files, LF).
inline constexpr ReplaceMessages kCheckpointReplace = {"Mod save flush failed", nullptr, "Mod save replacement failed"};
// The live file's messages (written as a text-mode stream stores it, CR LF).
inline constexpr ReplaceMessages kLiveReplace = {"Archive flush failed", "Archive backup failed",
                                                 "Archive replacement failed"};

// Creates the folders above `path`; throws the system's
// "create_directories: ..." text.
void CreateParentFolders(const WidePath& path);
// Writes the archive of `world` to path + ".tmp" a chunk at a time (created
// or truncated, written, flushed to the disk, closed), copies an existing
// `path` to path + ".bak" over an older backup, and moves the temporary file
// onto `path` in one step. Throws the messages given; the old file and its
// backup are untouched until the move. The World must pass CheckArchive.
void ReplaceFileWithArchive(const WidePath& path, const World& world, ArchiveLineEnd lineEnd,
                            const ReplaceMessages& messages);
// The World as a checkpoint at `path` (LF): the archive's rules are checked
// first, so a World the writer refuses never touches a file.
void SaveWorldFileAtomic(const WidePath& path, const World& world);
// The same for a live file (CR LF and the live file's messages).
void SaveLiveFile(const WidePath& path, const World& world);
// A World read from the archive at `path`; throws "Mod checkpoint cannot be
// read" or the reader's message.
World ReadCheckpointFile(const WidePath& path);
