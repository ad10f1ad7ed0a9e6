// The language catalog: languages.tsv, a text key and six texts a row.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

constexpr int kLanguageColumns = 6;  // tr, ru, es, en, zh, ja
constexpr size_t kMinimumCatalogKeys = 30;
// The longest text a pattern expansion may make, in bytes. The longest row of
// the shipped catalog is under 200 bytes and the longest text that passes
// through a lookup, a phone message, is 768; 4096 is far above both, so no
// real line meets it, while a row that repeats its capture (up to three
// levels deep) is stopped long before it can stall a frame. Past it the key
// is shown as it is and one log line names it.
constexpr size_t kMaxExpandedTextBytes = 4096;

struct LanguageRow {
    std::string key;
    std::array<std::string, kLanguageColumns> texts;
};

struct LanguageCatalog {
    std::map<std::string, std::array<std::string, kLanguageColumns>, std::less<>> texts;
    std::vector<LanguageRow> patterns;  // rows whose key holds "{0}", in file order
    // Which load the texts come from: every load takes a new number, so a
    // text kept from a lookup is known to be that of the catalog in place
    // while the number stays (0 for the empty catalog of a new process).
    uint64_t revision = 0;
};
extern LanguageCatalog languageCatalog;

// A bad row of languages.tsv. what() is the row's fault alone, as the log has
// always named it; `line` (counted from 1, comments and blank lines included),
// `key` and `detail` tell a translator which row and what is wrong with it.
// `file` is empty until the caller that read the file names it.
struct LanguageRowError : std::runtime_error {
    LanguageRowError(const char* fault, size_t line, std::string key, std::string detail);
    size_t line;
    std::string key;
    std::string detail;
    std::string file;
};
// The log line after the fault's: file, line, key and what is wrong, e.g.
// "LANGUAGES languages.tsv line 12 key=CTRL_FOCUS: the ru cell is empty".
std::string LanguageRowPlace(const LanguageRowError& error);

// Loads the file's bytes; throws a LanguageRowError with the row's fault on
// the first bad row and a runtime error "Language catalog incomplete" below
// 30 keys.
void LoadLanguageCatalog(std::string_view bytes);
// The text of a key in a language (index taken modulo 6): an exact row, else
// the first pattern row that matches, its captures translated in turn (at
// most three levels deep), else the key itself; the key itself too when an
// expansion would pass kMaxExpandedTextBytes. Never throws for a key.
std::string TextForKeyInLanguage(std::string_view key, int language, int depth);
std::string TextForKey(std::string_view key);
// The same written over `out`, reusing its storage; `key` must not point into
// `out`.
void AssignTextForKey(std::string& out, std::string_view key);
// The key's text with its first "{0}" replaced by the argument's text.
std::string TextWithArgument(std::string_view key, std::string_view argumentKey);
// Matches a key against a pattern row's key; the captures come back in
// placeholder order.
bool MatchTextPattern(const LanguageRow& row, std::string_view key, std::vector<std::string>& captures);
