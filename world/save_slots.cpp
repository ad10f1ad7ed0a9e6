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

// The list of earlier versions: this line, then one line per slot, newest
// first: the number of keys, the keys (newest first) and the save file's path
// (the rest of the line, UTF-8). Every line ends with a line feed.
constexpr std::string_view kListMagic = "MIREVALE SLOTS 1";
constexpr const char* kListUnreadable = "Save slot list cannot be read";
// A note: this line, the fingerprint of the save file's bytes alone and the
// save file's path (UTF-8), each ended by a line feed.
constexpr std::string_view kNoteMagic = "MIREVALE SAVE 1";
constexpr ReplaceMessages kNoteReplace = {"Save note flush failed", nullptr, "Save note replacement failed"};
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::u16string_view kTemporarySuffix = u".tmp";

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

// Whether a file or folder is known to be gone; one that cannot even be
// looked at counts as there.
bool IsGone(const WidePath& path) {
    try {
        return !FileIsThere(path);
    } catch (const std::exception&) {
        return false;
    }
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

// A key folder and what is known of it.
struct KeyFolder {
    std::string key;
    bool noted = false;
    std::string content;  // the note's, when noted
    WidePath savePath;    // the note's, when noted
    uint64_t landed = 0;  // when its checkpoint (else its backup) was written; 0: neither is there
};

// The key folders whose checkpoints landed last come first.
void SortNewestFirst(std::vector<const KeyFolder*>& folders) {
    std::sort(folders.begin(), folders.end(), [](const KeyFolder* a, const KeyFolder* b) {
        return a->landed != b->landed ? a->landed > b->landed : a->key < b->key;
    });
}

bool ParseNote(std::string_view text, std::string& content, WidePath& savePath) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    std::string_view lines[3];
    for (std::string_view& line : lines) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) return false;
        line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        text.remove_prefix(end + 1);
    }
    if (lines[0] != kNoteMagic || !IsHex32Key(lines[1]) || lines[2].empty() || !text.empty()) return false;
    content = std::string(lines[1]);
    savePath = Utf8ToWide(lines[2]);
    return true;
}

KeyFolder LookAtKeyFolder(const WidePath& worlds, const std::string& key) {
    KeyFolder folder;
    folder.key = key;
    const WidePath path = PathJoin(worlds, Utf8ToWide(key));
    std::string bytes;
    if (host::OsReadWholeFile(PathJoin(path, u"save.txt"), bytes)) {
        folder.noted = ParseNote(bytes, folder.content, folder.savePath);
    }
    if (!host::OsFileWriteTime(PathJoin(path, u"checkpoint.dat"), folder.landed)) {
        if (!host::OsFileWriteTime(PathJoin(path, u"checkpoint.dat.bak"), folder.landed)) folder.landed = 0;
    }
    return folder;
}

// Every key folder under state\worlds; false when the folder cannot be listed.
bool ListKeyFolders(const WidePath& worlds, std::vector<KeyFolder>& out) {
    std::vector<host::DirectoryEntry> entries;
    if (!host::OsListDirectory(worlds, entries)) return false;
    for (const host::DirectoryEntry& entry : entries) {
        if (entry.regularFile) continue;
        const std::string name = WideToUtf8(entry.name);
        if (IsHex32Key(name)) out.push_back(LookAtKeyFolder(worlds, name));
    }
    return true;
}

bool ContainsNoCase(const std::vector<WidePath>& paths, const WidePath& path) {
    return std::any_of(paths.begin(), paths.end(),
                       [&](const WidePath& other) { return PathsEqualNoCase(other, path); });
}

// What the game's save folders hold: the keys and byte fingerprints of their
// save files (".b"), and the folders that cannot be read whole (a folder
// that cannot be listed, or a save file in it that cannot be read), with why.
struct SaveFolders {
    std::set<std::string> keys;
    std::set<std::string> contents;
    std::vector<WidePath> unreadable;
    std::vector<std::string> why;
};

SaveFolders LookAtSaveFolders(const std::vector<WidePath>& folders) {
    SaveFolders found;
    for (const WidePath& folder : folders) {
        std::vector<host::DirectoryEntry> entries;
        if (!host::OsListDirectory(folder, entries)) {
            if (IsGone(folder)) continue;
            found.unreadable.push_back(folder);
            found.why.push_back(WideToUtf8(folder) + " cannot be listed");
            continue;
        }
        for (const host::DirectoryEntry& entry : entries) {
            if (!entry.regularFile || !PathsEqualNoCase(PathExtension(entry.name), u".b")) continue;
            const WidePath save = PathJoin(folder, entry.name);
            try {
                SaveIdentity identity = ComputeSaveIdentity(save);
                found.keys.insert(std::move(identity.key));
                found.contents.insert(std::move(identity.content));
            } catch (const std::exception& error) {
                if (IsGone(save)) continue;  // removed meanwhile
                found.unreadable.push_back(folder);
                found.why.push_back(WideToUtf8(save) + ": " + error.what());
            }
        }
    }
    return found;
}

