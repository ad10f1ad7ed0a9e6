// The language catalog: languages.tsv, a text key and six texts a row.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

constexpr int kLanguageColumns = 6;  // tr, ru, es, en, zh, ja
constexpr size_t kMinimumCatalogKeys = 30;

struct LanguageRow {
    std::string key;
    std::array<std::string, kLanguageColumns> texts;
};

struct LanguageCatalog {
    std::map<std::string, std::array<std::string, kLanguageColumns>, std::less<>> texts;
    std::vector<LanguageRow> patterns;  // rows whose key holds "{0}", in file order
};
extern LanguageCatalog languageCatalog;

// Loads the file's bytes; throws a runtime error with the row's fault on the
// first bad row and "Language catalog incomplete" below 30 keys.
void LoadLanguageCatalog(std::string_view bytes);
// The text of a key in a language (index taken modulo 6): an exact row, else
// the first pattern row that matches, its captures translated in turn (at
// most three levels deep), else the key itself. Never throws for a key.
std::string TextForKeyInLanguage(std::string_view key, int language, int depth);
std::string TextForKey(std::string_view key);
// The key's text with its first "{0}" replaced by the argument's text.
std::string TextWithArgument(std::string_view key, std::string_view argumentKey);
// Matches a key against a pattern row's key; the captures come back in
// placeholder order.
bool MatchTextPattern(const LanguageRow& row, std::string_view key, std::vector<std::string>& captures);
