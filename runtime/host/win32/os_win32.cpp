// The operating-system half of the host seam over the real Windows services.
//
// Built for the 32-bit plug-in and for the 64-bit check that runs under
// wine64. Paths and names arrive as UTF-16 in std::u16string; on Windows
// char16_t and wchar_t are both 16-bit UTF-16 units, so the data pointer is
// handed to the wide API as it is.
#include "runtime/host/os.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/paths.h"
#include "runtime/text_encoding.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide API takes 16-bit units");

namespace host {
namespace {

// The pointer belongs to `text` and is valid only while that string lives unchanged. The wide API
// stops at the first zero unit.
const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

std::u16string FromWide(const wchar_t* text, size_t units) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), units);
}

// Largest piece handed to one ReadFile/WriteFile call (their counts are
// 32-bit); 1 GiB keeps every piece well inside that.
constexpr size_t kMaxIoChunk = size_t{1} << 30;

// "<system message> (<code>)", or "error <code>" when Windows has no text.
std::string SystemMessage(DWORD code) {
    // No arguments are passed for placeholders such as %1, so IGNORE_INSERTS is needed to have
    // them left in the text as they are.
    wchar_t buffer[512];
    DWORD units = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                                 static_cast<DWORD>(std::size(buffer)), nullptr);
    // System texts end in a line break, which would split the message from its code. "Access is
    // denied." plus CR LF for code 5 becomes "Access is denied. (5)".
    while (units > 0 && (buffer[units - 1] == L'\r' || buffer[units - 1] == L'\n' || buffer[units - 1] == L' ')) {
        --units;
    }
    if (units == 0) return "error " + std::to_string(code);
    return WideToUtf8(FromWide(buffer, units)) + " (" + std::to_string(code) + ")";
}

// Writes everything or returns false; a short write counts as a failure. 2.5 GiB goes out as
// pieces of 1, 1 and 0.5 GiB, and size 0 succeeds without a write.
bool WriteAll(HANDLE file, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        DWORD chunk = static_cast<DWORD>(std::min(size, kMaxIoChunk));
        DWORD written = 0;
        if (!WriteFile(file, bytes, chunk, &written, nullptr) || written != chunk) return false;
        bytes += chunk;
        size -= chunk;
    }
    return true;
}

// A path that is missing or can't be queried gives false, just as a file does.
bool IsDirectory(const std::u16string& path) {
    DWORD attributes = GetFileAttributesW(Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// --- modules and process ---------------------------------------------------

bool OsIsModuleLoaded(const std::u16string& name) { return GetModuleHandleW(Wide(name)) != nullptr; }

// A null name asks for the program's own executable, not for the module this code is in. The cast
// keeps the low 32 bits, which is the whole address in a 32-bit process.
uint32_t OsMainModuleBase() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr))); }

bool OsGetModuleFileName(ModuleHandle module, std::u16string& out) {
    // Looked up at run time, so a missing export gives a false result here
    // instead of stopping the module from loading.
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return false;
    FARPROC proc = GetProcAddress(kernel, "GetModuleFileNameW");
    if (proc == nullptr) return false;
    using GetModuleFileNameFn = DWORD(WINAPI*)(HMODULE, LPWSTR, DWORD);
    // Through the generic function type, which converts to any other.
    auto getModuleFileName = reinterpret_cast<GetModuleFileNameFn>(reinterpret_cast<void (*)()>(proc));

    constexpr DWORD kUnits = 32768;  // the longest path Windows allows, in UTF-16 units
    // On the heap, since 32768 units take 64 KiB, a lot for the stack of whichever thread calls.
    std::vector<wchar_t> buffer(kUnits);
    DWORD units = getModuleFileName(static_cast<HMODULE>(module), buffer.data(), kUnits);
    if (units == 0) return false;
    // The count excludes the terminator. A path that was cut short reports the full buffer size,
    // and the minimum keeps the copy inside the buffer.
    out = FromWide(buffer.data(), std::min<DWORD>(units, kUnits));
    return true;
}

uint32_t OsCurrentProcessId() { return GetCurrentProcessId(); }

