// Archive files on disk: reading a checkpoint, and replacing a file whole so
// that a failure or a crash at any step leaves the old file or the new one,
// never a part.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/paths.h"
#include "world/archive.h"

// The messages of one kind of replacement. Each failure's text is the
// message followed by ": ", the file's path and the system's reason, e.g.
// "Archive flush failed: C:\...\live.dat.tmp: There is not enough space on
// the disk. (112)"; a failed backup gives the system's "copy_file: <file> ->
// <backup>: <reason>" after its message.
struct ReplaceMessages {
    const char* flushFailed;    // the temporary file could not be written whole
    const char* backupFailed;   // null: the system's "copy_file: ..." text alone
    const char* replaceFailed;  // the temporary file could not take the file's place
};

// The checkpoint's messages (binary files, LF).
inline constexpr ReplaceMessages kCheckpointReplace = {"Mod save flush failed", nullptr, "Mod save replacement failed"};
// The live file's messages (written as a text-mode stream stores it, CR LF).
inline constexpr ReplaceMessages kLiveReplace = {"Archive flush failed", "Archive backup failed",
                                                 "Archive replacement failed"};

// Whether a file or folder is at the path; only "not found" counts as not
// there, any other error of the file system is thrown.
bool FileIsThere(const WidePath& path);
// Creates the folders above `path`; throws the system's
// "create_directories: ..." text.
void CreateParentFolders(const WidePath& path);
// Writes the archive of `world` to path + ".tmp" a chunk at a time (created
// or truncated, written, flushed to the disk, closed), copies an existing
// `path` to path + ".bak.tmp" and moves that over an older path + ".bak", and
// moves the temporary file onto `path` in one step. Throws the messages given; the old file and its
// backup are untouched until the move. The World must pass CheckArchive.
void ReplaceFileWithArchive(const WidePath& path, const World& world, ArchiveLineEnd lineEnd,
                            const ReplaceMessages& messages);
// The World as a checkpoint at `path` (LF): the archive's rules are checked
// first, so a World the writer refuses never touches a file.
void SaveWorldFileAtomic(const WidePath& path, const World& world);
// The same for a live file (CR LF and the live file's messages).
void SaveLiveFile(const WidePath& path, const World& world);
// Writes `bytes`, a finished text, to `path` with the same steps.
void ReplaceFileWith(const WidePath& path, std::string_view bytes, const ReplaceMessages& messages);
// A whole file moved onto `path` with the last steps of a replacement: its
// folders made, an existing `path` copied to its backup, then the move.
// Throws the messages given; `from` stays where it was on a failure.
void MoveFileInto(const WidePath& from, const WidePath& path, const ReplaceMessages& messages);
// A finished archive text as the checkpoint at `path` (its folders made,
// then replaced whole); throws the checkpoint's messages.
void WriteCheckpointText(const WidePath& path, std::string_view text);
// The largest archive file that is read at all: a larger one is refused
// before a byte of it is read, with the reader's "Unsupported or corrupt
// archive". An archive with every list at its cap and every token at its
// widest, written with CR LF line ends, is 23820456 bytes:
//   32768 person lines of 236 bytes (41 tokens, floats of 15 characters)
//   32768 LIFE lines of 195, 32768 COMMUNITY lines of 108, 32768
//   RELATIONSHIPS lines of 55, 32768 story lines of 90
//   65536 connections of 15, 256 mails of 1582 (768 text bytes, each one
//   escaped), 8 appointments of 74, 64 consequences of 26, 192 news of 38,
//   128 sightings of 72, and 19112 bytes of headers and the BONDS line.
// 64 MiB leaves more than twice that again for blanks, leading zeros and
// hand edits that the reader accepts, and keeps a refused file from costing
// the game's 32-bit process more than that much memory.
inline constexpr uint64_t kLargestArchiveBytes = 64ull * 1024 * 1024;

// A World read from the archive at `path`; throws "Mod checkpoint cannot be
// read" (it cannot be opened or read, or its last line has no line end: the
// file was cut), the reader's "Unsupported or corrupt archive" for a file
// above kLargestArchiveBytes, or the reader's message. The reader's refusals
// and the cut file's are ArchiveReadErrors, which name the line at fault.
World ReadCheckpointFile(const WidePath& path);
// The same for the bytes of an archive file already read.
World ReadArchiveFileText(std::string_view bytes);
