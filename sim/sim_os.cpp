// The simulated platform: Windows paths on a folder on disk, a clock that
// only moves when told, loaded-module names, mutexes, debugger output and the
// private-profile functions over the INI substitute.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/host/os.h"
#include "runtime/paths.h"
#include "runtime/text_encoding.h"
#include "sim/sim.h"
#include "sim/sim_files.h"
#include "sim/sim_ini.h"

namespace sim {

static Os os;
static Files files;

Os& OsState() { return os; }

Files& FilesState() { return files; }

// The archive's writer thread takes file steps while the game's thread
// appends to its log: the counted steps and the crash flag are shared.
static std::mutex stepLock;
static std::condition_variable stepHeld;
static bool holding = false;  // a thread waits at the held step

bool FilesFrozen() {
    std::lock_guard<std::mutex> guard(stepLock);
    return files.crashed;
}

void ResetOs(const std::filesystem::path& root) {
    os = Os{};
    files = Files{};
    os.root = root;
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(HostPathOnDisk(os.tempPath));
}

void AdvanceTicks(uint32_t ms) { os.tick += ms; }

static std::u16string Lower(std::u16string s) {
    for (char16_t& c : s) c = PathCharToLower(c);
    return s;
}

std::filesystem::path HostPathOnDisk(const std::u16string& windowsPath) {
    WidePath normal = PathLexicallyNormal(windowsPath);
    size_t root = PathRootLength(normal);
    const bool drive = root >= 2 && normal[1] == u':';
    std::filesystem::path disk = os.root;
    if (drive) {
        disk /= std::string(1, static_cast<char>(normal[0] & ~0x20));  // drive letter, upper case
    } else if (root > 2) {
        disk /= "UNC";
    }
    // The path's names below its root, each as asked for and as the disk spells names.
    std::vector<std::pair<std::u16string_view, std::string>> parts;
    for (size_t i = drive ? root : (root > 2 ? 2 : root); i < normal.size();) {
        size_t j = normal.find(u'\\', i);
        if (j == WidePath::npos) j = normal.size();
        const std::u16string_view part = std::u16string_view(normal).substr(i, j - i);
        if (!part.empty()) parts.emplace_back(part, WideToUtf8(part));
        i = j + 1;
    }
    // A path that is on the disk as it is spelt is the one Windows finds
    // (each folder of it matches itself first): one look for a file opened
    // again and again, such as the log, instead of one per folder.
    std::filesystem::path exact = disk;
    for (const auto& [part, name] : parts) exact /= name;
    std::error_code exactError;
    if (std::filesystem::exists(exact, exactError)) return exact;
    // Windows compares names without case: reuse an entry that differs only in
    // case from the component asked for.
    for (const auto& [part, name] : parts) {
        std::filesystem::path candidate = disk / name;
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec) && std::filesystem::is_directory(disk, ec)) {
            // Listed with the C library: the standard library's folder
            // iterator ends the process when an allocation fails inside it,
            // where the real seam would let std::bad_alloc out.
            std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(disk.c_str()), &closedir);
            const std::u16string asked = Lower(std::u16string(part));
            while (folder != nullptr) {
                const dirent* entry = readdir(folder.get());
                if (entry == nullptr) break;
                if (Lower(Utf8ToWide(entry->d_name)) == asked) {
                    candidate = disk / entry->d_name;
                    break;
                }
            }
        }
        disk = candidate;
    }
    return disk;
}

static std::u16string FileKey(const std::u16string& windowsPath) { return Lower(PathLexicallyNormal(windowsPath)); }

void MakeReadOnly(const std::u16string& windowsPath) { os.readOnlyFiles.insert(FileKey(windowsPath)); }

static bool Writable(const std::u16string& windowsPath) {
    std::lock_guard<std::mutex> guard(stepLock);
    return !files.crashed && !os.failFileWrites && os.readOnlyFiles.count(FileKey(windowsPath)) == 0;
}