uint32_t OsForegroundWindowProcessId() {
    HWND window = GetForegroundWindow();
    // Windows has no foreground window at times, for example while activation moves from one
    // window to another.
    if (window == nullptr) return 0;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

// Ends the DLL_THREAD_ATTACH and DLL_THREAD_DETACH calls to the module's entry point; the process
// notifications still arrive.
void OsDisableThreadNotifications(ModuleHandle module) { DisableThreadLibraryCalls(static_cast<HMODULE>(module)); }

// Acts on the calling thread, so the thread to be slowed has to call it itself.
void OsLowerCurrentThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }

// --- clock -----------------------------------------------------------------

uint32_t OsTickCount() { return GetTickCount(); }

// Milliseconds since system start. Unlike the 32-bit count, which wraps after about 49.7 days,
// this one can be compared directly over long runs.
uint64_t OsTickCount64() { return GetTickCount64(); }

// --- single instance -------------------------------------------------------

MutexResult OsCreateNamedMutex(const std::u16string& name, void*& handle) {
    // Stays null for every result but Created, so only then is there a handle to keep.
    handle = nullptr;
    // The mutex is created without taking ownership: the existence of the name is the signal, and
    // nobody waits on it.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, Wide(name));
    if (mutex == nullptr) return MutexResult::Failed;
    // For a taken name CreateMutexW still succeeds and opens the existing mutex; only the last
    // error tells the two apart, so it is read before any other call.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // An open handle here would keep the name alive after the first instance has ended.
        CloseHandle(mutex);
        return MutexResult::AlreadyExists;
    }
    // The name lasts as long as some handle to it is open, so the caller holds this one for as
    // long as it wants to count as running.
    handle = mutex;
    return MutexResult::Created;
}

// --- diagnostics -----------------------------------------------------------

void OsDebugOutput(const std::u16string& text) { OutputDebugStringW(Wide(text)); }

// --- folders and files -----------------------------------------------------

bool OsGetTempPath(std::u16string& out) {
    constexpr DWORD kUnits = 260;
    wchar_t buffer[kUnits];
    DWORD units = GetTempPathW(kUnits, buffer);
    // A result of kUnits or more is the size the path would need.
    if (units == 0 || units >= kUnits) return false;
    // On success the count leaves out the terminator, so it is the length of the path.
    out = FromWide(buffer, units);
    return true;
}

// Creates the file if needed. Append access without general write access puts each write at the
// current end, even when another handle has added data since the opening.
bool OsAppendToFile(const std::u16string& path, const void* data, size_t size) {
    HANDLE file = CreateFileW(Wide(path), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = WriteAll(file, data, size);
    CloseHandle(file);
    return ok;
}

bool OsPathExists(const std::u16string& path) { return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }

bool OsIsRegularFile(const std::u16string& path) {
    DWORD attributes = GetFileAttributesW(Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Tells a path that is not there from one that could not be examined, such as a folder without
// access. `error` is written only for Failed, with `operation` as its prefix.
PathStatus OsPathStatus(const std::u16string& path, const char* operation, std::string& error) {
    const DWORD attributes = GetFileAttributesW(Wide(path));
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathStatus::Folder : PathStatus::File;
    }
    // Fetched before the message is built, because later system calls may overwrite the last
    // error.
    const DWORD code = GetLastError();
    // The second code means that a folder on the way is missing, so the path can't exist either.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return PathStatus::Missing;
    error = std::string(operation) + ": " + WideToUtf8(path) + ": " + SystemMessage(code);
    return PathStatus::Failed;
}

// Succeeds when the folder already exists. For C:\a\b\c with only C:\a present, `missing` collects
// C:\a\b\c and then C:\a\b, and the second loop creates them in reverse. Folders made before a
// failure stay.
bool OsCreateDirectories(const std::u16string& path, std::string& error) {
    if (path.empty()) {
        error = "create_directories: empty path";
        return false;
    }
    // Walk up to the nearest folder that exists, then create the missing ones
    // from the top down.
    std::vector<std::u16string> missing;
    std::u16string current = path;
    while (!PathIsRootOnly(current)) {
        // Any failed query puts the folder on the list; if the cause was not absence,
        // CreateDirectoryW below reports the actual error.
        DWORD attributes = GetFileAttributesW(Wide(current));
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            // An existing folder ends the climb, while a file of that name makes the path
            // impossible to create.
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) break;
            error = "create_directories: " + WideToUtf8(current) + ": " + SystemMessage(ERROR_ALREADY_EXISTS);
            return false;
        }
        missing.push_back(current);
        std::u16string parent = PathParent(current);
        if (parent.empty() || parent == current) break;  // top of a relative path
        current = std::move(parent);
    }
    // Parents were added last, so the reverse order makes each one before its child;
    // CreateDirectoryW creates a single level only.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (CreateDirectoryW(Wide(*it), nullptr)) continue;
        DWORD code = GetLastError();
        // Another process may have made it in the meantime.
        if (code == ERROR_ALREADY_EXISTS && IsDirectory(*it)) continue;
        error = "create_directories: " + WideToUtf8(*it) + ": " + SystemMessage(code);
        return false;
    }
    return true;
}

