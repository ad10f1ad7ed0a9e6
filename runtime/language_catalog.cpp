#include "runtime/language_catalog.h"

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

void AddRow(LanguageCatalog& catalog, std::string_view line, size_t lineNumber,
            std::map<std::string, size_t, std::less<>>& keyLines) {
    std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() < kMinimumFields || fields.size() > kMaximumFields) {
        std::string detail = std::to_string(fields.size()) + (fields.size() == 1 ? " cell" : " cells") +
                             " where 5 to 7 are needed (key, tr, ru, es, en, then zh and ja), separated by TAB";
        if (fields.size() < kMinimumFields && line.find(' ') != std::string_view::npos) {
            detail += "; are some tabs spaces?";
        }
        throw LanguageRowError("Invalid language row", lineNumber, VisibleKey(fields[0]), detail);
    }
    if (fields[0].empty()) {
        throw LanguageRowError("Empty language key", lineNumber, "", "the first cell, the key, is empty");
    }
    LanguageRow row;
    row.key.assign(fields[0]);
    for (int i = 0; i < 4; ++i) row.texts[i].assign(fields[1 + i]);
    row.texts[4].assign(fields.size() >= 6 ? fields[5] : fields[4]);
    row.texts[5].assign(fields.size() >= 7 ? fields[6] : fields[4]);
    for (int i = 0; i < kLanguageColumns; ++i) {
        if (row.texts[i].empty()) {
            throw LanguageRowError("Empty translation", lineNumber, row.key,
                                   std::string("the ") + kColumnNames[i] + " cell is empty");
        }
    }
    auto earlier = keyLines.find(row.key);
    if (earlier != keyLines.end()) {
        throw LanguageRowError("Duplicate language key", lineNumber, row.key,
                               "the same key is on line " + std::to_string(earlier->second));
    }
    keyLines.emplace(row.key, lineNumber);
    catalog.texts.emplace(row.key, row.texts);
    if (row.key.size() >= 3 && row.key.find(kFirstPlaceholder) != std::string::npos) {
        catalog.patterns.push_back(std::move(row));
    }
}
}  // namespace

LanguageRowError::LanguageRowError(const char* fault, size_t line, std::string key, std::string detail)
    : std::runtime_error(fault), line(line), key(std::move(key)), detail(std::move(detail)) {}

std::string LanguageRowPlace(const LanguageRowError& error) {
    std::string text = "LANGUAGES " + (error.file.empty() ? std::string("languages.tsv") : error.file) + " line " +
                       std::to_string(error.line);
    text += error.key.empty() ? std::string(" (no key)") : " key=" + error.key;
    return text + ": " + error.detail;
}

void LoadLanguageCatalog(std::string_view bytes) {
    LanguageCatalog& catalog = languageCatalog;
    catalog.texts.clear();
    catalog.patterns.clear();
    // A new revision before the first row: a load that stops at a bad row
    // has changed the catalog too.
    catalog.revision = ++lastCatalogRevision;
    overlongKeys.clear();
    std::map<std::string, size_t, std::less<>> keyLines;  // the line each key came from
    size_t lineNumber = 0;
    size_t pos = 0;
    while (pos < bytes.size()) {
        ++lineNumber;
        size_t lf = bytes.find('\n', pos);
        std::string_view line = bytes.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        pos = lf == std::string_view::npos ? bytes.size() : lf + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, kUtf8Bom.size()) == kUtf8Bom) line.remove_prefix(kUtf8Bom.size());
        if (line.empty() || line.front() == '#') continue;
        AddRow(catalog, line, lineNumber, keyLines);
    }
    if (catalog.texts.size() < kMinimumCatalogKeys) throw std::runtime_error("Language catalog incomplete");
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
        if (out.size() > kMaxExpandedTextBytes) return false;
    }
    out.append(text, pos, std::string::npos);
    if (out.size() > kMaxExpandedTextBytes) return false;
    text = std::move(out);
    return true;
}

const std::string& ColumnText(const std::array<std::string, kLanguageColumns>& texts, int language) {
    return texts[static_cast<unsigned>(language) % kLanguageColumns];
}
}  // namespace

bool MatchTextPattern(const LanguageRow& row, std::string_view key, std::vector<std::string>& captures) {
    const std::string& pattern = row.key;
    captures.clear();
    size_t patternPos = 0;
    size_t keyPos = 0;
    for (size_t i = 0;; ++i) {
        const std::string placeholder = Placeholder(i);
        size_t found = pattern.find(placeholder, patternPos);
        if (found == std::string::npos) {
            return std::string_view(pattern).substr(patternPos) == key.substr(keyPos);
        }
        std::string_view literal = std::string_view(pattern).substr(patternPos, found - patternPos);
        if (key.size() - keyPos < literal.size() || key.substr(keyPos, literal.size()) != literal) return false;
        size_t captureStart = keyPos + literal.size();
        patternPos = found + placeholder.size();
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
    if (depth < kMaxPatternDepth) {
        std::vector<std::string> captures;
        for (const LanguageRow& row : languageCatalog.patterns) {
            if (!MatchTextPattern(row, key, captures)) continue;
            std::string text = ColumnText(row.texts, language);
            std::string replacement;
            for (size_t i = 0; i < captures.size(); ++i) {
                if (!ExpandKey(captures[i], language, depth + 1, replacement)) return false;
                if (!ReplaceAll(text, Placeholder(i), replacement)) return false;
            }
            out = std::move(text);
            return true;
        }
    }
    out.assign(key);
    return true;
}
}  // namespace

namespace {
void AssignTextForKeyInLanguage(std::string& out, std::string_view key, int language, int depth) {
    if (ExpandKey(key, language, depth, out)) return;
    if (overlongKeys.insert(std::string(key)).second) {
        AppendLogLine("SETTINGS language text past " + std::to_string(kMaxExpandedTextBytes) +
                      " bytes, shown as its key: " + std::string(key));
    }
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
    if (at != std::string::npos) text.replace(at, kFirstPlaceholder.size(), TextForKey(argumentKey));
    return text;
}
