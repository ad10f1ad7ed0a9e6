/*
 * Turns the bytes of a tab-separated table into a catalog and answers text lookups from it.
 * LoadLanguageCatalog cuts the bytes into lines, and AddRow checks each row and files it in the
 * shared catalog, with placeholder rows also listed as patterns. A lookup goes through ExpandKey,
 * which tries the exact row, then the patterns, calling itself on what they capture, and falls
 * back to the key. Before a load the catalog is empty, so a lookup gives back its key.
 */
#include "runtime/language_catalog.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

#include "runtime/log.h"
#include "runtime/settings.h"

LanguageCatalog languageCatalog;

namespace {
// Keys whose expansion ran past the cap and were logged, so that a text drawn
// every frame is logged once.
std::set<std::string, std::less<>> overlongKeys;
// The revision the last load took; never reused while the process lives.
uint64_t lastCatalogRevision = 0;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kFirstPlaceholder = "{0}";

// Empty cells are kept: "a", two tabs and "b" give three fields. The result holds at least one
// field, even for an empty line, so callers may read the first without a check.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

constexpr const char* kColumnNames[kLanguageColumns] = {"tr", "ru", "es", "en", "zh", "ja"};
constexpr size_t kMinimumFields = 5;  // key, tr, ru, es, en
constexpr size_t kMaximumFields = 7;  // then zh and ja

// The key a translator would look for in a row whose tabs are missing: the
// text before the first blank, since a key holds none.
std::string VisibleKey(std::string_view field) {
    size_t end = field.find_first_of(" \t");
    return std::string(field.substr(0, end));
}

// A bad row, named by its message and its fault.
struct BadRow {
    const char* message;
    LanguageFault fault;
};

// Adds the row; false, with `bad` filled in, when it cannot be loaded.
bool AddRow(LanguageCatalog& catalog, std::string_view line, size_t lineNumber,
            std::map<std::string, size_t, std::less<>>& keyLines, BadRow& bad) {
    std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() < kMinimumFields || fields.size() > kMaximumFields) {
        std::string detail = std::to_string(fields.size()) + (fields.size() == 1 ? " cell" : " cells") +
                             " where 5 to 7 are needed (key, tr, ru, es, en, then zh and ja), separated by TAB";
        // The hint is given only for too few cells, where a space typed in place of a tab would
        // have joined two of them.
        if (fields.size() < kMinimumFields && line.find(' ') != std::string_view::npos) {
            detail += "; are some tabs spaces?";
        }
        bad = {"Invalid language row", {lineNumber, VisibleKey(fields[0]), detail}};
        return false;
    }
    if (fields[0].empty()) {
        bad = {"Empty language key", {lineNumber, "", "the first cell, the key, is empty"}};
        return false;
    }
    LanguageRow row;
    row.key.assign(fields[0]);
    for (int i = 0; i < 4; ++i) row.texts[i].assign(fields[1 + i]);
    // A row without the last columns borrows its English cell: with 5 cells both zh and ja take
    // it, with 6 only ja does. A cell that is present but empty is not replaced and fails the
    // check below.
    row.texts[4].assign(fields.size() >= 6 ? fields[5] : fields[4]);
    row.texts[5].assign(fields.size() >= 7 ? fields[6] : fields[4]);
    for (int i = 0; i < kLanguageColumns; ++i) {
        if (row.texts[i].empty()) {
            bad = {"Empty translation",
                   {lineNumber, row.key, std::string("the ") + kColumnNames[i] + " cell is empty"}};
            return false;
        }
    }
    // The first row with a key keeps it; a later one is reported with the line of the first and
    // changes nothing.
    auto earlier = keyLines.find(row.key);
    if (earlier != keyLines.end()) {
        bad = {"Duplicate language key",
               {lineNumber, row.key, "the same key is on line " + std::to_string(earlier->second)}};
        return false;
    }
    // The key is recorded only after every check has passed, so a refused row does not make a
    // later, correct row with the same key a duplicate.
    keyLines.emplace(row.key, lineNumber);
    catalog.texts.emplace(row.key, row.texts);
    // The row was copied into the texts above, before the move empties it. A pattern row therefore
    // also answers an exact lookup of its own key, braces included.
    if (row.key.size() >= 3 && row.key.find(kFirstPlaceholder) != std::string::npos) {
        catalog.patterns.push_back(std::move(row));
    }
    return true;
}

