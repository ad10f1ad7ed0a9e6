#include "world/archive_files.h"

#include <stdexcept>
#include <string>

#include "runtime/host/os.h"

namespace {

// The text reaches the file in pieces of about this size, so a write holds
// one piece of the archive in memory, never the whole text.
constexpr size_t kArchiveChunkBytes = 64 * 1024;

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// The temporary file being written; closed when the write ends, also when it
// throws.
struct TemporaryFile {
    host::FileHandle file = nullptr;
    const char* failMessage = nullptr;
    ~TemporaryFile() {
        if (file != nullptr) host::OsCloseFile(file);
    }
};

void DrainToFile(void* context, std::string_view bytes) {
    auto* target = static_cast<TemporaryFile*>(context);
    if (!host::OsWriteFile(target->file, bytes.data(), bytes.size())) Fail(target->failMessage);
}

}  // namespace

void CreateParentFolders(const WidePath& path) {
    WidePath parent = PathParent(path);
    if (PathIsRootOnly(parent)) return;
    std::string error;
    if (!host::OsCreateDirectories(parent, error)) Fail(error);
}

void ReplaceFileWithArchive(const WidePath& path, const World& world, ArchiveLineEnd lineEnd,
                            const ReplaceMessages& messages) {
    const WidePath temporary = path + u".tmp";
    {
        TemporaryFile target;
        target.failMessage = messages.flushFailed;
        target.file = host::OsCreateFileForWriting(temporary);
        if (target.file == nullptr) Fail(messages.flushFailed);
        ArchiveBuffer chunks(kArchiveChunkBytes, &DrainToFile, &target);
        WriteArchive(world, chunks, lineEnd);
        bool ok = host::OsFlushFile(target.file);
        // A failed close may have lost what the system still held.
        ok = host::OsCloseFile(target.file) && ok;
        target.file = nullptr;
        if (!ok) Fail(messages.flushFailed);
    }
    if (host::OsPathExists(path)) {
        std::string error;
        if (!host::OsCopyFileReplacing(path, path + u".bak", error)) {
            Fail(messages.backupFailed != nullptr ? std::string(messages.backupFailed) : error);
        }
    }
    if (!host::OsMoveFileReplacing(temporary, path)) Fail(messages.replaceFailed);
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

World ReadCheckpointFile(const WidePath& path) {
    std::string bytes;
    if (!host::OsReadWholeFile(path, bytes)) Fail("Mod checkpoint cannot be read");
    // The text is let go as soon as the World is made from it.
    return ReadArchive(bytes);
}