CopyResult OsCopyFileNoOverwrite(const std::u16string& from, const std::u16string& to, std::string& error) {
    // TRUE makes the copy itself refuse an existing target, which leaves no gap between a check
    // and the copy. `error` is set only for Failed.
    if (CopyFileW(Wide(from), Wide(to), TRUE)) return CopyResult::Copied;
    DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return CopyResult::TargetExists;
    error = "copy_file: " + WideToUtf8(from) + " -> " + WideToUtf8(to) + ": " + SystemMessage(code);
    return CopyResult::Failed;
}

// CREATE_ALWAYS also accepts an existing file and empties it first. Others may read but not write
// while it is open. After a false result the file may hold part of the data.
bool OsWriteNewFile(const std::u16string& path, const void* data, size_t size) {
    HANDLE file =
        CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = WriteAll(file, data, size);
    // An error can surface as late as the close, so that counts against the write too.
    if (!CloseHandle(file)) ok = false;
    return ok;
}

// `out` changes only on success; a read error halfway drops what was gathered. The sharing flags
// allow opening a file that another handle is still writing.
bool OsReadWholeFile(const std::u16string& path, std::string& out) {
    HANDLE file = CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string bytes;
    LARGE_INTEGER size{};
    // The size only reserves memory to save regrowth. If it is unknown or 0, the loop below still
    // reads whatever is there.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
        static_cast<unsigned long long>(size.QuadPart) < bytes.max_size()) {
        bytes.reserve(static_cast<size_t>(size.QuadPart));
    }
    // Read until the end rather than trusting the size: a log may grow while
    // it is read.
    constexpr DWORD kChunk = 64 * 1024;
    std::vector<char> chunk(kChunk);
    bool ok = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk.data(), kChunk, &got, nullptr)) {
            ok = false;
            break;
        }
        // A successful read of 0 bytes marks the end of the file.
        if (got == 0) break;
        bytes.append(chunk.data(), got);
    }
    CloseHandle(file);
    if (!ok) return false;
    out = std::move(bytes);
    return true;
}

// --- private-profile settings ----------------------------------------------

int32_t OsProfileGetInt(const std::u16string& section, const std::u16string& key, int32_t fallback,
                        const std::u16string& path) {
    // The UINT result carries the sign bit of a negative value.
    return static_cast<int32_t>(GetPrivateProfileIntW(Wide(section), Wide(key), fallback, Wide(path)));
}

// `bufferUnits` counts the terminator, so 16 returns at most 15 units and a longer value is cut.
// The fallback is returned when the section or key is missing.
std::u16string OsProfileGetString(const std::u16string& section, const std::u16string& key,
                                  const std::u16string& fallback, size_t bufferUnits, const std::u16string& path) {
    if (bufferUnits == 0) return std::u16string();
    DWORD units = static_cast<DWORD>(std::min<size_t>(bufferUnits, MAXDWORD));
    std::vector<wchar_t> buffer(units);
    DWORD got = GetPrivateProfileStringW(Wide(section), Wide(key), Wide(fallback), buffer.data(), units, Wide(path));
    // `units` is at least 1 here, so the subtraction can't wrap; with exactly 1 the result is
    // empty.
    return FromWide(buffer.data(), std::min(got, units - 1));
}