// The keys of kShippedTextKeys, sorted, made once.
const std::vector<std::string_view>& ShippedTextKeys() {
    // The views point into kShippedTextKeys itself, which lives as long as the process, so no key
    // is copied. The order matters: IsUnusedTextKey searches the list by halves.
    static const std::vector<std::string_view> keys = [] {
        std::vector<std::string_view> list;
        std::string_view all(kShippedTextKeys);
        for (size_t pos = 0; pos < all.size();) {
            size_t lf = all.find('\n', pos);
            // The last key needs no line feed after it; the end of the text closes it. Empty lines
            // add no key.
            if (lf == std::string_view::npos) lf = all.size();
            if (lf > pos) list.push_back(all.substr(pos, lf - pos));
            pos = lf + 1;
        }
        std::sort(list.begin(), list.end());
        return list;
    }();
    return keys;
}

bool IsUnusedTextKey(std::string_view key) {
    const std::vector<std::string_view>& keys = ShippedTextKeys();
    return !std::binary_search(keys.begin(), keys.end(), key);
}
}  // namespace

LanguageCatalogError::LanguageCatalogError(const char* message, std::vector<LanguageFault> faults)
    : std::runtime_error(message), faults(std::move(faults)) {}

std::string LanguageFaultLine(const LanguageCatalogError& error, const LanguageFault& fault) {
    std::string text = "LANGUAGES " + (error.file.empty() ? std::string("languages.tsv") : error.file);
    if (fault.line > 0) {
        text += " line " + std::to_string(fault.line);
        text += fault.key.empty() ? std::string(" (no key)") : " key=" + fault.key;
    }
    return text + ": " + fault.detail;
}

std::string UnusedKeysLine(std::string_view file, const std::vector<LanguageFault>& rows) {
    std::string text = "LANGUAGES ";
    text += file;
    text += ": " + std::to_string(rows.size()) + (rows.size() == 1 ? " key" : " keys") +
            " that no text of the plug-in asks for (a row wrapped in quotes, or a misspelt key?):";
    const char* separator = " ";
    for (const LanguageFault& row : rows) {
        text += separator;
        text += "line " + std::to_string(row.line) + " key=" + row.key;
        separator = "; ";
    }
    return text;
}