// One counted step of writing or replacing files: false when the step is to
// fail or the process has stopped (at this step or before).
static bool TakeStep(FileStep step, const std::string& what) {
    std::unique_lock<std::mutex> guard(stepLock);
    if (files.crashed) return false;
    if (files.holdAtStep != 0 && files.steps + 1 == files.holdAtStep) {
        holding = true;
        stepHeld.notify_all();
        stepHeld.wait(guard, [] { return !holding; });
    }
    ++files.steps;
    if (files.diskFullFromStep != 0 && files.steps >= files.diskFullFromStep) files.diskFull = true;
    if ((files.crashAtStep != 0 && files.steps >= files.crashAtStep) ||
        (!files.crashBeforeStep.empty() && files.crashBeforeStep == what)) {
        files.crashed = true;
        return false;
    }
    files.stepLog.push_back(what);
    files.stepThreads.emplace_back(what, std::this_thread::get_id());
    if (files.failing.count(step) != 0 || files.failingSteps.count(what) != 0) return false;
    if (files.failAtStep == files.steps) return false;
    return true;
}

bool WaitForHeldStep() {
    std::unique_lock<std::mutex> guard(stepLock);
    return stepHeld.wait_for(guard, std::chrono::seconds(10), [] { return holding; });
}

void ReleaseHeldStep() {
    std::lock_guard<std::mutex> guard(stepLock);
    files.holdAtStep = 0;
    holding = false;
    stepHeld.notify_all();
}

static std::string NameOf(const std::u16string& windowsPath) { return WideToUtf8(PathFileName(windowsPath)); }

// The system's text for the last failed file call of each thread.
static thread_local std::string lastFileError;
constexpr const char* kNoRoom = "There is not enough space on the disk.";
constexpr const char* kDenied = "Access is denied.";

// A failed file call: remembers its reason and gives false.
static bool FileCallFails(const char* reason) {
    lastFileError = reason;
    return false;
}

static bool DiskFull() {
    std::lock_guard<std::mutex> guard(stepLock);
    return files.diskFull;
}

// An open file of the simulated platform.
struct OpenFile {
    std::fstream stream;
    std::string name;
    std::u16string path;
    bool writing = false;
};

// The whole file in one piece of memory of its size, as the Windows half
// reads it (a large archive is never held twice).
static bool ReadDiskFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (size > 0 && !in.read(bytes.data(), size)) return false;
    out = std::move(bytes);
    return true;
}

static bool WriteDiskFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace sim

namespace host {

using sim::os;

bool OsIsModuleLoaded(const std::u16string& name) { return os.loadedModules.count(sim::Lower(name)) != 0; }

uint32_t OsMainModuleBase() { return os.mainModuleBase; }

bool OsGetModuleFileName(ModuleHandle module, std::u16string& out) {
    if (os.moduleNameUnavailable) return false;
    out = module == nullptr ? os.executablePath : os.modulePath;
    return true;
}

uint32_t OsCurrentProcessId() { return os.processId; }

uint32_t OsForegroundWindowProcessId() { return os.foregroundProcessId; }

void OsDisableThreadNotifications(ModuleHandle) {}

// Linux schedules threads as tasks of their own: a higher nice value for
// this one alone. 10 keeps a woken writer off a busy game thread's core on
// a loaded machine, and still gives it its share of a core there.
void OsLowerCurrentThreadPriority() { setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10); }

uint32_t OsTickCount() { return static_cast<uint32_t>(os.tick); }

uint64_t OsTickCount64() { return os.tick; }

MutexResult OsCreateNamedMutex(const std::u16string& name, void*& handle) {
    handle = nullptr;
    if (os.failMutex) return MutexResult::Failed;
    if (!os.mutexes.insert(name).second) return MutexResult::AlreadyExists;
    handle = reinterpret_cast<void*>(static_cast<uintptr_t>(0x100 + os.mutexes.size() * 4));
    return MutexResult::Created;
}

void OsDebugOutput(const std::u16string& text) { os.debugOutput.push_back(text); }

bool OsGetTempPath(std::u16string& out) {
    if (os.tempPath.empty()) return false;
    out = os.tempPath;
    return true;
}

