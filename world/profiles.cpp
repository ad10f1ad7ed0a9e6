#include "world/profiles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/text_encoding.h"
#include "world/archive.h"
#include "world/archive_files.h"
#include "world/autosave_writer.h"
#include "world/held_checkpoints.h"
#include "world/pending_checkpoints.h"
#include "world/registry.h"
#include "world/save_slots.h"

uint8_t worldActive = 0;
ChangeMark worldDirty;
PendingProfile pendingProfile = PENDING_NONE;
std::string activeProfileKey;
WidePath livePath;
WidePath pendingSavePath;
uint8_t saveErrorLogged = 0;

namespace {

// The fingerprint's two hashes: FNV-1a 64 (offset basis and prime) and a
// second multiply-xor hash with its own start, byte offset and multiplier.
constexpr uint64_t kFnvOffset = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;
constexpr uint64_t kSecondStart = 0x6C62272E07BB0142ull;
constexpr uint64_t kSecondMultiplier = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kSecondByteOffset = 0x9D;
constexpr uint64_t kNameEndA = 0xFF;  // folded in between the name and the bytes
constexpr uint64_t kNameEndB = 0x71;
constexpr size_t kFingerprintBlock = 8192;
constexpr uint64_t kLargestSaveFile = 0x2000000;  // 32 MiB
constexpr uint64_t kSmallestSaveFile = 16;

// An autosave came due while the last one was still being written, or in a
// frame that had copied the World already: the next write starts as soon as
// that one is collected.
bool autosaveMerged = false;
// A save asked for during play (SaveArchiveSoon): the next frame's autosave
// step copies the World once for all the asks since.
bool saveAsked = false;
// Frames counted by the autosave step, and the frame of the last copy taken
// for the writer: a frame copies the World at most once.
uint64_t autosaveFrame = 0;
uint64_t copyFrame = UINT64_MAX;
// The frame that bound a World (a load, a new game): the player waits for
// it anyway, so a save asked for in it is copied at once, not in the first
// frame of play.
uint64_t loadFrame = UINT64_MAX;
// The World's changes counted when the write in flight copied it.
uint64_t changesAtCopy = 0;

// A live-file failure: only the first of a run of failures is logged.
void NoteLiveFileFailure(const char* text) {
    if (!saveErrorLogged) {
        AppendLogLine(text);
        saveErrorLogged = 1;
    }
}

// Applies the outcome of a finished autosave write, if any.
void CollectAutosaveOutcome() {
    AutosaveOutcome outcome;
    if (!TakeAutosaveOutcome(outcome)) return;
    if (outcome.ok) {
        saveErrorLogged = 0;
        // The file holds the World as it is now: nothing to write until it changes.
        if (worldDirty.changes == changesAtCopy) worldDirty = 0;
        return;
    }
    // The copy was not written: the World counts as changed since its last
    // write, so the autosave tries again.
    worldDirty = 1;
    NoteLiveFileFailure(outcome.error.c_str());
}

[[noreturn]] void Fail(const char* message) { throw std::runtime_error(message); }

struct SaveFingerprint {
    uint64_t a = kFnvOffset;
    uint64_t b = kSecondStart;
    void Add(uint8_t byte) {
        a = (a ^ byte) * kFnvPrime;
        b = (b ^ (byte + kSecondByteOffset)) * kSecondMultiplier;
    }
};

void AppendHex64(std::string& out, uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int shift = 60; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// Closes a file when the fingerprint is done with it, also when it throws.
struct FileCloser {
    host::FileHandle file;
    ~FileCloser() { host::OsCloseFile(file); }
};

bool IsDriveAbsolute(std::u16string_view name) {
    return name.size() >= 3 && PathRootLength(name) == 3 && name[1] == u':';
}

bool IsNetworkRooted(std::u16string_view name) {
    return name.size() >= 2 && PathIsSeparator(name[0]) && PathIsSeparator(name[1]);
}

// `name` joined to `base` the way Windows paths join: a name rooted at "\"
// keeps the base's drive, a drive-relative "C:name" goes under the base when
// the base is on that drive, anything else goes under the base.
WidePath JoinToBase(const WidePath& base, const WidePath& name) {
    size_t root = PathRootLength(name);
    if (root == 0) return PathJoin(base, name);
    if (PathIsSeparator(name[0])) {
        size_t baseRoot = PathRootLength(base);
        while (baseRoot > 0 && PathIsSeparator(base[baseRoot - 1])) --baseRoot;
        return base.substr(0, baseRoot) + name;
    }
    // "C:name"
    if (base.size() >= 2 && base[1] == u':' && PathCharToLower(base[0]) == PathCharToLower(name[0])) {
        return PathJoin(base, name.substr(2));
    }
    return name;
}

}  // namespace

SaveIdentity ComputeSaveIdentity(const WidePath& path) {
    host::FileHandle file = host::OsOpenFileForReading(path);
    if (file == nullptr) Fail("GTA save file cannot be read");
    FileCloser closer{file};
    // The key's hashes start with the name; the content's have an empty one.
    SaveFingerprint named;
    SaveFingerprint bytesOnly;
    for (unsigned char c : WideToUtf8(PathFileName(path))) {
        named.Add(c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c - 'A' + 'a') : c);
    }
    for (SaveFingerprint* hash : {&named, &bytesOnly}) {
        hash->a ^= kNameEndA;
        hash->b ^= kNameEndB;
    }
    uint64_t total = 0;
    bool readFailed = false;
    unsigned char block[kFingerprintBlock];
    for (;;) {
        size_t got = 0;
        if (!host::OsReadFile(file, block, sizeof(block), got)) {
            readFailed = true;
            break;
        }
        if (got == 0) break;
        total += got;
        // A file of exactly 32 MiB still passes.
        if (total > kLargestSaveFile) Fail("Unexpected GTA save file size");
        for (size_t i = 0; i < got; ++i) {
            named.Add(block[i]);
            bytesOnly.Add(block[i]);
        }
    }
    if (readFailed || total < kSmallestSaveFile) Fail("GTA save fingerprint failed");
    SaveIdentity identity;
    for (auto [hash, out] : {std::pair{&named, &identity.key}, std::pair{&bytesOnly, &identity.content}}) {
        hash->b ^= total;
        out->reserve(32);
        AppendHex64(*out, hash->a);
        AppendHex64(*out, hash->b);
    }
    return identity;
}

