// Operating-system half of the host seam.
//
// Every call the logic makes into Windows goes through these free functions.
// Two implementations exist, chosen at link time: runtime/host/win32/ (the
// real Windows services, both Windows builds) and sim/ (a substitute over a
// folder on disk with a simulated clock, used natively by tests and the
// simulator). Paths are Windows paths in UTF-16 (see runtime/paths.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Opaque module handle as Windows hands it out (HMODULE). Null stands for the
// process's executable where a function says so.
using ModuleHandle = void*;

// --- modules and process ---------------------------------------------------

// GetModuleHandleW(name) != null.
bool OsIsModuleLoaded(const std::u16string& name);
// GetModuleHandleW(null) as a 32-bit number (the main module's base).
uint32_t OsMainModuleBase();
// GetModuleFileNameW with a 32768-unit buffer; module null = the executable.
// False when the call fails or the function is unavailable.
bool OsGetModuleFileName(ModuleHandle module, std::u16string& out);
uint32_t OsCurrentProcessId();
// The process id owning the foreground window (0 when there is none).
uint32_t OsForegroundWindowProcessId();
// DisableThreadLibraryCalls for this module.
void OsDisableThreadNotifications(ModuleHandle module);
// The calling thread runs below the game's threads from now on
// (SetThreadPriority below normal): a background worker woken by the game's
// thread then waits for a free core instead of taking the game's.
void OsLowerCurrentThreadPriority();

// --- clock -----------------------------------------------------------------

uint32_t OsTickCount();    // GetTickCount, wraps every 49.7 days
uint64_t OsTickCount64();  // GetTickCount64

// --- single instance -------------------------------------------------------

enum class MutexResult : uint8_t { Created, AlreadyExists, Failed };
// CreateMutexW(no security attributes, not owned, name). On AlreadyExists the
// handle is closed again; on Created the handle is held for the life of the
// process and returned through `handle`.
MutexResult OsCreateNamedMutex(const std::u16string& name, void*& handle);

// --- diagnostics -----------------------------------------------------------

void OsDebugOutput(const std::u16string& text);  // OutputDebugStringW

// --- folders and files -----------------------------------------------------

// GetTempPathW with a 260-unit buffer; false on failure.
bool OsGetTempPath(std::u16string& out);
// Appends bytes to a file, creating it (open-always, shared read and write).
// False when the file cannot be opened or the write fails.
bool OsAppendToFile(const std::u16string& path, const void* data, size_t size);
bool OsPathExists(const std::u16string& path);
bool OsIsRegularFile(const std::u16string& path);
// What is at a path (GetFileAttributesW). Missing only when the system says
// the file or a folder on its way is not found; any other error (no access, a
// drive not ready, a broken name) is Failed, with "<operation>: <path>:
// <reason>" in `error`, so that a caller never takes a file it cannot see for
// one that is not there.
enum class PathStatus : uint8_t { Missing, File, Folder, Failed };
PathStatus OsPathStatus(const std::u16string& path, const char* operation, std::string& error);
// Creates a folder and all missing parents. False with a reason on failure.
bool OsCreateDirectories(const std::u16string& path, std::string& error);
enum class CopyResult : uint8_t { Copied, TargetExists, Failed };
// Copies without overwriting an existing target.
CopyResult OsCopyFileNoOverwrite(const std::u16string& from, const std::u16string& to, std::string& error);
// Creates or truncates a file and writes the bytes; false on any failure.
bool OsWriteNewFile(const std::u16string& path, const void* data, size_t size);
// Reads a whole file; false when it cannot be opened or read.
bool OsReadWholeFile(const std::u16string& path, std::string& out);

// --- private-profile settings ----------------------------------------------

// GetPrivateProfileIntW: a missing key gives `fallback`; a signed number keeps
// its sign.
int32_t OsProfileGetInt(const std::u16string& section, const std::u16string& key, int32_t fallback,
                        const std::u16string& path);
// GetPrivateProfileStringW into a buffer of `bufferUnits` units (the result is
// cut to bufferUnits - 1 units).
std::u16string OsProfileGetString(const std::u16string& section, const std::u16string& key,
                                  const std::u16string& fallback, size_t bufferUnits, const std::u16string& path);