std::vector<LanguageFault> LoadLanguageCatalog(std::string_view bytes) {
    LanguageCatalog& catalog = languageCatalog;
    // The old texts go before the new bytes are read, so a load that throws does not bring them
    // back: the catalog then holds whatever good rows the new bytes had.
    catalog.texts.clear();
    catalog.patterns.clear();
    // A new revision before the first row: a load that meets a bad row has
    // changed the catalog too.
    catalog.revision = ++lastCatalogRevision;
    // A key logged as overlong under the old texts may be logged once more under the new ones.
    overlongKeys.clear();
    std::map<std::string, size_t, std::less<>> keyLines;  // the line each key came from
    const char* firstMessage = nullptr;
    std::vector<LanguageFault> badRows;
    size_t lineNumber = 0;
    size_t pos = 0;
    while (pos < bytes.size()) {
        ++lineNumber;
        size_t lf = bytes.find('\n', pos);
        std::string_view line = bytes.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        pos = lf == std::string_view::npos ? bytes.size() : lf + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The mark has to go before the test for '#', or a comment line that starts with it would
        // be taken for a row.
        if (line.substr(0, kUtf8Bom.size()) == kUtf8Bom) line.remove_prefix(kUtf8Bom.size());
        if (line.empty() || line.front() == '#') continue;
        // A bad row does not stop the reading: a translator learns of every
        // one in a single run.
        BadRow bad;
        if (AddRow(catalog, line, lineNumber, keyLines, bad)) continue;
        if (firstMessage == nullptr) firstMessage = bad.message;
        badRows.push_back(std::move(bad.fault));
    }
    // Bad rows are thrown before the count is checked, so a file with both faults is reported by
    // its rows.
    if (firstMessage != nullptr) throw LanguageCatalogError(firstMessage, std::move(badRows));
    if (catalog.texts.size() < kMinimumCatalogKeys) {
        throw LanguageCatalogError("Language catalog incomplete",
                                   {{0, "",
                                     std::to_string(catalog.texts.size()) + " keys where at least " +
                                         std::to_string(kMinimumCatalogKeys) + " are needed"}});
    }
    std::vector<LanguageFault> unused;
    for (const auto& [key, line] : keyLines) {
        if (IsUnusedTextKey(key)) unused.push_back({line, key, ""});
    }
    // keyLines runs in key order, so the rows are put back in file order here.
    std::sort(unused.begin(), unused.end(),
              [](const LanguageFault& a, const LanguageFault& b) { return a.line < b.line; });
    return unused;
}

namespace {
constexpr int kMaxPatternDepth = 3;

std::string Placeholder(size_t index) { return "{" + std::to_string(index) + "}"; }

// Replaces every placeholder in one left-to-right pass; the inserted text is
// not searched again in the same pass. False, with the text left as it was,
// when the result would be longer than kMaxExpandedTextBytes.
bool ReplaceAll(std::string& text, const std::string& placeholder, const std::string& replacement) {
    std::string out;
    size_t pos = 0;
    for (size_t found; (found = text.find(placeholder, pos)) != std::string::npos; pos = found + placeholder.size()) {
        out.append(text, pos, found - pos);
        out += replacement;
        // Checking after each insertion stops the growth at most one replacement past the cap,
        // however often the placeholder repeats.
        if (out.size() > kMaxExpandedTextBytes) return false;
    }
    out.append(text, pos, std::string::npos);
    if (out.size() > kMaxExpandedTextBytes) return false;
    text = std::move(out);
    return true;
}

const std::string& ColumnText(const std::array<std::string, kLanguageColumns>& texts, int language) {
    // The cast to unsigned keeps a negative index in range: -1 becomes 4294967295, whose remainder
    // by 6 is 3, the en column.
    return texts[static_cast<unsigned>(language) % kLanguageColumns];
}
}  // namespace

// Walks the pattern and the key side by side, looking for {0}, {1} and so on in that order. For
// the pattern "{0}-{1}" and the key "a-b-c", the first capture ends at the first "-" and is "a";
// the second has nothing after it and takes the rest, "b-c".
bool MatchTextPattern(const LanguageRow& row, std::string_view key, std::vector<std::string>& captures) {
    const std::string& pattern = row.key;
    captures.clear();
    size_t patternPos = 0;
    size_t keyPos = 0;
    for (size_t i = 0;; ++i) {
        const std::string placeholder = Placeholder(i);
        size_t found = pattern.find(placeholder, patternPos);
        if (found == std::string::npos) {
            // With no further placeholder, what is left of the pattern has to equal what is left
            // of the key, so a key with extra text at its end does not match.
            return std::string_view(pattern).substr(patternPos) == key.substr(keyPos);
        }
        std::string_view literal = std::string_view(pattern).substr(patternPos, found - patternPos);
        if (key.size() - keyPos < literal.size() || key.substr(keyPos, literal.size()) != literal) return false;
        size_t captureStart = keyPos + literal.size();
        patternPos = found + placeholder.size();
        // The text up to the next brace marks where the capture ends. Its earliest occurrence is
        // taken and no later one is tried.
        size_t nextBrace = pattern.find('{', patternPos);
        std::string_view next = std::string_view(pattern).substr(
            patternPos, nextBrace == std::string::npos ? std::string::npos : nextBrace - patternPos);
        size_t end = 0;
        if (!next.empty()) {
            end = key.find(next, captureStart);
            if (end == std::string_view::npos) return false;
        } else if (patternPos == pattern.size()) {
            end = key.size();
        } else {
            return false;  // two placeholders side by side cannot be told apart
        }
        captures.emplace_back(key.substr(captureStart, end - captureStart));
        // The closing text itself is not consumed here; the next round, or the final comparison,
        // checks it as its literal.
        keyPos = end;
    }
}

