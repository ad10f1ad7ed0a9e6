#include "world/archive_files.h"

#include <stdexcept>
#include <string>

#include "runtime/host/os.h"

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
    if (host::OsPathExists(path)) {
        std::string error;
        if (!host::OsCopyFileReplacing(path, path + u".bak", error)) {
            Fail(messages.backupFailed != nullptr ? std::string(messages.backupFailed) : error);
        }
    }
    if (!host::OsMoveFileReplacing(temporary, path)) Fail(messages.replaceFailed);
}

void SaveWorldFileAtomic(const WidePath& path, const World& world) {
    ArchiveBuffer& text = SharedArchiveBuffer();
    WriteArchive(world, text, ArchiveLineEnd::Lf);
    CreateParentFolders(path);
    ReplaceFileWith(path, text.Text(), kCheckpointReplace);
}

World ReadCheckpointFile(const WidePath& path) {
    std::string bytes;
    if (!host::OsReadWholeFile(path, bytes)) Fail("Mod checkpoint cannot be read");
    return ReadArchive(bytes);
}
