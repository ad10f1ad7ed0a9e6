// The Windows half of the host seam on the real Windows services, run under
// wine64 by scripts/win64_check: the two logs, the single-instance mutex,
// folders and files, module and code-patching calls, the private-profile
// settings compared with the simulated platform's reader and writer
// (sim/sim_ini.h) on the same bytes, GDI text, clip playback, the keyboard
// state and the Direct3D 9 quads.
//
// A self-contained program: every failed check prints its file and line, and
// the exit code is non-zero when any check failed.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/settings.h"
#include "runtime/text_encoding.h"
#include "world/archive.h"
#include "world/archive_files.h"
#include "world/profiles.h"
#include "sim/sim_ini.h"
#include "tests/win32/images_pad_check.h"
#include "tests/win32/media_input_check.h"
#include "tests/win32/text_raster_check.h"

namespace {

// Counts only the checks that pass through Check in this file. The Run... functions called from
// wmain keep their own counters and return just their failures, which wmain adds to failureCount.
// The last line printed can therefore show more failures than checks made here could explain.
int checkCount = 0;
int failureCount = 0;

// Renders bytes as a quoted literal so that two values which look alike on a terminal can still be
// told apart in a failure message. CR, LF, quotes and backslashes get their usual escapes, and
// other bytes outside printable ASCII become hex. The bytes 61 00 0D, for example, come out as
// "a\x00\r".
std::string Show(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        // The cast matters where char is signed: byte FF would otherwise be -1, and %X would print
        // it as FFFFFFFF instead of FF.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7F) {
            // Holds a backslash, an x, two hex digits and the terminator, which is 5 of the 8
            // bytes.
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}
std::string Show(const std::string& bytes) { return Show(std::string_view(bytes)); }
// A string literal converts equally well to std::string_view and to std::string, so without this
// overload CHECK_EQ(error, "") would be an ambiguous call.
std::string Show(const char* text) { return Show(std::string_view(text)); }
// The text is turned into UTF-8 first and then escaped byte by byte, so a letter outside ASCII
// appears as its UTF-8 bytes. The letter U+0416 is shown as u"\xD0\x96".
std::string Show(const std::u16string& text) {
    std::string out = "u";
    out += Show(WideToUtf8(text));
    return out;
}
std::string Show(int32_t value) { return std::to_string(value); }
std::string Show(uint32_t value) { return std::to_string(value); }
// On Windows DWORD is unsigned long, a type distinct from uint32_t although it has the same width.
// Without this overload, showing info.Protect in TestCodePatching would be ambiguous between the
// two above.
std::string Show(unsigned long value) { return std::to_string(value); }
std::string Show(host::MutexResult r) {
    switch (r) {
        case host::MutexResult::Created:
            return "Created";
        case host::MutexResult::AlreadyExists:
            return "AlreadyExists";
        case host::MutexResult::Failed:
            return "Failed";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new enumerator is not handled here.
    return "?";
}
std::string Show(host::CopyResult r) {
    switch (r) {
        case host::CopyResult::Copied:
            return "Copied";
        case host::CopyResult::TargetExists:
            return "TargetExists";
        case host::CopyResult::Failed:
            return "Failed";
    }
    return "?";
}

// All the CHECK macros end here. A failure is counted and printed but does not stop the program,
// so later checks still run. The result is returned so that a caller can skip steps that make no
// sense after a failure, as TestCodePatching does when it gets no page. The context is printed
// only when it is not empty.
bool Check(bool ok, const char* expression, const char* file, int line, const std::string& context) {
    ++checkCount;
    if (!ok) {
        ++failureCount;
        std::printf("%s:%d: CHECK failed: %s%s%s\n", file, line, expression, context.empty() ? "" : " -- ",
                    context.c_str());
    }
    return ok;
}

// Compares first and builds the message only on a mismatch. The two types may differ, which lets a
// std::string be compared with a literal. Both types still need a Show overload even if the check
// always passes, because the template is compiled with both calls in it.
template <typename A, typename B>
bool CheckEqual(const A& actual, const B& expected, const char* expression, const char* file, int line,
                const std::string& context) {
    bool ok = actual == expected;
    std::string detail;
    if (!ok) {
        detail = "got " + Show(actual) + ", expected " + Show(expected);
        if (!context.empty()) detail += " [" + context + "]";
    }
    return Check(ok, expression, file, line, detail);
}

// The macros exist to capture the expression's text and the caller's file and line. Each argument
// is evaluated exactly once, which matters because many conditions create files or handles. The
// context is evaluated even when the check passes, and in no fixed order relative to the
// condition. Passing the plain variable `error` works because it is bound by reference and read
// only after the call has filled it; a new string built from it inside the macro might be made too
// early.
#define CHECK(cond) Check((cond), #cond, __FILE__, __LINE__, std::string())
#define CHECK_CTX(cond, context) Check((cond), #cond, __FILE__, __LINE__, (context))
#define CHECK_EQ(actual, expected) CheckEqual((actual), (expected), #actual " == " #expected, __FILE__, __LINE__, "")
#define CHECK_EQ_CTX(actual, expected, context) \
    CheckEqual((actual), (expected), #actual " == " #expected, __FILE__, __LINE__, (context))

// "[section] key" for a failure message.
std::string Where(const char16_t* section, const char16_t* key) {
    std::string out = "[";
    out += WideToUtf8(section);
    out += "] ";
    out += WideToUtf8(key);
    return out;
}

// Both types are 16 bits wide on Windows, so the same units can be handed to the W functions. The
// pointer belongs to `text`: a temporary, as in W(PathJoin(...)), lasts only until the end of the
// full expression that makes the call.
const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

std::u16string Decimal(uint32_t value) { return Utf8ToWide(std::to_string(value)); }

bool EndsWithNoCase(const std::u16string& text, std::u16string_view tail) {
    // Must come before the substr below. With a text shorter than the tail, the unsigned
    // subtraction would wrap round to a huge position and substr would throw.
    if (text.size() < tail.size()) return false;
    return PathsEqualNoCase(std::u16string_view(text).substr(text.size() - tail.size()), tail);
}

// Works depth first, because Windows removes only an empty folder: the entries go through a
// recursive call, then the folder itself is removed. A path that does not exist is simply left, so
// wmain can call this before the folder has ever been made.
void RemoveTree(const std::u16string& path) {
    DWORD attributes = GetFileAttributesW(W(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW(W(path));
        return;
    }
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(W(PathJoin(path, u"*")), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::u16string name(reinterpret_cast<const char16_t*>(entry.cFileName));
            // A folder listing includes the folder itself and its parent. Following "." would
            // recurse without end, and following ".." would delete outside the tree.
            if (name != u"." && name != u"..") RemoveTree(PathJoin(path, name));
        } while (FindNextFileW(find, &entry));
        // Closed before the folder is removed, since the search holds a handle on that folder.
        FindClose(find);
    }
    RemoveDirectoryW(W(path));
}

// The bytes of a file, or nothing when it cannot be read.
std::optional<std::string> ReadBytes(const std::u16string& path) {
    // Keeps an unreadable file apart from an empty one. Callers mostly turn the missing value into
    // "<unreadable>", so a failed read shows up as a plain mismatch instead of passing for empty
    // content.
    std::string bytes;
    if (!host::OsReadWholeFile(path, bytes)) return std::nullopt;
    return bytes;
}

// --- the two logs ----------------------------------------------------------

void TestStartupLogIsUtf16WithoutBom(const std::u16string& temp) {
    // This log has a fixed name directly in the temporary folder, not in the private `work`
    // folder. The test therefore removes it itself: first because the log is appended to and old
    // lines would come before the expected bytes, and again at the end because RemoveTree(work)
    // does not reach it.
    std::u16string path = PathJoin(temp, u"Mirevale-Startup.log");
    DeleteFileW(W(path));
    CHECK(!host::OsPathExists(path));

    // The same line is written twice to show that the second call adds to the first and that
    // neither puts a byte-order mark in front.
    AppendStartupLog(u"abc\r\n");
    AppendStartupLog(u"abc\r\n");
    // A letter outside Latin-1 shows the units are written whole, low byte first.
    AppendStartupLog(u"\u0416\r\n");

    static constexpr char kExpected[] =
        "a\0b\0c\0\r\0\n\0"
        "a\0b\0c\0\r\0\n\0"
        "\x16\x04\r\0\n\0";
    std::optional<std::string> bytes = ReadBytes(path);
    CHECK(bytes.has_value());
    // The length has to be given, since the expected text is full of zero bytes and would
    // otherwise end after the first "a". The array holds 10 + 10 + 6 bytes plus the literal's own
    // terminator, which the - 1 leaves out.
    if (bytes) CHECK_EQ(*bytes, std::string(kExpected, sizeof(kExpected) - 1));
    DeleteFileW(W(path));
}

void TestLogLineFormat(const std::u16string& work) {
    // The log's folder is a global that the rest of the program shares, so it is pointed into
    // `work` for this test and put back on the last line. An early return added in between would
    // leave later log lines going to the test folder.
    std::u16string saved = stateDirectory;
    stateDirectory = PathJoin(work, u"state");
    std::string error;
    CHECK(host::OsCreateDirectories(stateDirectory, error));

    AppendLogLine("HOOK OK: x");
    AppendLogLine("HOOK OK: x");

    std::optional<std::string> bytes = ReadBytes(PathJoin(stateDirectory, u"Mirevale.log"));
    CHECK(bytes.has_value());
    std::string text = bytes.value_or("");
    // Every line is "<milliseconds> <text>" and CR LF, nothing else.
    std::vector<std::string> lines;
    // Cuts the text at each CR LF. For a first line "12 HOOK OK: x" the pair is found at 13, the
    // line is the 13 characters before it, and the next search starts at 15.
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        // Leaving the loop here is necessary: npos + 2 wraps round to 1, and the loop would go
        // over the same text again.
        if (!CHECK_CTX(end != std::string::npos, "line without CR LF: " + Show(text.substr(pos)))) break;
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    // The cast picks a Show overload. On 64-bit Windows size_t is unsigned long long, which would
    // be ambiguous among the 32-bit ones. The sizes in TestFileReplacement are cast for the same
    // reason.
    CHECK_EQ(static_cast<uint32_t>(lines.size()), 2u);
    for (const std::string& line : lines) {
        // The time changes from run to run, so only its form is checked: at least one digit, then
        // exactly the rest. In "12 HOOK OK: x" two digits are counted and " HOOK OK: x" is
        // compared.
        size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        CHECK_CTX(digits > 0, Show(line));
        CHECK_EQ_CTX(line.substr(digits), std::string(" HOOK OK: x"), Show(line));
    }
    stateDirectory = saved;
}

// --- single instance -------------------------------------------------------

void TestNamedMutex() {
    // The process id keeps two runs at the same time from meeting on one name, which would turn
    // the expected Created into AlreadyExists.
    std::u16string name = u"Local\\Mirevale-runtime-" + Decimal(host::OsCurrentProcessId());
    int sentinel = 0;

    void* first = nullptr;
    CHECK_EQ(host::OsCreateNamedMutex(name, first), host::MutexResult::Created);
    CHECK(first != nullptr);

    // Starts as a non-null address so that the null check below proves the call cleared the
    // result. Starting from nullptr, a call that never touched it would pass as well. `clash`
    // further down is set up the same way.
    void* second = &sentinel;
    CHECK_EQ(host::OsCreateNamedMutex(name, second), host::MutexResult::AlreadyExists);
    CHECK(second == nullptr);

    // Once the first holder closes, the name is free again: the refused call
    // kept no handle open.
    if (first != nullptr) CloseHandle(first);
    void* third = nullptr;
    CHECK_EQ(host::OsCreateNamedMutex(name, third), host::MutexResult::Created);
    if (third != nullptr) CloseHandle(third);

    // A name taken by an object of another kind cannot become a mutex.
    std::u16string eventName = u"Local\\Mirevale-wst-event-" + Decimal(host::OsCurrentProcessId());
    // The event has to stay open until the mutex call has been made, because a named object
    // disappears with its last handle and the name would then be free for a mutex.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, W(eventName));
    CHECK(event != nullptr);
    void* clash = &sentinel;
    CHECK_EQ(host::OsCreateNamedMutex(eventName, clash), host::MutexResult::Failed);
    CHECK(clash == nullptr);
    if (event != nullptr) CloseHandle(event);
}

// --- folders and files -----------------------------------------------------

void TestFolderAndFileServices(const std::u16string& work) {
    std::string error;
    std::u16string nested = PathJoin(work, u"a\\b\\c");
    // Holds because wmain starts from an emptied `work` folder. The call that follows has to make
    // all three levels at once.
    CHECK(!host::OsPathExists(nested));
    CHECK(host::OsCreateDirectories(nested, error));
    CHECK_EQ(error, "");
    CHECK(host::OsPathExists(nested));
    CHECK(!host::OsIsRegularFile(nested));
    CHECK(host::OsCreateDirectories(nested, error));                        // already there
    CHECK(host::OsCreateDirectories(PathJoin(work, u"a\\d\\e\\"), error));  // trailing separator
    CHECK(host::OsPathExists(PathJoin(work, u"a\\d\\e")));

    // Write and read back, bytes of every kind.
    const std::string content("\0\x01\xFFMirevale\r\n\x80", 14);
    std::u16string file = PathJoin(work, u"a\\data.bin");
    CHECK(!host::OsPathExists(file));
    CHECK(!host::OsIsRegularFile(file));
    // The content begins with a zero byte and holds CR LF and bytes above 7F, so reading it back
    // unchanged shows that the length is respected and that no text translation takes place.
    CHECK(host::OsWriteNewFile(file, content.data(), content.size()));
    CHECK(host::OsPathExists(file));
    CHECK(host::OsIsRegularFile(file));
    CHECK_EQ(ReadBytes(file).value_or("<unreadable>"), content);
    // What is at a path: only a missing file or folder counts as missing.
    CHECK(host::OsPathStatus(file, "exists", error) == host::PathStatus::File);
    CHECK(host::OsPathStatus(nested, "exists", error) == host::PathStatus::Folder);
    CHECK(host::OsPathStatus(PathJoin(work, u"a\\none.bin"), "exists", error) == host::PathStatus::Missing);
    CHECK(host::OsPathStatus(PathJoin(work, u"none\\none.bin"), "exists", error) == host::PathStatus::Missing);
    // Checks that the two Missing answers above left no error text. It has to stand before the
    // next call, which fills `error`.
    CHECK_EQ(error, "");
    // The character | is not allowed in a Windows file name, so this lookup fails for a reason
    // other than "not found" and must not be reported as Missing. The second argument comes back
    // as the prefix of the error text.
    CHECK(host::OsPathStatus(PathJoin(work, u"a\\bad|name"), "exists", error) == host::PathStatus::Failed);
    CHECK(error.rfind("exists: ", 0) == 0);
    // A second write replaces the whole file.
    CHECK(host::OsWriteNewFile(file, "xy", 2));
    CHECK_EQ(ReadBytes(file).value_or("<unreadable>"), "xy");
    // Puts the original bytes back, since the copy checks below compare against `content`.
    CHECK(host::OsWriteNewFile(file, content.data(), content.size()));
    std::u16string empty = PathJoin(work, u"a\\empty.bin");
    CHECK(host::OsWriteNewFile(empty, "", 0));
    CHECK_EQ(ReadBytes(empty).value_or("<unreadable>"), "");

    // Copy without overwriting.
    std::u16string copy = PathJoin(work, u"a\\b\\copy.bin");
    error.clear();
    CHECK_EQ(host::OsCopyFileNoOverwrite(file, copy, error), host::CopyResult::Copied);
    CHECK_EQ(ReadBytes(copy).value_or("<unreadable>"), content);
    // The source is changed before the second copy so that an overwrite would be visible: the copy
    // must still hold the old content.
    CHECK(host::OsWriteNewFile(file, "changed", 7));
    CHECK_EQ(host::OsCopyFileNoOverwrite(file, copy, error), host::CopyResult::TargetExists);
    CHECK_EQ(ReadBytes(copy).value_or("<unreadable>"), content);
    // An existing target is an ordinary answer with its own result value, not a fault, so the
    // error text stays as empty as it was cleared above.
    CHECK_EQ(error, "");
    CHECK_EQ(host::OsCopyFileNoOverwrite(PathJoin(work, u"missing.bin"), PathJoin(work, u"a\\other.bin"), error),
             host::CopyResult::Failed);
    CHECK_CTX(error.starts_with("copy_file: "), error);
    CHECK(!host::OsPathExists(PathJoin(work, u"a\\other.bin")));

    // A folder cannot be made where a file stands, nor below one.
    error.clear();
    CHECK(!host::OsCreateDirectories(file, error));
    CHECK_CTX(error.starts_with("create_directories: "), error);
    // Cleared again so that the prefix found below can only come from the second refusal.
    error.clear();
    CHECK(!host::OsCreateDirectories(PathJoin(file, u"sub"), error));
    CHECK_CTX(error.starts_with("create_directories: "), error);

    // Appending creates the file, then adds to its end.
    std::u16string appended = PathJoin(work, u"a\\appended.txt");
    CHECK(host::OsAppendToFile(appended, "ab", 2));
    CHECK(host::OsAppendToFile(appended, "cd", 2));
    CHECK_EQ(ReadBytes(appended).value_or("<unreadable>"), "abcd");
    // Appending creates a missing file but not a missing folder.
    CHECK(!host::OsAppendToFile(PathJoin(work, u"no-such-folder\\x.txt"), "ab", 2));

    std::u16string missing = PathJoin(work, u"a\\missing.bin");
    // A failed read must leave the caller's string as it was. The non-empty start value makes a
    // cleared string show.
    std::string untouched = "before";
    CHECK(!host::OsReadWholeFile(missing, untouched));
    CHECK_EQ(untouched, "before");
    CHECK(!host::OsPathExists(missing));
    CHECK(!host::OsIsRegularFile(missing));
}

// --- modules and code patching ---------------------------------------------

void TestModuleServices() {
    std::u16string exe;
    // A null module stands for the running program, so the next check depends on the executable
    // being named win_services_test.exe and has to change along with that name.
    CHECK(host::OsGetModuleFileName(nullptr, exe));
    CHECK_CTX(EndsWithNoCase(exe, u"\\win_services_test.exe"), Show(exe));
    std::u16string kernel;
    CHECK(host::OsGetModuleFileName(GetModuleHandleW(L"kernel32.dll"), kernel));
    CHECK_CTX(EndsWithNoCase(kernel, u"\\kernel32.dll"), Show(kernel));
    CHECK(host::OsIsModuleLoaded(u"kernel32.dll"));
    CHECK(!host::OsIsModuleLoaded(u"mirevale-not-loaded.dll"));
    uint32_t base = host::OsMainModuleBase();
    CHECK(base != 0);
    CHECK_EQ(base % 0x10000u, 0u);  // images load on 64 KiB boundaries
}

// Follows one patch from start to finish on a page of its own: make the code writable, store a
// byte, flush, restore the protection. The system is asked for the page's actual protection after
// each change, so the test does not rely on the return values alone.
void TestCodePatching() {
    // The patch calls take 32-bit addresses, so the page must lie below 4 GiB.
    void* page = nullptr;
    // VirtualAlloc returns null when the address asked for is taken, so the loop moves on by 16
    // MiB, from 0x10000000 up to 0x7F000000. That is at most 112 attempts, all below 2 GiB, and
    // the cast to 32 bits further down loses nothing.
    for (uintptr_t at = 0x10000000; at < 0x80000000 && page == nullptr; at += 0x01000000) {
        page = VirtualAlloc(reinterpret_cast<void*>(at), 4096, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READ);
    }
    if (!CHECK(page != nullptr)) return;
    // Sixteen bytes into the page, so the calls get an address that is not on a page boundary,
    // while the protection they change applies to the whole page.
    uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page)) + 16;
    MEMORY_BASIC_INFORMATION info{};

    uint32_t old = 0;
    CHECK(host::OsMakeCodeWritable(address, 5, old));
    CHECK_EQ(old, static_cast<uint32_t>(PAGE_EXECUTE_READ));
    VirtualQuery(page, &info, sizeof(info));
    CHECK_EQ(info.Protect, static_cast<unsigned long>(PAGE_EXECUTE_READWRITE));
    // If the page were still read-only this store would fault and end the program. Volatile makes
    // the compiler really write the byte now and really read it again after the protection is
    // restored.
    static_cast<volatile uint8_t*>(page)[16] = 0xC3;
    host::OsFlushInstructionCache(address, 5);
    // `old` must be the value that OsMakeCodeWritable handed out: it is what brings the page back
    // to execute-read.
    host::OsRestoreProtection(address, 5, old);
    VirtualQuery(page, &info, sizeof(info));
    CHECK_EQ(info.Protect, static_cast<unsigned long>(PAGE_EXECUTE_READ));
    CHECK_EQ(static_cast<uint32_t>(static_cast<volatile uint8_t*>(page)[16]), 0xC3u);

    // MEM_RELEASE requires a size of 0 and gives back the whole reservation. The address is then
    // unmapped, and changing its protection must be refused.
    VirtualFree(page, 0, MEM_RELEASE);
    uint32_t unused = 0;
    CHECK(!host::OsMakeCodeWritable(address, 5, unused));
}

// --- files written whole and replaced, the save files ------------------------

std::string ReadAll(const std::u16string& path) {
    // Unlike ReadBytes, this gives an empty string for a file that cannot be read. It suits only
    // comparisons with a non-empty text, because an expected empty one would also match a missing
    // file.
    std::string bytes;
    host::OsReadWholeFile(path, bytes);
    return bytes;
}

void TestFileReplacement(const std::u16string& work) {
    // Nothing in this test creates this folder, so the first save has to do it. The later steps
    // write into it directly and depend on that save having run.
    const std::u16string folder = PathJoin(work, u"worlds\\0123456789abcdef0123456789abcdef");
    const std::u16string checkpoint = PathJoin(folder, u"checkpoint.dat");
    // The two worlds differ in honor and in a person record, so their archive texts differ and a
    // mix-up of checkpoint and backup would be noticed. The texts are produced straight from the
    // worlds, not read back from saved files.
    World first = ConstructWorld();
    AddPersonRecord(first, 1);
    first.honor = 10;
    World second = ConstructWorld();
    second.honor = 20;
    std::string firstText;
    std::string secondText;
    WriteArchive(first, firstText);
    WriteArchive(second, secondText);

    // The checkpoint goes through its temporary file; the old one becomes the backup.
    SaveWorldFileAtomic(checkpoint, first);
    CHECK_EQ(ReadAll(checkpoint), firstText);
    // The first save finds no older checkpoint, so there is nothing to keep as a backup. Only the
    // second save below produces one, holding the first world.
    CHECK(!host::OsPathExists(checkpoint + u".bak"));
    SaveWorldFileAtomic(checkpoint, second);
    CHECK_EQ(ReadAll(checkpoint), secondText);
    CHECK_EQ(ReadAll(checkpoint + u".bak"), firstText);
    CHECK(!host::OsPathExists(checkpoint + u".tmp"));
    CHECK_EQ(ReadCheckpointFile(checkpoint).honor, 20);

    // The move replaces an existing target.
    const std::u16string moved = PathJoin(folder, u"moved.tmp");
    host::FileHandle writer = host::OsCreateFileForWriting(moved);
    if (CHECK(writer != nullptr)) {
        CHECK(host::OsWriteFile(writer, "new", 3));
        CHECK(host::OsFlushFile(writer));
        // Closed before the move, since Windows refuses to move a file that is held open without
        // delete sharing.
        CHECK(host::OsCloseFile(writer));
    }
    CHECK(host::OsMoveFileReplacing(moved, checkpoint));
    CHECK_EQ(ReadAll(checkpoint), std::string("new"));
    host::FileHandle reader = host::OsOpenFileForReading(checkpoint);
    if (CHECK(reader != nullptr)) {
        uint64_t size = 0;
        CHECK(host::OsFileSize(reader, size));
        CHECK_EQ(static_cast<uint32_t>(size), 3u);
        // Larger than the 3-byte file on purpose: the read succeeds and reports 3 in `got`. The
        // next read also succeeds but reports 0, so the end of the file is recognised by the count
        // and not by a failure.
        char bytes[8] = {};
        size_t got = 0;
        CHECK(host::OsReadFile(reader, bytes, sizeof(bytes), got));
        CHECK_EQ(std::string(bytes, got), std::string("new"));
        CHECK(host::OsReadFile(reader, bytes, sizeof(bytes), got));
        CHECK_EQ(static_cast<uint32_t>(got), 0u);  // the end
        CHECK(host::OsCloseFile(reader));
    }
    CHECK(!host::OsPathExists(moved));
    // This has to stay the last file call before OsLastFileError, or the reason read there could
    // belong to a different operation.
    CHECK(!host::OsMoveFileReplacing(moved, checkpoint));  // nothing left to move
    // The system's reason for the failed move, as the fault lines give it.
    const std::string reason = host::OsLastFileError();
    CHECK_CTX(reason.find("(2)") != std::string::npos, reason);  // ERROR_FILE_NOT_FOUND

    std::string error;
    // The backup still holds the first world's text from the second save, so this copy must
    // overwrite it, in contrast to OsCopyFileNoOverwrite.
    CHECK_CTX(host::OsCopyFileReplacing(checkpoint, checkpoint + u".bak", error), error);
    CHECK_EQ(ReadAll(checkpoint + u".bak"), std::string("new"));
    CHECK(!host::OsCopyFileReplacing(PathJoin(folder, u"missing"), checkpoint + u".bak", error));
    CHECK_CTX(error.rfind("copy_file: ", 0) == 0, error);
    // A folder is refused just like a missing file, so a caller gets a handle only for something
    // it can read.
    CHECK(host::OsOpenFileForReading(folder) == nullptr);
    CHECK(host::OsOpenFileForReading(PathJoin(folder, u"missing")) == nullptr);

    // Removing files and an emptied folder; a file already gone counts as removed.
    const std::u16string gone = PathJoin(work, u"worlds\\00000000000000000000000000000abc");
    CHECK_CTX(host::OsCreateDirectories(gone, error), error);
    CHECK(host::OsWriteNewFile(PathJoin(gone, u"checkpoint.dat"), "x\n", 2));
    CHECK(!host::OsRemoveEmptyFolder(gone, error));  // not empty yet
    CHECK_CTX(error.rfind("remove: ", 0) == 0, error);
    CHECK_CTX(host::OsDeleteFile(PathJoin(gone, u"checkpoint.dat"), error), error);
    CHECK_CTX(host::OsDeleteFile(PathJoin(gone, u"checkpoint.dat"), error), error);
    CHECK_CTX(host::OsRemoveEmptyFolder(gone, error), error);
    CHECK(!host::OsPathExists(gone));

    // A save file's key is the same as in the simulated build.
    const std::u16string save = PathJoin(work, u"GTASAsf1.b");
    std::string sixteen;
    // The bytes 00 to 0F, which include a zero, CR and LF, so the file has to be read by length
    // and untranslated to give the fixed key below.
    for (int i = 0; i < 16; ++i) sixteen += static_cast<char>(i);
    CHECK(host::OsWriteNewFile(save, sixteen.data(), sixteen.size()));
    CHECK_EQ(ComputeSaveFingerprint(save), std::string("1c1697a0246baa580dccaf7b8be9f0db"));
    // A fixed field filled with zeros after the 10 characters. The call is given the full 104
    // bytes, so it has to stop at the terminator for the result to equal the path in `save`.
    char name[104] = "GTASAsf1.b";
    CHECK_EQ(ResolveNativeSavePath(name, sizeof(name), work), save);

    std::u16string current;
    CHECK(host::OsGetCurrentDirectory(current));
    CHECK_CTX(PathIsAbsolute(current), Show(current));
    CHECK_EQ(host::OsAnsiToWide("GTASAsf8.b"), std::u16string(u"GTASAsf8.b"));
    CHECK(host::OsAnsiToWide("").empty());
    // Only a lower bound, so a machine whose clock is set far back fails here.
    CHECK(host::OsUnixTimeSeconds() > 1700000000u);
}

// --- private-profile settings against the simulated reader and writer ------

// Every line form the settings reader meets, ASCII only: files without a
// byte-order mark are ANSI to Windows and UTF-8 to the simulated reader.
constexpr char kSettingsFile[] =
    "; Mirevale settings\r\n"
    "[Display]\r\n"
    "ScalePercent=-5\r\n"
    "Glyphs=-1\r\n"
    "  Font Name  =   Segoe UI   \r\n"
    "Title=\"  Quoted Title  \"\r\n"
    "Single='x'\r\n"
    "Empty=\r\n"
    "Blank=   \r\n"
    "Hex=0x1f\r\n"
    "UpperHex=0X1F\r\n"
    "Trail=12abc\r\n"
    "Words=abc\r\n"
    "Plus=+7\r\n"
    "Long=abcdefghijklmnopqrstuvwxyz\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "NoEquals\r\n"
    "Tabbed=\t9\t\r\n"
    "Inline=5 ; note\r\n"
    "Wrap=4294967297\r\n"
    "LongNum=000000000000000000000000000000000012\r\n"
    "QuotedNum=\"42\"\r\n"
    "Equals=a=b\r\n"
    "\r\n"
    "[ Paths ]\r\n"
    "Root=C:\\Games\r\n"
    "[display]\r\n"
    "Later=1\r\n"
    "[Unix]\n"
    "lf=yes\n"
    "cr=3\r"
    "last=end";

// UTF-8 with a byte-order mark, which Windows reads as UTF-8.
constexpr char kUtf8SettingsFile[] =
    "\xEF\xBB\xBF[Text]\r\n"
    "Name=Gr\xC3\xBC\xC3\x9F"
    "e\r\n"
    "Cyrillic=\xD0\x96\r\n";

// One lookup in one file, made both as a number and as text, each with its default. Rows that
// share a file stand together, because TestProfileReadsMatchSubstitute writes a new file whenever
// this pointer changes from one row to the next.
struct ReadCase {
    const char* file;
    const char16_t* section;
    const char16_t* key;
    // Includes the terminating zero: 5 units give the 4 characters "  Qu", and 1 unit gives an
    // empty text. The number lookup does not use it.
    size_t bufferUnits;
    int32_t expectInt;           // with the default 77
    const char16_t* expectText;  // with the default "dflt  "
};

// No value in the settings files is 77, so a result of 77 can only be the default.
constexpr int32_t kIntDefault = 77;
// The two trailing blanks are there to be lost: the expected text is "dflt", as the reader strips
// them from the default too.
constexpr char16_t kTextDefault[] = u"dflt  ";

// Some rows are easy to misjudge. An empty value gives the default as a number but "" as text,
// while a value without digits gives 0. Only a lower-case 0x is read as hex. Wrap is 2^32 + 1 and
// comes out as 1. LongNum gives 0 although its digits end in 12. One pair of quotes is dropped and
// the blanks inside are kept. Of repeated keys or sections the first one counts, so Later, placed
// under the second [display], is not found.
const ReadCase kReadCases[] = {
    {kSettingsFile, u"Display", u"ScalePercent", 64, -5, u"-5"},
    {kSettingsFile, u"display", u"GLYPHS", 64, -1, u"-1"},
    {kSettingsFile, u"Display", u"Missing", 64, kIntDefault, u"dflt"},
    {kSettingsFile, u"Display", u"Missing", 3, kIntDefault, u"df"},
    {kSettingsFile, u"Nowhere", u"ScalePercent", 64, kIntDefault, u"dflt"},
    {kSettingsFile, u"Display", u"font name", 64, 0, u"Segoe UI"},
    {kSettingsFile, u" Display ", u"  Font Name ", 64, 0, u"Segoe UI"},
    {kSettingsFile, u"Display", u"Title", 64, 0, u"  Quoted Title  "},
    {kSettingsFile, u"Display", u"Title", 5, 0, u"  Qu"},
    {kSettingsFile, u"Display", u"Single", 64, 0, u"x"},
    {kSettingsFile, u"Display", u"Empty", 64, kIntDefault, u""},
    {kSettingsFile, u"Display", u"Blank", 64, kIntDefault, u""},
    {kSettingsFile, u"Display", u"Hex", 64, 31, u"0x1f"},
    {kSettingsFile, u"Display", u"UpperHex", 64, 0, u"0X1F"},
    {kSettingsFile, u"Display", u"Trail", 64, 12, u"12abc"},
    {kSettingsFile, u"Display", u"Words", 64, 0, u"abc"},
    {kSettingsFile, u"Display", u"Plus", 64, 7, u"+7"},
    {kSettingsFile, u"Display", u"Long", 8, 0, u"abcdefg"},
    {kSettingsFile, u"Display", u"Long", 1, 0, u""},
    {kSettingsFile, u"Display", u"Dup", 64, 0, u"first"},
    {kSettingsFile, u"Display", u"NoEquals", 64, kIntDefault, u"dflt"},
    {kSettingsFile, u"Display", u"Tabbed", 64, 9, u"9"},
    {kSettingsFile, u"Display", u"Inline", 64, 5, u"5 ; note"},
    {kSettingsFile, u"Display", u"Wrap", 64, 1, u"4294967297"},
    {kSettingsFile, u"Display", u"LongNum", 64, 0, u"000000000000000000000000000000000012"},
    {kSettingsFile, u"Display", u"QuotedNum", 64, 42, u"42"},
    {kSettingsFile, u"Display", u"Equals", 64, 0, u"a=b"},
    {kSettingsFile, u"Display", u"Later", 64, kIntDefault, u"dflt"},
    {kSettingsFile, u"Paths", u"root", 64, 0, u"C:\\Games"},
    {kSettingsFile, u"Unix", u"lf", 64, 0, u"yes"},
    {kSettingsFile, u"Unix", u"cr", 64, 3, u"3"},
    {kSettingsFile, u"Unix", u"last", 64, 0, u"end"},
    {kUtf8SettingsFile, u"Text", u"Name", 64, 0, u"Gr\u00FC\u00DFe"},
    {kUtf8SettingsFile, u"text", u"cyrillic", 64, 0, u"\u0416"},
};

void TestProfileReadsMatchSubstitute(const std::u16string& work) {
    int fileNumber = 0;
    const char* lastFile = nullptr;
    std::u16string path;
    for (const ReadCase& c : kReadCases) {
        // Compares pointers, not contents. Each change of file gets a new number and so a new
        // path, and no lookup sees a file that was rewritten under the same name.
        if (c.file != lastFile) {
            lastFile = c.file;
            path = PathJoin(work, u"read-" + Decimal(static_cast<uint32_t>(++fileNumber)) + u".ini");
            CHECK(host::OsWriteNewFile(path, c.file, std::char_traits<char>::length(c.file)));
        }
        // Takes everything up to the first zero byte, as the write above does, so both readers
        // work on the same bytes. The settings texts must therefore hold no embedded zero.
        const std::string bytes(c.file);
        std::string context = Where(c.section, c.key) + " units " + std::to_string(c.bufferUnits);

        int32_t realInt = host::OsProfileGetInt(c.section, c.key, kIntDefault, path);
        CHECK_EQ_CTX(realInt, c.expectInt, context);
        // The simulated reader is compared with what Windows returned, not with the table. If a
        // row's expectation is wrong, the check above fails alone, and this one still tells
        // whether the two readers agree.
        CHECK_EQ_CTX(sim::IniGetInt(bytes, c.section, c.key, kIntDefault), realInt, context);

        std::u16string realText = host::OsProfileGetString(c.section, c.key, kTextDefault, c.bufferUnits, path);
        CHECK_EQ_CTX(realText, std::u16string(c.expectText), context);
        CHECK_EQ_CTX(sim::IniGetString(bytes, c.section, c.key, kTextDefault, c.bufferUnits), realText, context);
    }
}

struct Write {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
};

// Files already in the form Windows writes (CR LF lines, no blank lines, no
// blanks around '='), where the real functions and the substitute must give
// the same bytes.
struct WriteCase {
    // Passed as the context of each check, so a failure names its case.
    const char* name;
    std::optional<std::string> initial;  // nothing: the file does not exist
    std::vector<Write> writes;
    std::string expected;
};

// Applies every write both to a real file and to a string held by the simulated writer, then
// compares each with the expected bytes after the last write. The writes of a case build on one
// another, so their order is part of the case.
void TestProfileWritesMatchSubstitute(const std::u16string& work) {
    // In the first case a replaced key keeps the spelling in the file, a new key goes to the end
    // of its section and a new section to the end of the file. In the duplicate-section case k is
    // looked for only in the first [Main]; it is missing there, so k=1 is added to that section
    // and the k=2 in the second one stays.
    const std::vector<WriteCase> cases = {
        {"new key, new section, replaced values",
         "[Display]\r\nScalePercent=100\r\nGlyphs=1\r\n[Paths]\r\nRoot=C:\\Games\r\n",
         {{u"Display", u"NewKey", u"abc"},
          {u"Audio", u"Volume", u"80"},
          {u"display", u"scalepercent", u"-5"},
          {u"Paths", u"Root", u"D:\\Other"},
          {u"Audio", u"Mute", u"1"}},
         "[Display]\r\nScalePercent=-5\r\nGlyphs=1\r\nNewKey=abc\r\n[Paths]\r\nRoot=D:\\Other\r\n"
         "[Audio]\r\nVolume=80\r\nMute=1\r\n"},
        {"missing file", std::nullopt, {{u"Display", u"ScalePercent", u"100"}}, "[Display]\r\nScalePercent=100\r\n"},
        {"last line without line end, new key",
         "[A]\r\nk=1",
         {{u"A", u"y", u"2"}, {u"B", u"x", u"3"}},
         "[A]\r\nk=1\r\ny=2\r\n[B]\r\nx=3\r\n"},
        {"last line without line end, new section", "[A]\r\nk=1", {{u"B", u"x", u"3"}}, "[A]\r\nk=1\r\n[B]\r\nx=3\r\n"},
        {"empty section, blanks around names and before the value",
         "[A]\r\nk=1\r\n[B]\r\n[C]\r\nz=3\r\n",
         {{u"B", u"b", u"2"}, {u" C ", u" z ", u"  4"}},
         "[A]\r\nk=1\r\n[B]\r\nb=2\r\n[C]\r\nz=4\r\n"},
        {"key without '=' and a duplicate section",
         "[Main]\r\nnoeq\r\n[main]\r\nk=2\r\n",
         {{u"MAIN", u"noeq", u"x"}, {u"main", u"k", u"1"}},
         "[Main]\r\nnoeq=x\r\nk=1\r\n[main]\r\nk=2\r\n"},
        {"UTF-8 byte-order mark kept",
         "\xEF\xBB\xBF[Main]\r\nk=1\r\n",
         {{u"Main", u"k", u"2"}},
         "\xEF\xBB\xBF[Main]\r\nk=2\r\n"},
    };
    int number = 0;
    for (const WriteCase& c : cases) {
        std::u16string path = PathJoin(work, u"write-" + Decimal(static_cast<uint32_t>(++number)) + u".ini");
        if (c.initial) CHECK(host::OsWriteNewFile(path, c.initial->data(), c.initial->size()));
        // A file that does not exist is the empty string to the simulated writer. On the real side
        // nothing is written beforehand, so the first profile write has to create the file.
        std::string simBytes = c.initial.value_or("");
        for (const Write& w : c.writes) {
            CHECK_CTX(host::OsProfileWriteString(w.section, w.key, w.value, path), c.name);
            simBytes = sim::IniWriteString(simBytes, w.section, w.key, w.value);
        }
        CHECK_EQ_CTX(ReadBytes(path).value_or("<unreadable>"), c.expected, c.name);
        CHECK_EQ_CTX(simBytes, c.expected, c.name);
    }
}

// A file with blank lines, LF lines and blanks around '='. Windows edits such
// a file in place, while wine rewrites every line in its own form, so the
// values read back are compared here rather than the bytes; the substitute's
// bytes are checked to be the in-place edit.
void TestProfileWritesOnFreeFormFile(const std::u16string& work) {
    const std::string initial = "; settings\r\n[Main]\r\n  Scale  =  5  \r\nother=1\r\n\r\n\r\n[Next]\nx=1\n";
    const Write writes[] = {
        {u"main", u"SCALE", u"77"}, {u"Main", u"newkey", u"nv"}, {u"NewSec", u"a", u"b"}, {u"next", u"x", u"2"}};
    std::u16string path = PathJoin(work, u"free-form.ini");
    CHECK(host::OsWriteNewFile(path, initial.data(), initial.size()));
    std::string simBytes = initial;
    for (const Write& w : writes) {
        CHECK(host::OsProfileWriteString(w.section, w.key, w.value, path));
        simBytes = sim::IniWriteString(simBytes, w.section, w.key, w.value);
    }
    // The replaced line loses its blanks but keeps the name Scale, though the write said SCALE.
    // The new key lands after the last filled line of [Main], ahead of the two blank lines. The
    // line under [Next] keeps its bare LF, while the added section gets CR LF.
    CHECK_EQ(simBytes,
             "; settings\r\n[Main]\r\nScale=77\r\nother=1\r\nnewkey=nv\r\n\r\n\r\n[Next]\nx=2\n[NewSec]\r\na=b\r\n");

    struct Expect {
        const char16_t* section;
        const char16_t* key;
        const char16_t* text;
    };
    // In the last row the key `a` exists only in [NewSec], so asking for it in [Main] must give
    // the default, without its trailing blanks.
    const Expect expects[] = {{u"Main", u"Scale", u"77"}, {u"Main", u"other", u"1"}, {u"Main", u"newkey", u"nv"},
                              {u"Next", u"x", u"2"},      {u"NewSec", u"a", u"b"},   {u"Main", u"a", u"dflt"}};
    for (const Expect& e : expects) {
        std::string context = Where(e.section, e.key);
        std::u16string real = host::OsProfileGetString(e.section, e.key, kTextDefault, 64, path);
        CHECK_EQ_CTX(real, std::u16string(e.text), context);
        CHECK_EQ_CTX(sim::IniGetString(simBytes, e.section, e.key, kTextDefault, 64), real, context);
    }
}

}  // namespace