// Wide never passes null, which this API would take as an order to delete. An empty value is
// therefore stored as an empty entry and the key stays.
bool OsProfileWriteString(const std::u16string& section, const std::u16string& key, const std::u16string& value,
                          const std::u16string& path) {
    return WritePrivateProfileStringW(Wide(section), Wide(key), Wide(value), Wide(path)) != FALSE;
}

// --- code patching ---------------------------------------------------------

// Game addresses are 32-bit numbers; the 64-bit check build only compiles
// these.
static void* CodePointer(uint32_t address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }

// First step of a patch: make writable, change the bytes, flush the instruction cache, restore.
// `oldProtect` is set only on success and is what OsRestoreProtection needs. Windows changes whole
// pages, so 5 bytes at 0x401FFE affect the pages at 0x401000 and 0x402000.
bool OsMakeCodeWritable(uint32_t address, size_t size, uint32_t& oldProtect) {
    DWORD old = 0;
    if (!VirtualProtect(CodePointer(address), size, PAGE_EXECUTE_READWRITE, &old)) return false;
    oldProtect = old;
    return true;
}

void OsRestoreProtection(uint32_t address, size_t size, uint32_t oldProtect) {
    // VirtualProtect fails when it has nowhere to store the previous protection, so the variable
    // is required although its value is not used.
    DWORD previous = 0;
    VirtualProtect(CodePointer(address), size, oldProtect, &previous);
}

// Needed after code bytes change, or the processor may go on running instructions it fetched
// earlier.
void OsFlushInstructionCache(uint32_t address, size_t size) {
    FlushInstructionCache(GetCurrentProcess(), CodePointer(address), size);
}

// --- files written whole and replaced, the save files ----------------------

