// Text lookups on the shipped catalog: every shown string passes through
// one, so exact keys, pattern keys and texts that are no key at all (names,
// built-in lines) must all stay cheap.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runtime/language_catalog.h"

#ifndef MIREVALE_RESOURCES_DIR
#error "MIREVALE_RESOURCES_DIR must name the source tree's resources folder"
#endif

namespace {

void LoadShippedCatalog() {
    static bool loaded = false;
    if (loaded) return;
    std::ifstream in(std::string(MIREVALE_RESOURCES_DIR) + "/languages.tsv", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    LoadLanguageCatalog(bytes.str());
    loaded = true;
}

// A key that only a pattern row answers: the first pattern's key with its
// placeholders filled by an exact key.
std::string PatternKey() {
    const LanguageRow& row = languageCatalog.patterns.front();
    std::string key = row.key;
    const std::string filler = languageCatalog.texts.begin()->first;
    for (size_t at; (at = key.find('{')) != std::string::npos;) key.replace(at, key.find('}', at) - at + 1, filler);
    return key;
}

void ExactKey(benchmark::State& state) {
    LoadShippedCatalog();
    const std::string key = languageCatalog.texts.rbegin()->first;
    for (auto _ : state) benchmark::DoNotOptimize(TextForKeyInLanguage(key, 3, 0));
    state.counters["keys"] = static_cast<double>(languageCatalog.texts.size());
}

void PatternLookup(benchmark::State& state) {
    LoadShippedCatalog();
    if (languageCatalog.patterns.empty()) {
        state.SkipWithError("the catalog has no pattern rows");
        return;
    }
    const std::string key = PatternKey();
    for (auto _ : state) benchmark::DoNotOptimize(TextForKeyInLanguage(key, 3, 0));
    state.counters["patterns"] = static_cast<double>(languageCatalog.patterns.size());
}

void MissingKey(benchmark::State& state) {
    LoadShippedCatalog();
    const std::string name = "Ayse K. Demir";  // a person's name: no row, no pattern
    for (auto _ : state) benchmark::DoNotOptimize(TextForKeyInLanguage(name, 3, 0));
}

}  // namespace

BENCHMARK(ExactKey);
BENCHMARK(PatternLookup);
BENCHMARK(MissingKey);