int wmain() {
    std::u16string temp;
    if (!CHECK(host::OsGetTempPath(temp))) {
        std::printf("win_services_test: no temporary folder\n");
        return 1;
    }
    CHECK_CTX(!temp.empty() && temp.back() == u'\\', Show(temp));

    // A private folder, with letters outside ASCII to carry UTF-16 paths
    // through every call.
    std::u16string work = PathJoin(temp, u"Mirevale-wst-" + Decimal(host::OsCurrentProcessId()) + u"-\u00FC\u0416");
    // Process ids are reused, so a run that was cut short may have left a folder of this name. The
    // tests check that several paths do not exist yet and would fail on such remains.
    RemoveTree(work);
    std::string error;
    // Without the folder nearly everything below would fail for the same reason, so the program
    // stops at this one message.
    if (!CHECK_CTX(host::OsCreateDirectories(work, error), error)) return 1;

    // The startup log test gets `temp` because that is where the log is written. The other tests
    // in this file that take a folder use names of their own inside `work`, so none relies on
    // files left by another.
    TestStartupLogIsUtf16WithoutBom(temp);
    TestLogLineFormat(work);
    TestNamedMutex();
    TestFolderAndFileServices(work);
    TestModuleServices();
    TestCodePatching();
    TestFileReplacement(work);
    TestProfileReadsMatchSubstitute(work);
    TestProfileWritesMatchSubstitute(work);
    TestProfileWritesOnFreeFormFile(work);
    failureCount += RunTextRasterChecks();
    failureCount += RunAudioChecks(work);
    failureCount += RunKeyStateChecks();
    failureCount += RunImageChecks(work);
    failureCount += RunPadPluginChecks();
    // scripts/win64_check asks for the device when it runs under a display.
    const char* requireD3D = std::getenv("MIREVALE_REQUIRE_D3D");
    // The null test must come first, since building a std::string from a null pointer is
    // undefined. With the variable unset or set to something other than 1, a machine without a
    // device skips those checks instead of failing.
    failureCount += RunDirect3DChecks(requireD3D != nullptr && std::string(requireD3D) == "1");

    // Comes after the last check that is given `work`.
    RemoveTree(work);
    std::printf("win_services_test: files, logs, settings: %d checks; %d failed in all\n", checkCount, failureCount);
    // Reduced to 0 or 1 because many shells keep only the low 8 bits of an exit code, where 256
    // failures would read as success.
    return failureCount == 0 ? 0 : 1;
}