namespace {
// The lookup into `out`; false as soon as an expanded text would grow past
// kMaxExpandedTextBytes (the texts of exact rows are the file's own and are
// never cut).
bool ExpandKey(std::string_view key, int language, int depth, std::string& out) {
    auto it = languageCatalog.texts.find(key);
    if (it != languageCatalog.texts.end()) {
        out = ColumnText(it->second, language);
        return true;
    }
    // Lookups from TextForKey start at depth 0, so patterns are tried at depths 0, 1 and 2. At
    // depth 3 a capture gets only its exact row or itself, which ends the recursion.
    if (depth < kMaxPatternDepth) {
        std::vector<std::string> captures;
        // The patterns are tried in file order and the first match wins, so a broad pattern placed
        // above a narrower one hides it.
        for (const LanguageRow& row : languageCatalog.patterns) {
            if (!MatchTextPattern(row, key, captures)) continue;
            std::string text = ColumnText(row.texts, language);
            std::string replacement;
            for (size_t i = 0; i < captures.size(); ++i) {
                // Each level has its own captures, so the nested lookup cannot disturb this loop.
                // One overlong part gives up the whole text, so no half-filled text is returned.
                if (!ExpandKey(captures[i], language, depth + 1, replacement)) return false;
                if (!ReplaceAll(text, Placeholder(i), replacement)) return false;
            }
            out = std::move(text);
            return true;
        }
    }
    // A key without a row is no failure: a captured number or name passes into the sentence
    // unchanged this way.
    out.assign(key);
    return true;
}
}  // namespace

namespace {
void AssignTextForKeyInLanguage(std::string& out, std::string_view key, int language, int depth) {
    if (ExpandKey(key, language, depth, out)) return;
    // The insertion succeeds only the first time a key is seen, which limits the log to one line
    // for it per load.
    if (overlongKeys.insert(std::string(key)).second) {
        AppendLogLine("SETTINGS language text past " + std::to_string(kMaxExpandedTextBytes) +
                      " bytes, shown as its key: " + std::string(key));
    }
    // A failed expansion leaves the caller's string unwritten, so a reused one would still show
    // its earlier text without this.
    out.assign(key);
}
}  // namespace

std::string TextForKeyInLanguage(std::string_view key, int language, int depth) {
    std::string text;
    AssignTextForKeyInLanguage(text, key, language, depth);
    return text;
}

std::string TextForKey(std::string_view key) { return TextForKeyInLanguage(key, languageIndex, 0); }

void AssignTextForKey(std::string& out, std::string_view key) {
    AssignTextForKeyInLanguage(out, key, languageIndex, 0);
}

std::string TextWithArgument(std::string_view key, std::string_view argumentKey) {
    std::string text = TextForKey(key);
    size_t at = text.size() >= 3 ? text.find(kFirstPlaceholder) : std::string::npos;
    // The argument is looked up as a key too, and one without a row goes in as it is. When the
    // text has no placeholder the argument is left out.
    if (at != std::string::npos) text.replace(at, kFirstPlaceholder.size(), TextForKey(argumentKey));
    return text;
}