std::string ComputeSaveFingerprint(const WidePath& path) { return ComputeSaveIdentity(path).key; }

bool IsHex32Key(std::string_view key) {
    if (key.size() != 32) return false;
    for (char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

WidePath CheckpointPathForKey(const WidePath& state, const std::string& key) {
    if (!IsHex32Key(key)) Fail("Invalid mod save identity");
    return PathJoin(PathJoin(PathJoin(state, u"worlds"), Utf8ToWide(key)), u"checkpoint.dat");
}

WidePath LiveSavePath(const WidePath& state, const std::string& key) {
    if (!key.empty() && !IsHex32Key(key)) Fail("Invalid live save identity");
    WidePath folder = PathJoin(state, u"worlds");
    folder = PathJoin(folder, Utf8ToWide(key.empty() ? std::string(kNewGameKeyName) : key));
    return PathJoin(folder, u"live.dat");
}

WidePath ResolveNativeSavePath(const char* buffer, size_t size, const WidePath& base) {
    const void* end = std::memchr(buffer, '\0', size);
    if (end == nullptr || end == buffer) Fail("Native save filename unavailable");
    size_t length = static_cast<size_t>(static_cast<const char*>(end) - buffer);
    WidePath name = host::OsAnsiToWide(std::string_view(buffer, length));
    if (name.empty()) Fail("Native save filename conversion failed");
    bool absolute = IsDriveAbsolute(name) || IsNetworkRooted(name);
    return PathLexicallyNormal(absolute ? name : JoinToBase(base, name));
}

WidePath CurrentFolder() {
    WidePath folder;
    if (!host::OsGetCurrentDirectory(folder)) Fail("current_path: the current folder is unavailable");
    return folder;
}

namespace {

// The checkpoint of one key: the one held after a failed write, else
// checkpoint.dat, else its backup, else its complete temporary file. The
// status says which; NONE or UNREADABLE leave `into` as it was, and `why`
// then tells what each candidate was.
CheckpointStatus ReadCheckpointOfKey(const WidePath& state, const std::string& key, World& into, std::string& why) {
    const WidePath path = CheckpointPathForKey(state, key);
    // The checkpoint that the save could not write yet is the newest of all.
    if (const std::string* held = HeldCheckpointText(key)) {
        World read = ReadArchive(*held);
        MoveAssignWorld(into, read);
        return CHECKPOINT_LOADED;
    }
    const WidePath backup = path + u".bak";
    const WidePath temporary = path + u".tmp";
    const bool haveCheckpoint = FileIsThere(path);
    const bool haveBackup = FileIsThere(backup);
    const bool haveTemporary = FileIsThere(temporary);
    if (!haveCheckpoint && !haveBackup && !haveTemporary) {
        why = "no checkpoint was written for it";
        return CHECKPOINT_NONE;
    }
    const std::tuple<const WidePath*, bool, CheckpointStatus> candidates[] = {
        {&path, haveCheckpoint, CHECKPOINT_LOADED},
        {&backup, haveBackup, CHECKPOINT_FROM_BACKUP},
        {&temporary, haveTemporary, CHECKPOINT_FROM_TEMPORARY}};
    why.clear();
    for (const auto& [file, there, status] : candidates) {
        if (!why.empty()) why += "; ";
        why += WideToUtf8(PathFileName(*file)) + ": ";
        if (!there) {
            why += "missing";
            continue;
        }
        try {
            World read = ReadCheckpointFile(*file);
            MoveAssignWorld(into, read);
            return status;
        } catch (const std::exception& error) {
            // Unreadable: the next one is tried.
            why += error.what();
        }
    }
    // Only a broken temporary file: a first checkpoint that was never
    // finished, so the save has none.
    return haveCheckpoint || haveBackup ? CHECKPOINT_UNREADABLE : CHECKPOINT_NONE;
}

}  // namespace

CheckpointLoadResult LoadCheckpointForSave(const WidePath& state, const WidePath& savePath) {
    CheckpointLoadResult result{ConstructWorld(), std::string(), CHECKPOINT_NONE, std::string(),
                                WidePath(),       std::string(), std::string()};
    SaveIdentity identity = ComputeSaveIdentity(savePath);
    result.key = std::move(identity.key);
    result.content = std::move(identity.content);
    result.status = ReadCheckpointOfKey(state, result.key, result.world, result.why);
    if (result.status != CHECKPOINT_NONE) return result;
    // The game writes its save file before the checkpoint of its key can be
    // written: when it stopped in between, the World written before that
    // save began is the save's own.
    switch (ReadPendingForSave(state, savePath, result.world, result.pendingFile)) {
        case PendingMatch::World:
            result.status = CHECKPOINT_FROM_PENDING;
            return result;
        case PendingMatch::Empty:
            return result;  // saved while no World was bound: it has none
        case PendingMatch::Unreadable:
        case PendingMatch::None:
            break;
    }
    // A copy of a save file under another name: the same bytes, the same World.
    for (const std::string& copy : KeysOfSameSave(state, result.content, result.key)) {
        std::string copyWhy;
        const CheckpointStatus status = ReadCheckpointOfKey(state, copy, result.world, copyWhy);
        if (status == CHECKPOINT_NONE || status == CHECKPOINT_UNREADABLE) continue;
        result.status = CHECKPOINT_OF_COPY;
        result.copyKey = copy;
        return result;
    }
    return result;
}

void ResetWorldForStartup() {
    World fresh = ConstructWorld();
    MoveAssignWorld(world, fresh);
    ResetSpatialIndex();
    activeProfileKey.clear();
    livePath.clear();
    pendingProfile = PENDING_NEW_GAME;
    worldActive = 0;
}

void ResetProfilesForNewProcess() {
    // A write of the last run must not land in the next one's files.
    WaitForAutosaveWrite(kAutosaveWaitMs);
    AutosaveOutcome dropped;
    TakeAutosaveOutcome(dropped);
    autosaveMerged = false;
    saveAsked = false;
    autosaveFrame = 0;
    copyFrame = UINT64_MAX;
    loadFrame = UINT64_MAX;
    worldActive = 0;
    worldDirty = 0;
    pendingProfile = PENDING_NONE;
    activeProfileKey.clear();
    livePath.clear();
    pendingSavePath.clear();
    saveErrorLogged = 0;
    ResetHeldCheckpoints();
}

bool FinishAutosave() {
    if (!AutosaveWriteInFlight()) {
        autosaveMerged = false;
        return true;
    }
    if (!WaitForAutosaveWrite(WriterWaitLimitMs())) {
        AppendLogLine("PROFILE autosave still writing after " + std::to_string(WriterWaitLimitMs()) +
                      " ms; going on without it.");
        return false;
    }
    CollectAutosaveOutcome();
    // Whoever waited writes the World next, which covers a merged request.
    autosaveMerged = false;
    return true;
}

void DropAutosaveCopy() {
    // Asks made for the World that goes: a load or restart wrote it already.
    saveAsked = false;
    if (FinishAutosave()) ReleaseAutosaveSnapshot();
}

void PrepareAutosaveCopy() {
    loadFrame = autosaveFrame;
    try {
        PrimeAutosaveSnapshot(world);
    } catch (const std::exception&) {
        // No memory for the copy now: the first autosave asks again and
        // reports it as a failed save if it still cannot have it.
    }
}

namespace {

// The autosave's start; `keepMarks` when a feature that asked may still hold
// a writable record (world/autosave_writer.h).
void StartAutosaveCopy(bool keepMarks) {
    CollectAutosaveOutcome();
    if (!worldActive || livePath.empty()) {
        saveAsked = false;
        return;
    }
    if (AutosaveWriteInFlight() || copyFrame == autosaveFrame) {
        autosaveMerged = true;
        return;
    }
    autosaveMerged = false;
    saveAsked = false;
    try {
        world.savedAt = ArchiveSaveTime();
        // The World stays marked dirty: its changes are on disk only once the
        // write is done. A failed write is retried by the next autosave.
        if (StartAutosaveWrite(world, livePath, keepMarks)) {
            changesAtCopy = worldDirty.changes;
            copyFrame = autosaveFrame;
        }
    } catch (const std::exception& error) {
        // No memory for the copy or no thread: the World stays dirty and the
        // next autosave tries again, as after a failed write.
        NoteLiveFileFailure(error.what());
    }
}

}  // namespace

void StartAutosave() { StartAutosaveCopy(false); }

uint64_t ArchiveSaveTime() { return std::min(host::OsUnixTimeSeconds(), kSavedAtCap); }

void SaveArchiveSoon() {
    if (!worldActive || livePath.empty()) return;
    // What is asked to be written counts as a change not on disk yet, also
    // for a load or restart that comes before the next frame.
    worldDirty = 1;
    saveAsked = true;
    // Asked from within a feature, which may write on through a record it
    // holds after this copy: the copy keeps the records' marks.
    if (loadFrame == autosaveFrame) StartAutosaveCopy(true);
}

bool SaveArchiveAsked() { return saveAsked; }

void ServiceAutosave() {
    ++autosaveFrame;
    CollectAutosaveOutcome();
    if ((!autosaveMerged && !saveAsked) || AutosaveWriteInFlight()) return;
    // A merged autosave is moot when the write just collected holds the
    // World as it is; an asked save is written all the same.
    if (saveAsked || worldDirty) {
        StartAutosave();
    } else {
        autosaveMerged = false;
    }
}

void CopySaveAskedThisFrame() {
    // The frame that asked has the event that asked (a consequence, a street
    // or phone action) and carries the copy too, rather than the frame after.
    // The tick's steps have returned: none holds a record to write through
    // after the copy, so the copy clears the marks as the autosave's does.
    if (saveAsked && !AutosaveWriteInFlight()) StartAutosaveCopy(false);
}

bool SaveArchive() {
    if (!worldActive || livePath.empty()) return false;
    // Files land in the order of saves: the autosave in flight first. One
    // that cannot be waited for still owns the live file's temporary file.
    if (!FinishAutosave()) return false;
    // This write holds every change asked to be written so far.
    saveAsked = false;
    world.savedAt = ArchiveSaveTime();
    bool started = false;
    try {
        // The player waits for this save, but the writer writes it: the
        // game's thread formats no archive text.
        started = StartAutosaveWrite(world, livePath);
    } catch (const std::exception&) {
        // No thread or no memory for the copy: written here below.
    }
    try {
        if (started) {
            changesAtCopy = worldDirty.changes;
            // A slow disk: the player waits as for any save, but not for a
            // writer that is stuck. Its outcome is then collected by the
            // autosave step, and the World stays dirty until it lands.
            if (!WaitForAutosaveWrite(WriterWaitLimitMs())) {
                AppendLogLine("PROFILE live file still writing after " + std::to_string(WriterWaitLimitMs()) +
                              " ms; going on without it.");
                return false;
            }
            AutosaveOutcome outcome;
            TakeAutosaveOutcome(outcome);
            if (!outcome.ok) throw std::runtime_error(outcome.error);
        } else {
            // The archive's rules are checked before any file is touched.
            SaveLiveFile(livePath, world);
        }
        worldDirty = 0;
        saveErrorLogged = 0;
        return true;
    } catch (const std::exception& error) {
        // The World stays dirty, so the tick tries again.
        NoteLiveFileFailure(error.what());
        return false;
    }
}
