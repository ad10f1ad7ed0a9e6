#include "world/save_slots.h"

#include <algorithm>
#include <exception>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "runtime/host/os.h"
#include "runtime/log.h"
#include "runtime/text_encoding.h"
#include "world/archive_files.h"
#include "world/autosave_writer.h"
#include "world/held_checkpoints.h"
#include "world/profiles.h"

namespace {

// The list's text: this line, then one line per slot, newest first:
// the number of keys, the keys (newest first) and the save file's path (the
// rest of the line, UTF-8). Every line ends with a line feed.
constexpr std::string_view kListMagic = "MIREVALE SLOTS 1";
constexpr const char* kListUnreadable = "Save slot list cannot be read";
constexpr ReplaceMessages kListReplace = {"Save slot list flush failed", nullptr, "Save slot list replacement failed"};
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::u16string_view kTemporarySuffix = u".tmp";

// The list could not be read when a checkpoint landed and was written anew
// with that slot alone: the next tidying would no longer know the other
// slots' earlier saves, so it is skipped once, leaving the player a save to
// notice the log line.
bool listWrittenAnew = false;

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

void LogQuietly(const std::string& line) {
    try {
        AppendLogLine(line);
    } catch (...) {
        // Out of memory for the line: the files are as they are all the same.
    }
}

bool ParseList(std::string_view text, std::vector<SlotRecord>& out) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    // A list cut short lost its last line's end.
    if (text.empty() || text.back() != '\n') return false;
    std::vector<SlotRecord> records;
    bool first = true;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            if (line != kListMagic) return false;
            first = false;
            continue;
        }
        if (line.size() < 2 || line[0] < '1' || line[0] > '0' + static_cast<int>(kKeptKeysPerSlot) || line[1] != ' ') {
            return false;
        }
        const size_t count = static_cast<size_t>(line[0] - '0');
        line.remove_prefix(2);
        SlotRecord record;
        for (size_t i = 0; i < count; ++i) {
            if (line.size() < 33 || !IsHex32Key(line.substr(0, 32)) || line[32] != ' ') return false;
            record.keys.emplace_back(line.substr(0, 32));
            line.remove_prefix(33);
        }
        if (line.empty()) return false;
        record.savePath = Utf8ToWide(line);
        records.push_back(std::move(record));
    }
    if (first) return false;
    out = std::move(records);
    return true;
}

std::string ListText(const std::vector<SlotRecord>& records) {
    std::string text(kListMagic);
    text += '\n';
    for (const SlotRecord& record : records) {
        text += static_cast<char>('0' + record.keys.size());
        for (const std::string& key : record.keys) text += ' ' + key;
        text += ' ' + WideToUtf8(record.savePath) + '\n';
    }
    return text;
}

bool IsThere(const WidePath& path) {
    std::string error;
    const host::PathStatus status = host::OsPathStatus(path, "exists", error);
    if (status == host::PathStatus::Failed) Fail(error);
    return status != host::PathStatus::Missing;
}

bool EndsWith(std::u16string_view text, std::u16string_view end) {
    return text.size() >= end.size() && PathsEqualNoCase(text.substr(text.size() - end.size()), end);
}

// A file the system wrote whole: its last line is ended.
bool IsCompleteFile(const WidePath& path) {
    std::string bytes;
    return host::OsReadWholeFile(path, bytes) && !bytes.empty() && bytes.back() == '\n';
}

// Every ".tmp" file of `folder` beside a complete file of its name without
// ".tmp": a write that stopped before its move, superseded by that file.
void RemoveStaleTemporaries(const WidePath& folder, const std::u16string& shownFolder) {
    std::vector<host::DirectoryEntry> entries;
    if (!host::OsListDirectory(folder, entries)) return;
    for (const host::DirectoryEntry& entry : entries) {
        if (!entry.regularFile || !EndsWith(entry.name, kTemporarySuffix)) continue;
        const WidePath beside = entry.name.substr(0, entry.name.size() - kTemporarySuffix.size());
        const bool besideIsFile = std::any_of(entries.begin(), entries.end(), [&](const host::DirectoryEntry& other) {
            return other.regularFile && PathsEqualNoCase(other.name, beside);
        });
        if (!besideIsFile || !IsCompleteFile(PathJoin(folder, beside))) continue;
        std::string error;
        const std::u16string shown = shownFolder.empty() ? entry.name : PathJoin(shownFolder, entry.name);
        if (host::OsDeleteFile(PathJoin(folder, entry.name), error)) {
            LogQuietly("PROFILE removed stale " + WideToUtf8(shown) + ": " + WideToUtf8(beside) +
                       " beside it is complete");
        } else {
            LogQuietly("PROFILE cleanup failed: " + error);
        }
    }
}