bool OsAppendToFile(const std::u16string& path, const void* data, size_t size) {
    if (!sim::Writable(path)) return false;
    // Opened, written and closed by the system's own three calls, as the real
    // seam does (a stream here would cost the frame several times that).
    const int file = open(sim::HostPathOnDisk(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0) return false;
    const char* next = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        const ssize_t written = write(file, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        next += written;
        left -= static_cast<size_t>(written);
    }
    return close(file) == 0 && left == 0;
}

bool OsPathExists(const std::u16string& path) {
    std::error_code ec;
    return std::filesystem::exists(sim::HostPathOnDisk(path), ec);
}

bool OsIsRegularFile(const std::u16string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(sim::HostPathOnDisk(path), ec);
}

PathStatus OsPathStatus(const std::u16string& path, const char* operation, std::string& error) {
    if (sim::files.statusDenied.count(sim::NameOf(path)) != 0) {
        error = std::string(operation) + ": " + WideToUtf8(path) + ": Access is denied.";
        return PathStatus::Failed;
    }
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(sim::HostPathOnDisk(path), ec);
    if (status.type() == std::filesystem::file_type::not_found) return PathStatus::Missing;
    if (ec) {
        error = std::string(operation) + ": " + WideToUtf8(path) + ": " + ec.message();
        return PathStatus::Failed;
    }
    return std::filesystem::is_directory(status) ? PathStatus::Folder : PathStatus::File;
}

bool OsCreateDirectories(const std::u16string& path, std::string& error) {
    std::error_code ec;
    std::filesystem::path disk = sim::HostPathOnDisk(path);
    if (os.failFileWrites || sim::FilesFrozen()) {
        error = "create_directories: " + WideToUtf8(path) + ": Access is denied.";
        return false;
    }
    std::filesystem::create_directories(disk, ec);
    if (ec || !std::filesystem::is_directory(disk)) {
        error = "create_directories: " + WideToUtf8(path) + ": " + (ec ? ec.message() : "not a folder");
        return false;
    }
    return true;
}

CopyResult OsCopyFileNoOverwrite(const std::u16string& from, const std::u16string& to, std::string& error) {
    std::filesystem::path target = sim::HostPathOnDisk(to);
    std::error_code ec;
    if (std::filesystem::exists(target, ec)) return CopyResult::TargetExists;
    std::string bytes;
    if (!sim::Writable(to) || !sim::ReadDiskFile(sim::HostPathOnDisk(from), bytes) ||
        !sim::WriteDiskFile(target, bytes)) {
        error = "copy failed";
        return CopyResult::Failed;
    }
    return CopyResult::Copied;
}

bool OsWriteNewFile(const std::u16string& path, const void* data, size_t size) {
    if (!sim::Writable(path)) return false;
    return sim::WriteDiskFile(sim::HostPathOnDisk(path), std::string(static_cast<const char*>(data), size));
}

bool OsReadWholeFile(const std::u16string& path, std::string& out) {
    if (!sim::ReadDiskFile(sim::HostPathOnDisk(path), out)) return false;
    sim::files.bytesRead += out.size();
    return true;
}

int32_t OsProfileGetInt(const std::u16string& section, const std::u16string& key, int32_t fallback,
                        const std::u16string& path) {
    std::string bytes;
    sim::ReadDiskFile(sim::HostPathOnDisk(path), bytes);
    return sim::IniGetInt(bytes, section, key, fallback);
}

std::u16string OsProfileGetString(const std::u16string& section, const std::u16string& key,
                                  const std::u16string& fallback, size_t bufferUnits, const std::u16string& path) {
    std::string bytes;
    sim::ReadDiskFile(sim::HostPathOnDisk(path), bytes);
    return sim::IniGetString(bytes, section, key, fallback, bufferUnits);
}

bool OsProfileWriteString(const std::u16string& section, const std::u16string& key, const std::u16string& value,
                          const std::u16string& path) {
    if (!sim::Writable(path)) return false;
    std::filesystem::path disk = sim::HostPathOnDisk(path);
    std::string bytes;
    sim::ReadDiskFile(disk, bytes);
    return sim::WriteDiskFile(disk, sim::IniWriteString(bytes, section, key, value));
}

bool OsMakeCodeWritable(uint32_t address, size_t size, uint32_t& oldProtect) {
    for (size_t i = 0; i < size; ++i) {
        if (os.refuseProtection.count(address + static_cast<uint32_t>(i)) != 0) return false;
    }
    if (os.refusedProtectionChanges.count(++os.protectionChangeAttempts) != 0) return false;
    oldProtect = 0x20;  // execute-read, as the game's code pages are
    sim::NoteWritable(address, size, true);
    return true;
}

void OsRestoreProtection(uint32_t address, size_t size, uint32_t) { sim::NoteWritable(address, size, false); }

void OsFlushInstructionCache(uint32_t, size_t) {}

using sim::files;

FileHandle OsOpenFileForReading(const std::u16string& path) {
    std::filesystem::path disk = sim::HostPathOnDisk(path);
    std::error_code ec;
    // CreateFileW opens no folder without a flag the seam never passes.
    if (path.empty() || !std::filesystem::is_regular_file(disk, ec)) return nullptr;
    auto* file = new sim::OpenFile;
    file->stream.open(disk, std::ios::in | std::ios::binary);
    file->name = sim::NameOf(path);
    file->path = path;
    if (!file->stream) {
        delete file;
        return nullptr;
    }
    return file;
}

bool OsFileSize(FileHandle handle, uint64_t& size) {
    auto* file = static_cast<sim::OpenFile*>(handle);
    std::error_code ec;
    const uintmax_t bytes = std::filesystem::file_size(sim::HostPathOnDisk(file->path), ec);
    if (ec) return false;
    size = bytes;
    return true;
}

bool OsReadFile(FileHandle handle, void* buffer, size_t size, size_t& got) {
    auto* file = static_cast<sim::OpenFile*>(handle);
    got = 0;
    if (files.failReads || file->writing) return false;
    file->stream.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
    got = static_cast<size_t>(file->stream.gcount());
    files.bytesRead += got;
    if (file->stream.bad()) return false;
    file->stream.clear();  // a short read at the end is no error
    return true;
}

FileHandle OsCreateFileForWriting(const std::u16string& path) {
    if (!sim::TakeStep(sim::FileStep::Open, "open " + sim::NameOf(path)) || !sim::Writable(path)) {
        sim::FileCallFails(sim::kDenied);
        return nullptr;
    }
    auto* file = new sim::OpenFile;
    file->stream.open(sim::HostPathOnDisk(path), std::ios::out | std::ios::binary | std::ios::trunc);
    file->name = sim::NameOf(path);
    file->writing = true;
    if (!file->stream) {
        delete file;
        sim::FileCallFails(sim::kDenied);
        return nullptr;
    }
    return file;
}

bool OsWriteFile(FileHandle handle, const void* data, size_t size) {
    auto* file = static_cast<sim::OpenFile*>(handle);
    if (!file->writing || !sim::TakeStep(sim::FileStep::Write, "write " + file->name)) {
        return sim::FileCallFails(sim::kDenied);
    }
    if (sim::DiskFull()) return sim::FileCallFails(sim::kNoRoom);
    file->stream.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The bytes go to the disk at once: a crash later keeps them, as the
    // system's cache would.
    file->stream.flush();
    return static_cast<bool>(file->stream);
}

bool OsFlushFile(FileHandle handle) {
    auto* file = static_cast<sim::OpenFile*>(handle);
    if (!sim::TakeStep(sim::FileStep::Flush, "flush " + file->name)) return sim::FileCallFails(sim::kDenied);
    file->stream.flush();
    return file->stream ? true : sim::FileCallFails(sim::kDenied);
}

bool OsCloseFile(FileHandle handle) {
    auto* file = static_cast<sim::OpenFile*>(handle);
    bool ok = !file->writing || sim::TakeStep(sim::FileStep::Close, "close " + file->name);
    if (!ok) sim::FileCallFails(sim::kDenied);
    file->stream.close();
    delete file;  // the handle is gone whatever closing reported
    return ok;
}

bool OsCopyFileReplacing(const std::u16string& from, const std::u16string& to, std::string& error) {
    const std::string prefix = "copy_file: " + WideToUtf8(from) + " -> " + WideToUtf8(to) + ": ";
    const std::filesystem::path source = sim::HostPathOnDisk(from);
    std::error_code ec;
    if (!sim::TakeStep(sim::FileStep::Copy, "copy " + sim::NameOf(from) + " -> " + sim::NameOf(to)) ||
        !sim::Writable(to) || !std::filesystem::is_regular_file(source, ec)) {
        error = prefix + sim::kDenied;
        return false;
    }
    if (sim::DiskFull()) {
        // The copy creates its target over the old one before it runs out of room.
        sim::WriteDiskFile(sim::HostPathOnDisk(to), std::string());
        error = prefix + sim::kNoRoom;
        return false;
    }
    // The system copies the bytes itself, as CopyFileW does: nothing passes
    // through the caller's memory.
    if (!std::filesystem::copy_file(source, sim::HostPathOnDisk(to), std::filesystem::copy_options::overwrite_existing,
                                    ec)) {
        error = prefix + sim::kDenied;
        return false;
    }
    return true;
}

bool OsMoveFileReplacing(const std::u16string& from, const std::u16string& to) {
    if (!sim::TakeStep(sim::FileStep::Replace, "replace " + sim::NameOf(from) + " -> " + sim::NameOf(to)) ||
        !sim::Writable(to)) {
        return sim::FileCallFails(sim::kDenied);
    }
    std::error_code ec;
    // rename() replaces the target in one step, as the write-through move does.
    std::filesystem::rename(sim::HostPathOnDisk(from), sim::HostPathOnDisk(to), ec);
    return ec ? sim::FileCallFails("The system cannot find the file specified.") : true;
}

std::string OsLastFileError() { return sim::lastFileError; }

bool OsDeleteFile(const std::u16string& path, std::string& error) {
    if (!sim::TakeStep(sim::FileStep::Remove, "remove " + sim::NameOf(path)) || !sim::Writable(path)) {
        error = "remove: " + WideToUtf8(path) + ": " + sim::kDenied;
        return false;
    }
    std::error_code ec;
    std::filesystem::remove(sim::HostPathOnDisk(path), ec);
    if (ec) {
        error = "remove: " + WideToUtf8(path) + ": " + ec.message();
        return false;
    }
    return true;
}

bool OsRemoveEmptyFolder(const std::u16string& path, std::string& error) {
    if (!sim::TakeStep(sim::FileStep::Remove, "remove " + sim::NameOf(path)) || !sim::Writable(path)) {
        error = "remove: " + WideToUtf8(path) + ": " + sim::kDenied;
        return false;
    }
    const std::filesystem::path disk = sim::HostPathOnDisk(path);
    std::error_code ec;
    if (!std::filesystem::is_directory(disk, ec) || !std::filesystem::is_empty(disk, ec) ||
        !std::filesystem::remove(disk, ec)) {
        error = "remove: " + WideToUtf8(path) + ": " + (ec ? ec.message() : "The directory is not empty.");
        return false;
    }
    return true;
}

bool OsListDirectory(const std::u16string& folder, std::vector<DirectoryEntry>& out) {
    if (files.listDenied.count(sim::NameOf(folder)) != 0) return false;
    std::error_code ec;
    std::filesystem::directory_iterator it(sim::HostPathOnDisk(folder), ec);
    if (ec) return false;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        std::error_code statusError;
        const bool regular = it->is_regular_file(statusError);
        const std::u16string name = it->path().filename().u16string();
        out.push_back(DirectoryEntry{name, regular && !statusError});
    }
    return !ec;
}

bool OsFileWriteTime(const std::u16string& path, uint64_t& time) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(sim::HostPathOnDisk(path), ec);
    if (ec) return false;
    // The disk's own clock; only the order of two times is ever used.
    const auto units =
        std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(written.time_since_epoch());
    time = static_cast<uint64_t>(units.count() + (int64_t{1} << 62));
    return true;
}

bool OsGetCurrentDirectory(std::u16string& out) {
    if (files.currentDirectoryUnavailable) return false;
    out = files.currentDirectory;
    return true;
}

std::u16string OsAnsiToWide(std::string_view bytes) {
    // The Western code page (1252): Latin-1 with typographic marks at
    // 0x80..0x9F; its five unused bytes map to the control codes of the same
    // value, as Windows maps them.
    static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::u16string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        uint8_t b = static_cast<uint8_t>(c);
        out += b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : static_cast<char16_t>(b);
    }
    return out;
}

uint64_t OsUnixTimeSeconds() { return files.unixTimeBase + os.tick / 1000; }

}  // namespace host
