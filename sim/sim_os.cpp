// The simulated platform: Windows paths on a folder on disk, a clock that
// only moves when told, loaded-module names, mutexes, debugger output and the
// private-profile functions over the INI substitute.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "runtime/host/os.h"
#include "runtime/paths.h"
#include "runtime/text_encoding.h"
#include "sim/sim.h"
#include "sim/sim_ini.h"

namespace sim {

static Os os;

Os& OsState() { return os; }

void ResetOs(const std::filesystem::path& root) {
    os = Os{};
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
    std::filesystem::path disk = os.root;
    if (root >= 2 && normal[1] == u':') {
        disk /= std::string(1, static_cast<char>(normal[0] & ~0x20));  // drive letter, upper case
    } else if (root > 2) {
        disk /= "UNC";
    }
    // Windows compares names without case: reuse an entry that differs only in
    // case from the component asked for.
    size_t i = root >= 2 && normal[1] == u':' ? root : (root > 2 ? 2 : root);
    while (i < normal.size()) {
        size_t j = normal.find(u'\\', i);
        if (j == WidePath::npos) j = normal.size();
        std::u16string part = normal.substr(i, j - i);
        i = j + 1;
        if (part.empty()) continue;
        std::string name = WideToUtf8(part);
        std::filesystem::path candidate = disk / name;
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec) && std::filesystem::is_directory(disk, ec)) {
            for (const auto& entry : std::filesystem::directory_iterator(disk, ec)) {
                if (Lower(Utf8ToWide(entry.path().filename().string())) == Lower(part)) {
                    candidate = entry.path();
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
    return !os.failFileWrites && os.readOnlyFiles.count(FileKey(windowsPath)) == 0;
}

static bool ReadDiskFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

static bool WriteDiskFile(const std::filesystem::path& path, const std::string& bytes, bool append) {
    std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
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
    return sim::WriteDiskFile(sim::HostPathOnDisk(path), std::string(static_cast<const char*>(data), size), true);
}

bool OsPathExists(const std::u16string& path) {
    std::error_code ec;
    return std::filesystem::exists(sim::HostPathOnDisk(path), ec);
}

bool OsIsRegularFile(const std::u16string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(sim::HostPathOnDisk(path), ec);
}

bool OsCreateDirectories(const std::u16string& path, std::string& error) {
    std::error_code ec;
    std::filesystem::path disk = sim::HostPathOnDisk(path);
    if (os.failFileWrites) {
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
        !sim::WriteDiskFile(target, bytes, false)) {
        error = "copy failed";
        return CopyResult::Failed;
    }
    return CopyResult::Copied;
}

bool OsWriteNewFile(const std::u16string& path, const void* data, size_t size) {
    if (!sim::Writable(path)) return false;
    return sim::WriteDiskFile(sim::HostPathOnDisk(path), std::string(static_cast<const char*>(data), size), false);
}

bool OsReadWholeFile(const std::u16string& path, std::string& out) {
    return sim::ReadDiskFile(sim::HostPathOnDisk(path), out);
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
    return sim::WriteDiskFile(disk, sim::IniWriteString(bytes, section, key, value), false);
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

}  // namespace host