FileHandle OsOpenFileForReading(const std::u16string& path) {
    // Sharing delete access as well lets the file be renamed or deleted while this handle is open.
    HANDLE file = CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // INVALID_HANDLE_VALUE is not null, so it is translated and callers can test the handle
    // against null.
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

bool OsFileSize(FileHandle file, uint64_t& size) {
    LARGE_INTEGER value{};
    if (!GetFileSizeEx(static_cast<HANDLE>(file), &value) || value.QuadPart < 0) return false;
    size = static_cast<uint64_t>(value.QuadPart);
    return true;
}

// May deliver less than asked, and at most 1 GiB a call, so a full read takes a loop. True with
// `got` at 0 means the end of the file, or that `size` was 0.
bool OsReadFile(FileHandle file, void* buffer, size_t size, size_t& got) {
    DWORD read = 0;
    got = 0;
    if (!ReadFile(static_cast<HANDLE>(file), buffer, static_cast<DWORD>(std::min(size, kMaxIoChunk)), &read, nullptr)) {
        return false;
    }
    got = read;
    return true;
}

FileHandle OsCreateFileForWriting(const std::u16string& path) {
    // An existing file is emptied as soon as it is opened, before anything has been written.
    HANDLE file = CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

bool OsWriteFile(FileHandle file, const void* data, size_t size) {
    return WriteAll(static_cast<HANDLE>(file), data, size);
}

// OsWriteFile may leave data in the system's cache; this waits until it has been passed to the
// disk. The handle needs write access.
bool OsFlushFile(FileHandle file) { return FlushFileBuffers(static_cast<HANDLE>(file)) != FALSE; }

bool OsCloseFile(FileHandle file) { return CloseHandle(static_cast<HANDLE>(file)) != FALSE; }

// Unlike OsCopyFileNoOverwrite, an existing target is overwritten.
bool OsCopyFileReplacing(const std::u16string& from, const std::u16string& to, std::string& error) {
    if (CopyFileW(Wide(from), Wide(to), FALSE)) return true;
    error = "copy_file: " + WideToUtf8(from) + " -> " + WideToUtf8(to) + ": " + SystemMessage(GetLastError());
    return false;
}

bool OsMoveFileReplacing(const std::u16string& from, const std::u16string& to) {
    // Returns only after the move has reached the disk. Copying is not allowed as a substitute, so
    // a file can't be moved to another volume this way.
    return MoveFileExW(Wide(from), Wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

// Call it directly after the failed operation and on the same thread: the code is kept per thread
// and later calls may replace it.
std::string OsLastFileError() { return SystemMessage(GetLastError()); }

bool OsDeleteFile(const std::u16string& path, std::string& error) {
    if (DeleteFileW(Wide(path))) return true;
    const DWORD code = GetLastError();
    // The goal is that the file is gone, so one already absent counts as success. A missing parent
    // folder has another code and is reported.
    if (code == ERROR_FILE_NOT_FOUND) return true;
    error = "remove: " + WideToUtf8(path) + ": " + SystemMessage(code);
    return false;
}

// Windows refuses a folder that still has entries, so contents are never deleted along with it. A
// missing folder is an error here, unlike in OsDeleteFile.
bool OsRemoveEmptyFolder(const std::u16string& path, std::string& error) {
    if (RemoveDirectoryW(Wide(path))) return true;
    error = "remove: " + WideToUtf8(path) + ": " + SystemMessage(GetLastError());
    return false;
}

// Adds to `out` without clearing it. On false, entries found before the error may already have
// been added.
bool OsListDirectory(const std::u16string& folder, std::vector<DirectoryEntry>& out) {
    std::u16string pattern = folder;
    if (!pattern.empty() && pattern.back() != u'\\' && pattern.back() != u'/') pattern += u'\\';
    pattern += u'*';
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(Wide(pattern), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool complete = true;
    for (;;) {
        std::u16string name = FromWide(found.cFileName, wcslen(found.cFileName));
        if (name != u"." && name != u"..") {
            const bool regular = (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
            out.push_back(DirectoryEntry{std::move(name), regular});
        }
        if (!FindNextFileW(search, &found)) {
            // FindNextFileW returns false at the end and on an error alike; only this code means
            // that the listing is whole.
            complete = GetLastError() == ERROR_NO_MORE_FILES;
            break;
        }
    }
    FindClose(search);
    return complete;
}

bool OsFileWriteTime(const std::u16string& path, uint64_t& time) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &data)) return false;
    // Joins the halves of a FILETIME, 100-ns intervals since 1601 in UTC: high 1 and low 5 give
    // 4294967301. Without the cast the shift would drop the high half.
    time = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return true;
}

bool OsGetCurrentDirectory(std::u16string& out) {
    DWORD units = GetCurrentDirectoryW(0, nullptr);  // the size with its terminator
    if (units == 0) return false;
    std::vector<wchar_t> buffer(units);
    DWORD got = GetCurrentDirectoryW(units, buffer.data());
    // On success the count excludes the terminator and is below `units`. A larger one means the
    // directory changed to a longer path between the two calls, and the buffer was not filled.
    if (got == 0 || got >= units) return false;
    out = FromWide(buffer.data(), got);
    return true;
}

// Converts from the system's ANSI code page, first to measure and then to fill. Empty input, input
// longer than an int can count and a failed conversion all give an empty string.
std::u16string OsAnsiToWide(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return std::u16string();
    int size = static_cast<int>(bytes.size());
    // With an explicit byte count no terminator is added, so `units` is exactly the text's length.
    int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    if (units <= 0) return std::u16string();
    std::vector<wchar_t> buffer(static_cast<size_t>(units));
    units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, buffer.data(), units);
    if (units <= 0) return std::u16string();
    return FromWide(buffer.data(), static_cast<size_t>(units));
}

uint64_t OsUnixTimeSeconds() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // 100-ns intervals since 1601-01-01; 11644473600 s lie between 1601 and 1970.
    uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    constexpr uint64_t kTicksPerSecond = 10000000;
    constexpr uint64_t kSecondsFrom1601To1970 = 11644473600ull;
    uint64_t seconds = ticks / kTicksPerSecond;
    // A clock set before 1970 gives 0, where the unsigned subtraction would wrap. With
    // 116444736010000000 ticks, `seconds` is 11644473601 and the result is 1.
    return seconds > kSecondsFrom1601To1970 ? seconds - kSecondsFrom1601To1970 : 0;
}

}  // namespace host