// A key folder with every file in it. A folder that still holds anything
// else stays, with its reason logged.
void RemoveKeyFolder(const WidePath& folder, const std::string& key) {
    std::vector<host::DirectoryEntry> entries;
    if (!host::OsListDirectory(folder, entries)) {
        LogQuietly("PROFILE cleanup failed: " + WideToUtf8(folder) + " cannot be listed");
        return;
    }
    size_t removed = 0;
    for (const host::DirectoryEntry& entry : entries) {
        if (!entry.regularFile) continue;
        std::string error;
        if (!host::OsDeleteFile(PathJoin(folder, entry.name), error)) {
            LogQuietly("PROFILE cleanup failed: " + error);
            return;
        }
        ++removed;
    }
    std::string error;
    if (!host::OsRemoveEmptyFolder(folder, error)) {
        LogQuietly("PROFILE cleanup failed: " + error);
        return;
    }
    LogQuietly("PROFILE removed key=" + key + " files=" + std::to_string(removed) +
               ": no save file maps to it and no slot has it among its last " + std::to_string(kKeptKeysPerSlot) +
               " saves");
}

// The keys of the game's save files (".b") in the folders of the slots
// remembered. False, with the reason, when a folder or a file that is there
// cannot be read: a key it may map to cannot be told.
bool AddPresentSaveKeys(const std::vector<SlotRecord>& records, std::set<std::string>& keys, std::string& why) {
    std::vector<WidePath> folders;
    for (const SlotRecord& record : records) {
        const WidePath folder = PathParent(record.savePath);
        const bool seen = std::any_of(folders.begin(), folders.end(),
                                      [&](const WidePath& other) { return PathsEqualNoCase(other, folder); });
        if (!seen) folders.push_back(folder);
    }
    for (const WidePath& folder : folders) {
        std::vector<host::DirectoryEntry> entries;
        if (!host::OsListDirectory(folder, entries)) {
            if (!IsThere(folder)) continue;
            why = WideToUtf8(folder) + " cannot be listed";
            return false;
        }
        for (const host::DirectoryEntry& entry : entries) {
            if (!entry.regularFile || !PathsEqualNoCase(PathExtension(entry.name), u".b")) continue;
            const WidePath save = PathJoin(folder, entry.name);
            try {
                keys.insert(ComputeSaveFingerprint(save));
            } catch (const std::exception& error) {
                if (!IsThere(save)) continue;  // removed meanwhile
                why = WideToUtf8(save) + ": " + error.what();
                return false;
            }
        }
    }
    return true;
}

}  // namespace

WidePath SlotListPath(const WidePath& state) { return PathJoin(PathJoin(state, u"worlds"), u"slots.txt"); }

std::vector<SlotRecord> ReadSlotRecords(const WidePath& state) {
    const WidePath list = SlotListPath(state);
    const WidePath candidates[] = {list, list + u".bak"};
    bool any = false;
    for (const WidePath& candidate : candidates) {
        if (!IsThere(candidate)) continue;
        any = true;
        std::string bytes;
        std::vector<SlotRecord> records;
        if (host::OsReadWholeFile(candidate, bytes) && ParseList(bytes, records)) return records;
    }
    if (any) Fail(kListUnreadable);
    return {};
}

std::vector<std::string> SlotKeys(const WidePath& state, const WidePath& savePath, std::string& why) {
    try {
        for (SlotRecord& record : ReadSlotRecords(state)) {
            if (PathsEqualNoCase(record.savePath, savePath)) return std::move(record.keys);
        }
        why = "no earlier save of this slot is remembered";
    } catch (const std::exception& error) {
        why = error.what();
    }
    return {};
}

