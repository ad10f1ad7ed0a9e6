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

// One fault of languages.tsv: a row (`line` counted from 1, comments and
// blank lines included; `key` as the row gives it, empty when it has none)
// or, with `line` 0, the file as a whole. `detail` says what is wrong.
struct LanguageFault {
    size_t line = 0;
    std::string key;
    std::string detail;
};

// languages.tsv could not be loaded. what() is the first fault's own message,
// as the log has always named it ("Invalid language row", "Empty language
// key", "Empty translation", "Duplicate language key" or "Language catalog
// incomplete"); `faults` holds every bad row in file order, or the fault of
// the file as a whole. `file` is empty until the caller that read the file
// names it.
struct LanguageCatalogError : std::runtime_error {
    LanguageCatalogError(const char* message, std::vector<LanguageFault> faults);
    std::vector<LanguageFault> faults;
    std::string file;
};
// The log line of one fault: file, line, key and what is wrong, e.g.
// "LANGUAGES languages.tsv line 12 key=CTRL_FOCUS: the ru cell is empty", or
// for the file as a whole "LANGUAGES C:\...\languages.tsv: the file is missing".
std::string LanguageFaultLine(const LanguageCatalogError& error, const LanguageFault& fault);

// The key of every row of the languages.tsv that ships with the plug-in, one
// a line; built in from resources/languages.tsv. Every text the plug-in asks
// the catalog for is one of them.
extern const char kShippedTextKeys[];
// The one warning line that names the rows (`line`, `key`) of `file` whose
// key no text of the plug-in asks for.
std::string UnusedKeysLine(std::string_view file, const std::vector<LanguageFault>& rows);

// Loads the file's bytes. Every bad row is skipped and named; after the last
// row a LanguageCatalogError names them all, or, with no bad row, says
// "Language catalog incomplete" below 30 keys. On success it returns the
// loaded rows whose key no text asks for (their `detail` empty), in file
// order: a row wrapped in quotes by a spreadsheet, or a misspelt key. They
// stay loaded; nothing is refused for them.
std::vector<LanguageFault> LoadLanguageCatalog(std::string_view bytes);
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
