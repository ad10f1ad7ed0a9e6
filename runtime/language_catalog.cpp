#include "runtime/language_catalog.h"

#include <stdexcept>

#include "runtime/settings.h"

LanguageCatalog languageCatalog;

namespace {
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

void AddRow(LanguageCatalog& catalog, std::string_view line) {
    std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() < 5 || fields.size() > 7) throw std::runtime_error("Invalid language row");
    if (fields[0].empty()) throw std::runtime_error("Empty language key");
    LanguageRow row;
    row.key.assign(fields[0]);
    for (int i = 0; i < 4; ++i) row.texts[i].assign(fields[1 + i]);
    row.texts[4].assign(fields.size() >= 6 ? fields[5] : fields[4]);
    row.texts[5].assign(fields.size() >= 7 ? fields[6] : fields[4]);
    for (const std::string& text : row.texts) {
        if (text.empty()) throw std::runtime_error("Empty translation");
    }
    if (catalog.texts.count(row.key) != 0) throw std::runtime_error("Duplicate language key");
    catalog.texts.emplace(row.key, row.texts);
    if (row.key.size() >= 3 && row.key.find(kFirstPlaceholder) != std::string::npos) {
        catalog.patterns.push_back(std::move(row));
    }
}
}  // namespace

void LoadLanguageCatalog(std::string_view bytes) {
    LanguageCatalog& catalog = languageCatalog;
    catalog.texts.clear();
    catalog.patterns.clear();
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t lf = bytes.find('\n', pos);
        std::string_view line = bytes.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        pos = lf == std::string_view::npos ? bytes.size() : lf + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, kUtf8Bom.size()) == kUtf8Bom) line.remove_prefix(kUtf8Bom.size());
        if (line.empty() || line.front() == '#') continue;
        AddRow(catalog, line);
    }
    if (catalog.texts.size() < kMinimumCatalogKeys) throw std::runtime_error("Language catalog incomplete");
}

std::string TextForKeyInLanguage(std::string_view key, int language, int) {
    auto it = languageCatalog.texts.find(key);
    if (it != languageCatalog.texts.end()) {
        return it->second[static_cast<unsigned>(language) % kLanguageColumns];
    }
    // The pattern rows are tried here once composed texts are shown.
    return std::string(key);
}

std::string TextForKey(std::string_view key) { return TextForKeyInLanguage(key, languageIndex, 0); }