void NoteSlotCheckpoint(const WidePath& state, const WidePath& savePath, const std::string& key,
                        std::vector<std::string>* lines) {
    auto log = [lines](const std::string& line) {
        if (lines == nullptr) {
            LogQuietly(line);
            return;
        }
        try {
            lines->push_back(line);
        } catch (...) {
            // Out of memory for the line: the list is as it is all the same.
        }
    };
    try {
        std::vector<SlotRecord> records;
        try {
            records = ReadSlotRecords(state);
        } catch (const std::exception& error) {
            // Started anew: what the broken list held cannot be had back.
            log(std::string("PROFILE slot list failed: ") + error.what() + "; it is written anew");
            listWrittenAnew = true;
        }
        auto found = std::find_if(records.begin(), records.end(), [&](const SlotRecord& record) {
            return PathsEqualNoCase(record.savePath, savePath);
        });
        SlotRecord record{savePath, {}};
        if (found != records.end()) {
            if (!found->keys.empty() && found->keys.front() == key && found == records.begin()) return;
            record.keys = std::move(found->keys);
            records.erase(found);
        }
        record.keys.erase(std::remove(record.keys.begin(), record.keys.end(), key), record.keys.end());
        record.keys.insert(record.keys.begin(), key);
        if (record.keys.size() > kKeptKeysPerSlot) record.keys.resize(kKeptKeysPerSlot);
        records.insert(records.begin(), std::move(record));
        if (records.size() > kMaxSlotRecords) records.resize(kMaxSlotRecords);
        const WidePath list = SlotListPath(state);
        CreateParentFolders(list);
        ReplaceFileWith(list, ListText(records), kListReplace);
    } catch (const std::exception& error) {
        log(std::string("PROFILE slot list failed: ") + error.what());
    } catch (...) {
        // Not a standard exception: nothing to log; the checkpoint stands.
    }
}

void RemoveUnusedSaves(const WidePath& state, const std::vector<std::string>& inUse) {
    try {
        std::vector<SlotRecord> records;
        std::string why;
        try {
            records = ReadSlotRecords(state);
        } catch (const std::exception& error) {
            why = error.what();
        }
        std::set<std::string> keep(inUse.begin(), inUse.end());
        for (const SlotRecord& record : records) keep.insert(record.keys.begin(), record.keys.end());
        if (why.empty() && listWrittenAnew) why = "the slot list was written anew; earlier saves are kept this time";
        listWrittenAnew = false;
        if (why.empty()) AddPresentSaveKeys(records, keep, why);
        if (!why.empty()) {
            LogQuietly("PROFILE cleanup skipped: " + why);
            return;
        }
        const WidePath worlds = PathJoin(state, u"worlds");
        std::vector<host::DirectoryEntry> entries;
        if (!host::OsListDirectory(worlds, entries)) return;
        for (const host::DirectoryEntry& entry : entries) {
            if (entry.regularFile) continue;
            const std::string name = WideToUtf8(entry.name);
            const WidePath folder = PathJoin(worlds, entry.name);
            if (IsHex32Key(name) && keep.count(name) == 0) {
                RemoveKeyFolder(folder, name);
            } else if (IsHex32Key(name) || name == kNewGameKeyName) {
                RemoveStaleTemporaries(folder, entry.name);
            }
        }
        RemoveStaleTemporaries(worlds, u"");
    } catch (const std::exception& error) {
        LogQuietly(std::string("PROFILE cleanup failed: ") + error.what());
    } catch (...) {
        // Not a standard exception: what is left stays for the next save.
    }
}

void TidyStateFolder(const WidePath& state) {
    // The writer's files (and the slot list a retried checkpoint notes) are
    // left alone while it writes.
    if (AutosaveWriteInFlight() || CheckpointRetryInFlight()) return;
    std::vector<std::string> inUse;
    try {
        if (!activeProfileKey.empty()) inUse.push_back(activeProfileKey);
        for (const HeldCheckpoint& held : heldCheckpoints) inUse.push_back(held.key);
    } catch (...) {
        return;  // out of memory: nothing is removed
    }
    RemoveUnusedSaves(state, inUse);
}
