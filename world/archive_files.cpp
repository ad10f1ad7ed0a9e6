#include "world/archive_files.h"

#include <stdexcept>
#include <string>

#include "runtime/host/os.h"
#include "world/archive_messages.h"

namespace {

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// Writes the whole file and puts it on the disk; false at the first step
// that fails. The handle is closed in any case.
bool WriteWholeFile(const WidePath& path, std::string_view bytes) {
    host::FileHandle file = host::OsCreateFileForWriting(path);
    if (file == nullptr) return false;
    bool ok = host::OsWriteFile(file, bytes.data(), bytes.size()) && host::OsFlushFile(file);
    // A failed close may have lost what the system still held.
    return host::OsCloseFile(file) && ok;
}

}  // namespace

ArchiveBuffer& SharedArchiveBuffer() {
    static ArchiveBuffer buffer;
    return buffer;
}

void CreateParentFolders(const WidePath& path) {
    WidePath parent = PathParent(path);
    if (PathIsRootOnly(parent)) return;
    std::string error;
    if (!host::OsCreateDirectories(parent, error)) Fail(error);
}

void ReplaceFileWith(const WidePath& path, std::string_view bytes, const ReplaceMessages& messages) {
    const WidePath temporary = path + u".tmp";
    if (!WriteWholeFile(temporary, bytes)) Fail(messages.flushFailed);
    std::string error;
    const host::PathStatus existing = host::OsPathStatus(path, "exists", error);
    // A file that cannot be seen is not taken for a missing one: moving over
    // it without a backup could lose it.
    if (existing == host::PathStatus::Failed) Fail(error);
    if (existing != host::PathStatus::Missing) {
        if (!host::OsCopyFileReplacing(path, path + u".bak", error)) {
            Fail(messages.backupFailed != nullptr ? std::string(messages.backupFailed) : error);
        }
    }
    if (!host::OsMoveFileReplacing(temporary, path)) Fail(messages.replaceFailed);
}

void WriteCheckpointText(const WidePath& path, std::string_view text) {
    CreateParentFolders(path);
    ReplaceFileWith(path, text, kCheckpointReplace);
}

void SaveWorldFileAtomic(const WidePath& path, const World& world) {
    ArchiveBuffer& text = SharedArchiveBuffer();
    WriteArchive(world, text, ArchiveLineEnd::Lf);
    WriteCheckpointText(path, text.Text());
}

namespace {
constexpr const char* kCannotRead = "Mod checkpoint cannot be read";

// The bytes of an archive file, at most kLargestArchiveBytes.
std::string ReadArchiveFileBytes(const WidePath& path) {
    host::FileHandle file = host::OsOpenFileForReading(path);
    if (file == nullptr) Fail(kCannotRead);
    std::string bytes;
    bool ok = true;
    uint64_t size = 0;
    if (!host::OsFileSize(file, size)) {
        ok = false;
    } else if (size <= kLargestArchiveBytes) {
        bytes.reserve(static_cast<size_t>(size));
        // Read to the end rather than trusting the size, and stop at the cap
        // should the file have grown meanwhile.
        constexpr size_t kBlock = 16 * 1024;
        char block[kBlock];
        for (;;) {
            size_t got = 0;
            if (!host::OsReadFile(file, block, sizeof(block), got)) {
                ok = false;
                break;
            }
            if (got == 0 || bytes.size() + got > kLargestArchiveBytes) {
                size = bytes.size() + got;
                break;
            }
            bytes.append(block, got);
        }
    }
    host::OsCloseFile(file);
    if (!ok) Fail(kCannotRead);
    if (size > kLargestArchiveBytes) Fail(archive_messages::kUnsupportedArchive);
    return bytes;
}
}  // namespace

World ReadCheckpointFile(const WidePath& path) { return ReadArchive(ReadArchiveFileBytes(path)); }

World ReadCompleteCheckpointFile(const WidePath& path) {
    const std::string bytes = ReadArchiveFileBytes(path);
    // The writer ends every line, the last included.
    if (bytes.empty() || bytes.back() != '\n') Fail(kCannotRead);
    return ReadArchive(bytes);
}
