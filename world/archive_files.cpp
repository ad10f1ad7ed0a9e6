#include "world/archive_files.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "runtime/host/os.h"
#include "runtime/text_encoding.h"
#include "world/archive_messages.h"

namespace {

// The text reaches the file in pieces of about this size, so a write holds
// one piece of the archive in memory, never the whole text.
constexpr size_t kArchiveChunkBytes = 64 * 1024;

constexpr const char* kCannotRead = "Mod checkpoint cannot be read";

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// A file open for reading or writing; closed when its use ends, also when
// that throws.
struct OpenFile {
    host::FileHandle file = nullptr;
    const char* failMessage = nullptr;
    WidePath path;
    ~OpenFile() {
        if (file != nullptr) host::OsCloseFile(file);
    }
};

// "<message>: <path>: <the system's reason>".
std::string FaultText(const char* message, const WidePath& path, const std::string& reason) {
    return std::string(message) + ": " + WideToUtf8(path) + ": " + reason;
}

void DrainToFile(void* context, std::string_view bytes) {
    auto* target = static_cast<OpenFile*>(context);
    if (!host::OsWriteFile(target->file, bytes.data(), bytes.size())) {
        // Taken before the handle is closed, which may change it.
        Fail(FaultText(target->failMessage, target->path, host::OsLastFileError()));
    }
}

// The backup step: `path` copied to path + ".bak" through a temporary name
// and moved over the old backup, so a copy that fails part way (a full disk)
// leaves the old backup as it was.
void BackUp(const WidePath& path, const ReplaceMessages& messages) {
    const WidePath backup = path + u".bak";
    const WidePath copy = backup + u".tmp";
    std::string error;
    bool ok = host::OsCopyFileReplacing(path, copy, error);
    if (ok && !host::OsMoveFileReplacing(copy, backup)) {
        error = "copy_file: " + WideToUtf8(path) + " -> " + WideToUtf8(backup) + ": " + host::OsLastFileError();
        ok = false;
    }
    if (ok) return;
    Fail(messages.backupFailed != nullptr ? std::string(messages.backupFailed) + ": " + error : error);
}

// An existing `path` copied to its backup, then `from` moved onto `path`.
void PutInPlace(const WidePath& from, const WidePath& path, const ReplaceMessages& messages) {
    std::string error;
    const host::PathStatus existing = host::OsPathStatus(path, "exists", error);
    // A file that cannot be seen is not taken for a missing one: moving over
    // it without a backup could lose it.
    if (existing == host::PathStatus::Failed) Fail(error);
    if (existing != host::PathStatus::Missing) BackUp(path, messages);
    if (!host::OsMoveFileReplacing(from, path)) {
        Fail(std::string(messages.replaceFailed) + ": " + WideToUtf8(from) + " -> " + WideToUtf8(path) + ": " +
             host::OsLastFileError());
    }
}

// Writes path + ".tmp" with `write` (created or truncated, written, flushed to
// the disk, closed), copies an existing `path` to path + ".bak" over an older
// backup and moves the temporary file onto `path`.
template <typename Write>
void ReplaceFileBy(const WidePath& path, const ReplaceMessages& messages, Write write) {
    const WidePath temporary = path + u".tmp";
    {
        OpenFile target;
        target.failMessage = messages.flushFailed;
        target.path = temporary;
        target.file = host::OsCreateFileForWriting(temporary);
        if (target.file == nullptr) Fail(FaultText(messages.flushFailed, temporary, host::OsLastFileError()));
        write(target);
        std::string reason;
        if (!host::OsFlushFile(target.file)) reason = host::OsLastFileError();
        // A failed close may have lost what the system still held.
        if (!host::OsCloseFile(target.file) && reason.empty()) reason = host::OsLastFileError();
        target.file = nullptr;
        if (!reason.empty()) Fail(FaultText(messages.flushFailed, temporary, reason));
    }
    PutInPlace(temporary, path, messages);
}

// The bytes of an archive file, at most kLargestArchiveBytes.
std::string ReadArchiveFileBytes(const WidePath& path) {
    OpenFile source;
    source.file = host::OsOpenFileForReading(path);
    if (source.file == nullptr) Fail(kCannotRead);
    uint64_t size = 0;
    if (!host::OsFileSize(source.file, size)) Fail(kCannotRead);
    if (size > kLargestArchiveBytes) Fail(archive_messages::kUnsupportedArchive);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(size));
    // Read to the end rather than trusting the size, and stop at the cap
    // should the file have grown meanwhile.
    constexpr size_t kBlock = 16 * 1024;
    char block[kBlock];
    for (;;) {
        size_t got = 0;
        if (!host::OsReadFile(source.file, block, sizeof(block), got)) Fail(kCannotRead);
        if (got == 0) break;
        if (bytes.size() + got > kLargestArchiveBytes) Fail(archive_messages::kUnsupportedArchive);
        bytes.append(block, got);
    }
    return bytes;
}

}  // namespace

bool FileIsThere(const WidePath& path) {
    std::string error;
    const host::PathStatus status = host::OsPathStatus(path, "exists", error);
    if (status == host::PathStatus::Failed) throw std::runtime_error(error);
    return status != host::PathStatus::Missing;
}

void CreateParentFolders(const WidePath& path) {
    WidePath parent = PathParent(path);
    if (PathIsRootOnly(parent)) return;
    std::string error;
    if (!host::OsCreateDirectories(parent, error)) Fail(error);
}

void ReplaceFileWithArchive(const WidePath& path, const World& world, ArchiveLineEnd lineEnd,
                            const ReplaceMessages& messages) {
    ReplaceFileBy(path, messages, [&](OpenFile& target) {
        ArchiveBuffer chunks(kArchiveChunkBytes, &DrainToFile, &target);
        WriteArchive(world, chunks, lineEnd);
    });
}

void ReplaceFileWith(const WidePath& path, std::string_view bytes, const ReplaceMessages& messages) {
    ReplaceFileBy(path, messages, [&](OpenFile& target) { DrainToFile(&target, bytes); });
}

void MoveFileInto(const WidePath& from, const WidePath& path, const ReplaceMessages& messages) {
    CreateParentFolders(path);
    PutInPlace(from, path, messages);
}

void WriteCheckpointText(const WidePath& path, std::string_view text) {
    CreateParentFolders(path);
    ReplaceFileWith(path, text, kCheckpointReplace);
}

void SaveWorldFileAtomic(const WidePath& path, const World& world) {
    CheckArchive(world);
    CreateParentFolders(path);
    ReplaceFileWithArchive(path, world, ArchiveLineEnd::Lf, kCheckpointReplace);
}

void SaveLiveFile(const WidePath& path, const World& world) {
    CheckArchive(world);
    CreateParentFolders(path);
    ReplaceFileWithArchive(path, world, ArchiveLineEnd::CrLf, kLiveReplace);
}

World ReadArchiveFileText(std::string_view bytes) {
    World read = ReadArchive(bytes);
    // The writer ends every line, the last included: a file without its
    // final line end was cut, perhaps inside its last number, which would
    // read as another value. The fault lies on that last line.
    if (bytes.empty() || bytes.back() != '\n') {
        const auto lineEnds = static_cast<uint32_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        throw ArchiveReadError(kCannotRead, lineEnds + 1);
    }
    return read;
}

// The text is let go as soon as the World is made from it.
World ReadCheckpointFile(const WidePath& path) { return ReadArchiveFileText(ReadArchiveFileBytes(path)); }