// The keys kept as a save file's last ones: its noted keys, the one that
// landed last first, then the keys the list of earlier versions had for it.
void KeepLastOfEachSaveFile(const std::vector<KeyFolder>& keyFolders, const std::vector<SlotRecord>& records,
                            std::set<std::string>& keep) {
    std::vector<const KeyFolder*> noted;
    for (const KeyFolder& folder : keyFolders) {
        if (folder.noted) noted.push_back(&folder);
    }
    SortNewestFirst(noted);
    std::vector<WidePath> saveFiles;
    for (const KeyFolder* folder : noted) {
        if (!ContainsNoCase(saveFiles, folder->savePath)) saveFiles.push_back(folder->savePath);
    }
    for (const SlotRecord& record : records) {
        if (!ContainsNoCase(saveFiles, record.savePath)) saveFiles.push_back(record.savePath);
    }
    for (const WidePath& saveFile : saveFiles) {
        std::vector<std::string> last;
        auto add = [&](const std::string& key) {
            if (last.size() < kKeptKeysPerSlot && std::find(last.begin(), last.end(), key) == last.end()) {
                last.push_back(key);
            }
        };
        for (const KeyFolder* folder : noted) {
            if (PathsEqualNoCase(folder->savePath, saveFile)) add(folder->key);
        }
        for (const SlotRecord& record : records) {
            if (!PathsEqualNoCase(record.savePath, saveFile)) continue;
            for (const std::string& key : record.keys) add(key);
        }
        keep.insert(last.begin(), last.end());
    }
}

}  // namespace

WidePath SlotListPath(const WidePath& state) { return PathJoin(PathJoin(state, u"worlds"), u"slots.txt"); }

std::vector<SlotRecord> ReadSlotRecords(const WidePath& state) {
    const WidePath list = SlotListPath(state);
    const WidePath candidates[] = {list, list + u".bak"};
    bool any = false;
    for (const WidePath& candidate : candidates) {
        if (!FileIsThere(candidate)) continue;
        any = true;
        std::string bytes;
        std::vector<SlotRecord> records;
        if (host::OsReadWholeFile(candidate, bytes) && ParseList(bytes, records)) return records;
    }
    if (any) Fail(kListUnreadable);
    return {};
}

WidePath SaveNotePath(const WidePath& state, const std::string& key) {
    return PathJoin(PathParent(CheckpointPathForKey(state, key)), u"save.txt");
}

void WriteSaveNote(const WidePath& state, const std::string& key, const std::string& content,
                   const WidePath& savePath) {
    const WidePath note = SaveNotePath(state, key);
    CreateParentFolders(note);
    std::string text(kNoteMagic);
    text += '\n' + content + '\n' + WideToUtf8(savePath) + '\n';
    ReplaceFileWith(note, text, kNoteReplace);
}

std::vector<std::string> KeysOfSameSave(const WidePath& state, const std::string& content, const std::string& except) {
    std::vector<std::string> keys;
    try {
        std::vector<KeyFolder> folders;
        ListKeyFolders(PathJoin(state, u"worlds"), folders);
        std::vector<const KeyFolder*> same;
        for (const KeyFolder& folder : folders) {
            if (folder.noted && folder.content == content && folder.key != except && folder.landed != 0) {
                same.push_back(&folder);
            }
        }
        SortNewestFirst(same);
        for (const KeyFolder* folder : same) keys.push_back(folder->key);
    } catch (const std::exception&) {
        // Out of memory: no copy is found; the save binds the World it would
        // without one.
    }
    return keys;
}

void RemoveUnusedSaves(const WidePath& state, const std::vector<std::string>& inUse) {
    try {
        const WidePath worlds = PathJoin(state, u"worlds");
        std::vector<KeyFolder> keyFolders;
        if (!ListKeyFolders(worlds, keyFolders)) return;
        // The list of earlier versions, for the folders it made.
        std::vector<SlotRecord> records;
        bool listUnreadable = false;
        try {
            records = ReadSlotRecords(state);
        } catch (const std::exception& error) {
            listUnreadable = true;
            LogQuietly(std::string("PROFILE cleanup kept every key folder without a save note: ") + error.what());
        }
        std::vector<WidePath> saveFolders;
        auto addFolder = [&](const WidePath& savePath) {
            const WidePath folder = PathParent(savePath);
            if (!ContainsNoCase(saveFolders, folder)) saveFolders.push_back(folder);
        };
        for (const KeyFolder& folder : keyFolders) {
            if (folder.noted) addFolder(folder.savePath);
        }
        for (const SlotRecord& record : records) addFolder(record.savePath);
        const SaveFolders present = LookAtSaveFolders(saveFolders);
        for (const std::string& why : present.why) {
            LogQuietly("PROFILE cleanup kept the worlds of the saves in " + why);
        }

        std::set<std::string> keep(inUse.begin(), inUse.end());
        keep.insert(present.keys.begin(), present.keys.end());
        KeepLastOfEachSaveFile(keyFolders, records, keep);
        for (const KeyFolder& folder : keyFolders) {
            if (folder.noted) {
                if (present.contents.count(folder.content) != 0) keep.insert(folder.key);
                if (ContainsNoCase(present.unreadable, PathParent(folder.savePath))) keep.insert(folder.key);
            } else if (listUnreadable) {
                keep.insert(folder.key);
            }
        }
        for (const SlotRecord& record : records) {
            if (ContainsNoCase(present.unreadable, PathParent(record.savePath))) {
                keep.insert(record.keys.begin(), record.keys.end());
            }
        }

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
    // The writer's files are left alone while it writes.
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