// WritePrivateProfileStringW; false on failure.
bool OsProfileWriteString(const std::u16string& section, const std::u16string& key, const std::u16string& value,
                          const std::u16string& path);

// --- code patching ---------------------------------------------------------

// VirtualProtect to PAGE_EXECUTE_READWRITE; the old protection is returned
// through `oldProtect` for OsRestoreProtection.
bool OsMakeCodeWritable(uint32_t address, size_t size, uint32_t& oldProtect);
void OsRestoreProtection(uint32_t address, size_t size, uint32_t oldProtect);
void OsFlushInstructionCache(uint32_t address, size_t size);

// --- files written whole and replaced, the save files ----------------------

// An open file (a Windows HANDLE); null stands for none.
using FileHandle = void*;

// CreateFileW for reading, shared for reading, writing and deleting by
// others, existing files only; null when it cannot be opened (missing, a
// folder, no access).
FileHandle OsOpenFileForReading(const std::u16string& path);
// GetFileSizeEx: the open file's size in bytes; false when it cannot be had.
bool OsFileSize(FileHandle file, uint64_t& size);
// ReadFile of up to `size` bytes; `got` is 0 at the end of the file. False
// on a read error.
bool OsReadFile(FileHandle file, void* buffer, size_t size, size_t& got);
// CreateFileW for writing, created or truncated, shared for reading and
// writing by others; null when it cannot be opened.
FileHandle OsCreateFileForWriting(const std::u16string& path);
// WriteFile of all the bytes; false when any is not written.
bool OsWriteFile(FileHandle file, const void* data, size_t size);
// FlushFileBuffers: the bytes written so far are on the disk.
bool OsFlushFile(FileHandle file);
// CloseHandle; false when closing reports an error.
bool OsCloseFile(FileHandle file);
// CopyFileW(from, to, overwrite): an existing target is replaced. False with
// "copy_file: <from> -> <to>: <reason>" on failure.
bool OsCopyFileReplacing(const std::u16string& from, const std::u16string& to, std::string& error);
// MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH):
// `to` is replaced in one step and the move is on the disk when it returns.
bool OsMoveFileReplacing(const std::u16string& from, const std::u16string& to);
// The system's text for the last file call of this thread that failed
// (OsCreateFileForWriting, OsWriteFile, OsFlushFile, OsCloseFile,
// OsMoveFileReplacing), e.g. "There is not enough space on the disk. (112)";
// taken right after the failed call, before any other file call.
std::string OsLastFileError();
// DeleteFileW: removes a file. False with "remove: <path>: <reason>" on
// failure; a file that is already gone counts as removed.
bool OsDeleteFile(const std::u16string& path, std::string& error);
// RemoveDirectoryW: removes an empty folder. False with "remove: <path>:
// <reason>" on failure (also when the folder still holds anything).
bool OsRemoveEmptyFolder(const std::u16string& path, std::string& error);
// One entry of a folder listing.
struct DirectoryEntry {
    std::u16string name;  // the file name, without the folder
    bool regularFile = false;
};
// Lists a folder (FindFirstFileW over folder\*); "." and ".." are left out.
// False when the folder cannot be listed, or the listing broke off: the
// entries read until then are kept. Never throws.
bool OsListDirectory(const std::u16string& folder, std::vector<DirectoryEntry>& out);
// When a file was last written (GetFileAttributesExW's last write time), in
// 100-nanosecond units since 1601-01-01 UTC; false when the system cannot say.
// A move keeps a file's time; a copy made by Explorer or CopyFileW keeps its
// source's.
bool OsFileWriteTime(const std::u16string& path, uint64_t& time);
// GetCurrentDirectoryW; false on failure.
bool OsGetCurrentDirectory(std::u16string& out);
// MultiByteToWideChar from the ANSI code page (CP_ACP); empty when the bytes
// give no characters.
std::u16string OsAnsiToWide(std::string_view bytes);
// The current time as whole seconds since 1970-01-01 00:00 UTC.
uint64_t OsUnixTimeSeconds();

}  // namespace host
