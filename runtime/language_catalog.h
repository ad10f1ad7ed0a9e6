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
std::string TextForKeyInLanguage(std::string_view key, int language, int depth);
std::string TextForKey(std::string_view key);
