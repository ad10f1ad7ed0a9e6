// The shipped languages.tsv against itself and against the code that shows
// its texts.
//
// A text key is a whole string literal of the form ^[A-Z][A-Z0-9]*(_[A-Z0-9]+)+$.
// Every such literal in runtime/, world/, street/, phone/ and cleo/ must be a
// catalog key, except the few game-owned names in kNotTextKeys; a key literal
// that is joined to more text with "+" only has to begin some catalog key.
// Besides, every literal that the code hands straight to a function that
// shows a text (the text argument of ShowStatusMessage, SpeakLine,
// ShowGangSubtitle, TextForKey, TextForKeyInLanguage, TextWithArgument), also
// through a named constant or a constant table indexed in the call, must be a
// catalog key, built-in lines included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/language_catalog.h"
#include "runtime/status_banner.h"
#include "runtime/text_encoding.h"
#include "world/person_voice.h"

namespace {

namespace fs = std::filesystem;

// Names that the code writes in the text-key form but that belong to the game:
// the language rows of its pause menu and the text of the dealer prompt.
const std::set<std::string> kNotTextKeys = {"FEL_ENG", "FEL_FRE", "FEL_GER", "FEL_ITA", "FEL_SPA", "PROS_04"};

// Functions whose argument (by index) is a text that goes through the catalog.
const std::map<std::string, size_t> kTextArguments = {
    {"ShowStatusMessage", 0},    {"SpeakLine", 1},        {"ShowGangSubtitle", 1}, {"TextForKey", 0},
    {"TextForKeyInLanguage", 0}, {"TextWithArgument", 0},
};

// Folders below the source root whose .cpp and .h files are lexed. tests/ is not among them, so
// the made-up keys in this test's own snippet are not looked up in the catalog.
const char* const kSourceFolders[] = {"runtime", "world", "street", "phone", "cleo"};

// Without MIREVALE_SOURCE_DIR the root is found from this file's own place: three parent_path()
// steps lead from tests/runtime/catalog_coverage_test.cpp up to the folder that holds tests/.
// Moving the file to another depth means changing the number of steps.
fs::path SourceRoot() {
#ifdef MIREVALE_SOURCE_DIR
    return fs::path(MIREVALE_SOURCE_DIR);
#else
    return fs::path(__FILE__).parent_path().parent_path().parent_path();
#endif
}

fs::path CatalogPath() {
#ifdef MIREVALE_RESOURCES_DIR
    return fs::path(MIREVALE_RESOURCES_DIR) / "languages.tsv";
#else
    return SourceRoot() / "resources" / "languages.tsv";
#endif
}

// Binary mode keeps a CR LF pair as it is on Windows too, which the line-end test depends on. A
// file that cannot be opened gives an empty string, and the fixture's SetUp turns that into a
// failure for the catalog.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Needs at least one underscore with a non-empty part on each side: "PLAIN_KEY" passes, while
// "HELLO", "PREFIX_" and "Plain_Key" do not. The regex is static so that it is compiled once, as
// this runs for each string token of the sources.
bool IsKeyForm(std::string_view text) {
    static const std::regex form("^[A-Z][A-Z0-9]*(_[A-Z0-9]+)+$");
    return std::regex_match(text.begin(), text.end(), form);
}

// Checks the byte structure: the lead byte tells the length, and the bytes after it must have the
// form 10xxxxxx. For "ç" (C3 A7), C3 >> 5 is 6, so the length is 2, and A7 & C0 is 80. A stray
// continuation byte gets length 0 and fails, as does a sequence cut off by the end of the text.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

// ---------------------------------------------------------------- the file

struct CatalogRow {
    // Counted from 1 over all lines of the file, skipped ones included, so that a failure message
    // names the line an editor shows.
    int line = 0;
    std::vector<std::string> fields;  // key, then the texts as written
};

// Gives one field more than there are tabs and keeps empty ones: "a\t\tb" becomes "a", "", "b",
// and a tab at the end adds an empty last field. The field test needs those empties to report
// them. The result has at least one field, so fields[0] can be read without a check.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    return fields;
}

// Reads the rows apart from LoadLanguageCatalog, so that the two can be compared and a failure can
// name its line. Empty lines and lines beginning with '#' give no row but still count in the
// numbering.
std::vector<CatalogRow> ParseRows(const std::string& bytes) {
    std::vector<CatalogRow> rows;
    std::istringstream in(bytes);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        rows.push_back({number, SplitTabs(line)});
    }
    return rows;
}

// The placeholder numbers {n} in a text, in order of appearance.
std::vector<int> Placeholders(const std::string& text) {
    // A number with a leading zero, such as {01}, is no placeholder. This lets a caller rebuild
    // the exact spelling of a placeholder from its number with std::to_string.
    static const std::regex placeholder("\\{(0|[1-9][0-9]*)\\}");
    std::vector<int> numbers;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it) {
        numbers.push_back(std::stoi((*it)[1].str()));
    }
    return numbers;
}

// Drops order and repeats, because a translation may need its placeholders in another order than
// the first text has them.
std::set<int> PlaceholderSet(const std::string& text) {
    std::vector<int> numbers = Placeholders(text);
    return {numbers.begin(), numbers.end()};
}

// A Turkish text written with its own letters, brought back to the plain
// ASCII spelling in which the code carries its built-in lines.
std::string FoldTurkishLetters(const std::string& text) {
    static const std::pair<const char*, const char*> folds[] = {
        {"ç", "c"}, {"Ç", "C"}, {"ğ", "g"}, {"Ğ", "G"}, {"ı", "i"}, {"İ", "I"}, {"ö", "o"}, {"Ö", "O"},
        {"ş", "s"}, {"Ş", "S"}, {"ü", "u"}, {"Ü", "U"}, {"â", "a"}, {"î", "i"}, {"û", "u"},
    };
    std::string out = text;
    for (const auto& [from, to] : folds) {
        // Each letter in the table takes several bytes in UTF-8, hence strlen for the length to
        // replace. The search restarts from the front after each replacement, and it ends because
        // the ASCII substitute never contains the letter searched for.
        for (size_t at; (at = out.find(from)) != std::string::npos;) out.replace(at, std::strlen(from), to);
    }
    return out;
}

// Holds the raw bytes and the parsed rows of the catalog for the tests. Loading replaces the
// global languageCatalog, so the fixture puts the former one back after each test and other tests
// in the same program are not affected.
class ShippedCatalog : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the assertion below: gtest calls TearDown even when SetUp fails, and
        // TearDown would then overwrite the global catalog with an empty saved_.
        saved_ = languageCatalog;
        bytes_ = ReadFile(CatalogPath());
        // A fatal failure here keeps the test body from running, so the tests may call
        // bytes_.back() without checking for an empty file.
        ASSERT_FALSE(bytes_.empty()) << "cannot read " << CatalogPath();
        rows_ = ParseRows(bytes_);
    }
    void TearDown() override { languageCatalog = saved_; }

    std::string bytes_;
    std::vector<CatalogRow> rows_;

private:
    LanguageCatalog saved_;
};

TEST_F(ShippedCatalog, LoadsThroughTheLoader) {
    ASSERT_NO_THROW(LoadLanguageCatalog(bytes_));
    // Both readers of the file must arrive at the same number of rows; a row that one of them
    // drops or merges shows up as a difference.
    EXPECT_EQ(languageCatalog.texts.size(), rows_.size());
    EXPECT_GE(languageCatalog.texts.size(), kMinimumCatalogKeys);
}

TEST_F(ShippedCatalog, IsUtf8WithLfLineEnds) {
    EXPECT_TRUE(IsValidUtf8(bytes_));
    EXPECT_EQ(bytes_.find('\r'), std::string::npos) << "CR found";
    EXPECT_EQ(bytes_.back(), '\n') << "the last line has no LF";
}

// The key and four to six texts make five to seven fields. The checks are EXPECT, not ASSERT, so
// that one run lists all the faulty rows.
TEST_F(ShippedCatalog, EveryRowHasFiveToSevenNonEmptyFields) {
    for (const CatalogRow& row : rows_) {
        EXPECT_GE(row.fields.size(), 5u) << "line " << row.line;
        EXPECT_LE(row.fields.size(), 7u) << "line " << row.line;
        for (size_t i = 0; i < row.fields.size(); ++i) {
            const std::string& field = row.fields[i];
            EXPECT_FALSE(field.empty()) << "line " << row.line << " field " << i + 1;
            // front() and back() are undefined on an empty string, and the empty field has been
            // reported just above.
            if (field.empty()) continue;
            EXPECT_TRUE(field.front() != ' ' && field.back() != ' ')
                << "line " << row.line << " field " << i + 1 << " begins or ends with a blank: \"" << field << '"';
        }
    }
}

TEST_F(ShippedCatalog, NoKeyIsDuplicated) {
    std::map<std::string, int> firstLine;
    for (const CatalogRow& row : rows_) {
        // emplace leaves an existing entry alone, so on a duplicate it->second is still the line
        // where the key first stood, also for a third occurrence.
        auto [it, inserted] = firstLine.emplace(row.fields[0], row.line);
        EXPECT_TRUE(inserted) << "key \"" << row.fields[0] << "\" on line " << row.line << " and line " << it->second;
    }
}

// Two kinds of row are told apart. If the key itself contains {0}, it is a pattern and its own
// placeholders are the measure for all its texts. Otherwise the first text sets the measure for
// the others, and no text may use a placeholder twice.
TEST_F(ShippedCatalog, TextsKeepTheirPlaceholders) {
    for (const CatalogRow& row : rows_) {
        // fields[1] is read below; a row without it is already reported by the field count test.
        if (row.fields.size() < 2) continue;
        const std::string& key = row.fields[0];
        bool pattern = key.find("{0}") != std::string::npos;
        std::set<int> expected = pattern ? PlaceholderSet(key) : PlaceholderSet(row.fields[1]);
        int next = 0;
        // The set runs in ascending order, so the numbers must be 0, 1, 2 and so on. With {0} and
        // {2}, the 2 meets next == 1 and fails.
        for (int number : expected) EXPECT_EQ(number, next++) << "line " << row.line << ": placeholders skip a number";
        for (size_t i = 1; i < row.fields.size(); ++i) {
            EXPECT_EQ(PlaceholderSet(row.fields[i]), expected) << "line " << row.line << " field " << i + 1;
            if (pattern) continue;
            // A key's text gets its argument in the first {0} only.
            std::vector<int> numbers = Placeholders(row.fields[i]);
            // The list keeps repeats and the set does not, so the sizes differ when a placeholder
            // occurs twice: "{0} and {0}" gives 2 against 1.
            EXPECT_EQ(numbers.size(), PlaceholderSet(row.fields[i]).size())
                << "line " << row.line << " field " << i + 1 << " repeats a placeholder";
        }
    }
}

// Built-in lines whose Turkish text the catalog spells differently on purpose
// (vowel harmony, the full spelling of "müsaade").
const std::set<std::string> kTurkishRewordings = {
    "AKUYA YARDIM ET",
    "Simdi kafam dolu, musade et.",
    "Annem beni bekliyor. Simdilik musade isteyeyim.",
};

// For a built-in line the key is the Turkish line itself in plain ASCII, so the first text with
// its letters folded must equal the key: "Şimdi" has to come back as "Simdi". Rows whose key has
// the text-key form are left out, since such a key says nothing about the wording.
TEST_F(ShippedCatalog, BuiltInLinesKeepTheirTurkishWording) {
    for (const CatalogRow& row : rows_) {
        if (row.fields.size() < 2 || IsKeyForm(row.fields[0]) || kTurkishRewordings.count(row.fields[0])) continue;
        EXPECT_EQ(FoldTurkishLetters(row.fields[1]), row.fields[0]) << "line " << row.line;
    }
}

// Makes a line that fits each pattern, looks it up in each language and expects that row's text.
// If another row answers first for the same line, the texts differ and the test fails. A key "{0}
// gives {1}" is tried as "Qx0w gives Qx1w".
TEST_F(ShippedCatalog, EveryPatternRowIsReachable) {
    ASSERT_NO_THROW(LoadLanguageCatalog(bytes_));
    // With no patterns the loop below would check nothing and the test would pass.
    ASSERT_FALSE(languageCatalog.patterns.empty());
    for (const LanguageRow& row : languageCatalog.patterns) {
        // Captures that are no keys come back unchanged, so the row's own text
        // with those captures put in is the only right answer.
        std::string key = row.key;
        std::vector<std::pair<std::string, std::string>> samples;
        for (int number : PlaceholderSet(row.key)) {
            std::string placeholder = "{" + std::to_string(number) + "}";
            std::string sample = "Qx" + std::to_string(number) + "w";
            // Replaces the first occurrence in the key. find cannot fail for it, because the
            // numbers were read from this same key and are spelled without leading zeros.
            key.replace(key.find(placeholder), placeholder.size(), sample);
            samples.emplace_back(placeholder, sample);
        }
        for (int language = 0; language < kLanguageColumns; ++language) {
            std::string expected = row.texts[language];
            for (const auto& [placeholder, sample] : samples) {
                // A text may use a capture more than once, so all occurrences are filled in. The
                // samples contain no braces, so the loop ends.
                for (size_t at; (at = expected.find(placeholder)) != std::string::npos;) {
                    expected.replace(at, placeholder.size(), sample);
                }
            }
            EXPECT_EQ(TextForKeyInLanguage(key, language, 0), expected)
                << "pattern \"" << row.key << "\" in language " << language;
        }
    }
}

// ---------------------------------------------------------------- the code

enum class TokenKind { Identifier, String, Number, Punct };

// A character literal is kept as a Number token with the text "'", so that its content is never
// taken for a shown text or for punctuation.
struct Token {
    TokenKind kind;
    std::string text;  // a string's value after escapes and concatenation
    int line;
};

struct SourceFile {
    // Written with forward slashes on all platforms, so it can be compared with a fixed path and
    // used for sorting.
    std::string path;  // relative to the source root
    std::vector<Token> tokens;
};

// A \u or \U escape's character in UTF-8 (0xD7C0 + code / 1024 is the high
// surrogate of a character above the first plane).
std::string CodePointToUtf8(unsigned long code) {
    // For U+1F600, code >> 10 is 0x7D, so the high surrogate is 0xD83D; the low ten bits are
    // 0x200, so the low one is 0xDE00. The parentheses in the first case mean "one time this
    // character", the braces in the second a list of two characters.
    return WideToUtf8(code < 0x10000 ? std::u16string(1, static_cast<char16_t>(code))
                                     : std::u16string{static_cast<char16_t>(0xD7C0 + (code >> 10)),
                                                      static_cast<char16_t>(0xDC00 | (code & 0x3FF))});
}

// A small C++ lexer: comments, preprocessor lines, character literals and
// digit separators are skipped or kept whole; strings (with prefixes, raw
// strings and escapes) become their value; adjacent strings are joined.
std::vector<Token> Lex(const std::string& source) {
    std::vector<Token> tokens;
    size_t i = 0;
    int line = 1;
    // True while only blanks have been seen on the current line; a '#' starts a preprocessor line
    // just then.
    bool lineStart = true;
    auto isIdentifierChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // Joins a literal to the one before it when no other token lies between them. Comments and
    // line ends push no token, so "Second " and "line." on two lines become one text, which keeps
    // the line of its first part.
    auto pushString = [&](std::string value, int at) {
        if (!tokens.empty() && tokens.back().kind == TokenKind::String) {
            tokens.back().text += value;
        } else {
            tokens.push_back({TokenKind::String, std::move(value), at});
        }
    };
    // Expects i on the opening quote and leaves it behind the closing one, for strings and
    // character literals alike. If the source ends first, i lands beyond the end and the main loop
    // stops too.
    auto readQuoted = [&](char quote) {
        std::string value;
        ++i;  // the opening quote
        while (i < source.size() && source[i] != quote) {
            char c = source[i++];
            if (c == '\n') ++line;
            if (c != '\\' || i >= source.size()) {
                value += c;
                continue;
            }
            char e = source[i++];
            switch (e) {
                case 'n':
                    value += '\n';
                    break;
                case 't':
                    value += '\t';
                    break;
                case 'r':
                    value += '\r';
                    break;
                case '0':
                case '1':
                case '2':
                case '3':
                case '4':
                case '5':
                case '6':
                case '7': {
                    // An octal escape takes at most three digits: \101 is 1, then 8, then 65,
                    // which is 'A'. A fourth digit would be an ordinary character.
                    unsigned code = static_cast<unsigned>(e - '0');
                    for (int k = 0; k < 2 && i < source.size() && source[i] >= '0' && source[i] <= '7'; ++k) {
                        code = code * 8 + static_cast<unsigned>(source[i++] - '0');
                    }
                    value += static_cast<char>(code);
                    break;
                }
                case 'x': {
                    unsigned code = 0;
                    // Unlike an octal escape, a hex escape runs as long as hex digits follow. \x41
                    // gives 4 * 16 + 1 = 65, and in \x41\101 the backslash ends it.
                    while (i < source.size() && std::isxdigit(static_cast<unsigned char>(source[i]))) {
                        code = code * 16 + static_cast<unsigned>(std::stoi(std::string(1, source[i++]), nullptr, 16));
                    }
                    value += static_cast<char>(code);
                    break;
                }
                case 'u':
                case 'U': {
                    size_t digits = e == 'u' ? 4 : 8;
                    value += CodePointToUtf8(std::stoul(source.substr(i, digits), nullptr, 16));
                    i += digits;
                    break;
                }
                // A backslash at the line end continues the literal on the next line and adds
                // nothing to its value. The line is counted here because the escape has already
                // consumed the '\n' that the check above would have seen.
                case '\n':
                    ++line;
                    break;
                default:
                    value += e;
                    break;
            }
        }
        ++i;  // the closing quote
        return value;
    };
    // Each branch moves i forward and starts over, so the order of the branches decides how a
    // character is read: comments are tried before punctuation, and words before quotes so that a
    // string prefix is noticed.
    while (i < source.size()) {
        char c = source[i];
        // Has to come before the isspace test, which is also true for '\n' and would lose the line
        // count and lineStart.
        if (c == '\n') {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '#' && lineStart) {  // a preprocessor line, with its continuations
            while (i < source.size() && source[i] != '\n') {
                // Steps over the backslash here and over the '\n' below, so the skipping goes on
                // into the continued line.
                if (source[i] == '\\' && i + 1 < source.size() && source[i + 1] == '\n') {
                    ++line;
                    ++i;
                }
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (source.compare(i, 2, "//") == 0) {
            while (i < source.size() && source[i] != '\n') ++i;
            continue;
        }
        if (source.compare(i, 2, "/*") == 0) {
            size_t end = source.find("*/", i + 2);
            // A comment that is never closed reaches to the end of the source.
            end = end == std::string::npos ? source.size() : end + 2;
            line += static_cast<int>(std::count(source.begin() + i, source.begin() + end, '\n'));
            i = end;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = i;
            while (i < source.size() && isIdentifierChar(source[i])) ++i;
            std::string word = source.substr(start, i - start);
            bool stringPrefix = word == "u8" || word == "u" || word == "U" || word == "L";
            bool rawPrefix = word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
            if (i < source.size() && source[i] == '"' && rawPrefix) {
                size_t open = source.find('(', i);
                // The text between the quote and "(" belongs to the end mark: for R"cpp( the
                // search is for )cpp". No escape is decoded in a raw string, and its line ends are
                // counted from the value because readQuoted is not used.
                std::string delimiter = ")" + source.substr(i + 1, open - i - 1) + "\"";
                size_t close = source.find(delimiter, open);
                int at = line;
                std::string value = source.substr(open + 1, close - open - 1);
                line += static_cast<int>(std::count(value.begin(), value.end(), '\n'));
                i = close + delimiter.size();
                pushString(value, at);
                continue;
            }
            // The prefix gives no token of its own, so u8"a" "b" still joins into a single text.
            if (i < source.size() && source[i] == '"' && stringPrefix) {
                int at = line;
                pushString(readQuoted('"'), at);
                continue;
            }
            if (i < source.size() && source[i] == '\'' && stringPrefix) {
                readQuoted('\'');
                tokens.push_back({TokenKind::Number, "'", line});
                continue;
            }
            tokens.push_back({TokenKind::Identifier, word, line});
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < source.size() && std::isdigit(static_cast<unsigned char>(source[i + 1])))) {
            size_t start = i;
            while (i < source.size()) {
                char d = source[i];
                // A quote between digits, as in 1'000, belongs to the number. Taken as the start
                // of a character literal, it would swallow the code after it.
                if (isIdentifierChar(d) || d == '.' ||
                    (d == '\'' && i + 1 < source.size() && isIdentifierChar(source[i + 1]))) {
                    ++i;
                } else if ((d == '+' || d == '-') && (source[i - 1] == 'e' || source[i - 1] == 'E' ||
                                                      source[i - 1] == 'p' || source[i - 1] == 'P')) {
                    // The sign of an exponent, as in 1e+5, stays in the number and does not appear
                    // as a "+" token, which the checks would read as joined text.
                    ++i;
                } else {
                    break;
                }
            }
            tokens.push_back({TokenKind::Number, source.substr(start, i - start), line});
            continue;
        }
        if (c == '"') {
            int at = line;
            pushString(readQuoted('"'), at);
            continue;
        }
        // Without this branch the quote in '"' would open a string and turn the code behind it
        // into text.
        if (c == '\'') {
            readQuoted('\'');
            tokens.push_back({TokenKind::Number, "'", line});
            continue;
        }
        // "+=" and "++" must not look like "+", nor "==" like "=", because the checks below read
        // "+" as joining text and "=" as giving a value. An operator that is not listed comes out
        // as single characters.
        static const char* const twoCharPuncts[] = {"::", "->", "++", "--", "+=", "==", "!=", "<=", ">=", "&&", "||"};
        std::string punct(1, c);
        for (const char* two : twoCharPuncts) {
            if (source.compare(i, 2, two) == 0) punct = two;
        }
        i += punct.size();
        tokens.push_back({TokenKind::Punct, punct, line});
    }
    return tokens;
}

std::vector<SourceFile> ReadSources(const fs::path& root) {
    std::vector<SourceFile> files;
    for (const char* folder : kSourceFolders) {
        // A folder that is absent is passed over, as the iterator would throw on it;
        // FindsTheSources notices if the walk finds nothing because of a wrong root.
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            files.push_back({fs::relative(entry.path(), root).generic_string(), Lex(ReadFile(entry.path()))});
        }
    }
    // The directory iterator promises no order; sorting keeps the failure lists the same from run
    // to run.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

// An index beyond the end is simply no match, so callers may look one token ahead without a check.
// Comparing the kind keeps a string literal "+" from counting as an operator.
bool IsPunct(const std::vector<Token>& tokens, size_t at, std::string_view punct) {
    return at < tokens.size() && tokens[at].kind == TokenKind::Punct && tokens[at].text == punct;
}

// The tokens of argument `index` of the call whose "(" is at `open`.
std::vector<Token> CallArgument(const std::vector<Token>& tokens, size_t open, size_t index) {
    std::vector<Token> argument;
    size_t current = 0;
    int depth = 0;
    // Commas inside nested brackets do not separate arguments. For SpeakLine(record, kLines[h &
    // 1], 0) and index 1 the result is kLines [ h & 1 ]. A call with fewer arguments gives an
    // empty list.
    for (size_t k = open + 1; k < tokens.size(); ++k) {
        const Token& token = tokens[k];
        if (token.kind == TokenKind::Punct) {
            if (token.text == "(" || token.text == "[" || token.text == "{") ++depth;
            if (token.text == ")" || token.text == "]" || token.text == "}") {
                // A closing bracket at depth 0 is the ")" of the call itself.
                if (depth == 0) break;
                --depth;
            }
            if (token.text == "," && depth == 0) {
                if (++current > index) break;
                continue;
            }
        }
        if (current == index) argument.push_back(token);
    }
    return argument;
}

// The strings a name of the file (or a kName constant of any source) is initialised or
// assigned with: `name = "..."`, `name{"..."}`, `name[] = {"...", ...}`.
std::vector<Token> ValuesOf(const std::vector<SourceFile>& files, const SourceFile& own, const std::string& name) {
    std::vector<Token> values;
    auto collect = [&](const std::vector<Token>& tokens) {
        // Looks at each place where the name occurs, whatever its scope. A name that is given
        // several texts yields them all, and each must then be in the catalog.
        for (size_t k = 0; k + 1 < tokens.size(); ++k) {
            if (tokens[k].kind != TokenKind::Identifier || tokens[k].text != name) continue;
            size_t at = k + 1;
            if (IsPunct(tokens, at, "[")) {  // an array's bound
                while (at < tokens.size() && !IsPunct(tokens, at, "]")) ++at;
                ++at;
            }
            if (IsPunct(tokens, at, "=")) ++at;
            // A literal followed by "+" is just the beginning of a text, so it is no value that
            // could be looked up whole.
            if (at < tokens.size() && tokens[at].kind == TokenKind::String && !IsPunct(tokens, at + 1, "+")) {
                values.push_back(tokens[at]);
            } else if (IsPunct(tokens, at, "{")) {
                int depth = 0;
                for (; at < tokens.size(); ++at) {
                    if (IsPunct(tokens, at, "{")) ++depth;
                    // Stops at the brace that closes the whole initialiser; inner braces change
                    // only the depth, so strings in nested rows are collected too.
                    if (IsPunct(tokens, at, "}") && --depth == 0) break;
                    if (tokens[at].kind == TokenKind::String && !IsPunct(tokens, at + 1, "+") &&
                        !IsPunct(tokens, at - 1, "+")) {
                        values.push_back(tokens[at]);
                    }
                }
            }
        }
    };
    collect(own.tokens);
    // Only constants (kName) are looked for in the other sources.
    bool constantName = name.size() > 1 && name[0] == 'k' && std::isupper(static_cast<unsigned char>(name[1]));
    // The file's own values come first, so a constant of the same name elsewhere is not mixed in.
    // Names such as "key" are not searched further, since other files may use them for something
    // unrelated.
    if (values.empty() && constantName) {
        for (const SourceFile& file : files) {
            // Compares addresses, so own must be an element of files and not a copy of one.
            if (&file != &own) collect(file.tokens);
        }
    }
    return values;
}

// The whole texts that a call argument stands for, when they can be known
// without running the code: literals (also both sides of "?:"), a named
// constant, or an element of a named constant table.
std::vector<Token> ShownTexts(const std::vector<SourceFile>& files, const SourceFile& file,
                              const std::vector<Token>& argument) {
    std::vector<Token> texts;
    for (const Token& token : argument) {
        // Joined or computed text cannot be known whole, so it yields nothing. A call nested in
        // the argument is not lost: in ShowStatusMessage(TextWithArgument("ARG_KEY", name) + ...)
        // the caller's scan reaches TextWithArgument later and checks "ARG_KEY" there.
        if (token.kind == TokenKind::Punct && (token.text == "+" || token.text == "(" || token.text == "+=")) return {};
    }
    if (argument.size() == 1 && argument[0].kind == TokenKind::Identifier) {
        return ValuesOf(files, file, argument[0].text);
    }
    // The index is not evaluated, so all elements of the table count as shown: kLines[h & 1]
    // stands for each line in kLines.
    if (argument.size() >= 3 && argument[0].kind == TokenKind::Identifier && IsPunct(argument, 1, "[") &&
        IsPunct(argument, argument.size() - 1, "]")) {
        return ValuesOf(files, file, argument[0].text);
    }
    for (const Token& token : argument) {
        if (token.kind == TokenKind::String) texts.push_back(token);
    }
    return texts;
}

// A status message may carry this prefix in the code while its catalog key does not: "Mirevale:
// Hello" is looked up as "Hello". rfind with position 0 tests just the beginning of the text.
std::string DropBannerPrefix(const std::string& text) {
    constexpr std::string_view prefix = "Mirevale: ";
    return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
}

// Adds the set of catalog keys and the lexed sources to the catalog fixture. Both are built anew
// for each test, so the tests share nothing.
class CodeAgainstCatalog : public ShippedCatalog {
protected:
    void SetUp() override {
        ShippedCatalog::SetUp();
        for (const CatalogRow& row : rows_) keys_.insert(row.fields[0]);
        files_ = ReadSources(SourceRoot());
    }
    // Keys that begin with the prefix stand together in sorted order, starting at the first key
    // not less than it, so looking at that one key is enough. "PREFIX_KEY" is found if
    // "PREFIX_KEY1" exists. This needs keys_ to be an ordered set.
    bool BeginsSomeKey(const std::string& prefix) const {
        auto it = keys_.lower_bound(prefix);
        return it != keys_.end() && it->rfind(prefix, 0) == 0;
    }

    std::set<std::string> keys_;
    std::vector<SourceFile> files_;
};

TEST_F(CodeAgainstCatalog, FindsTheSources) {
    // The walk must see the code, or every other check here passes on nothing.
    bool sawLanguageCatalog = false;
    for (const SourceFile& file : files_) sawLanguageCatalog |= file.path == "runtime/language_catalog.cpp";
    EXPECT_TRUE(sawLanguageCatalog) << "no sources below " << SourceRoot();
}

TEST_F(CodeAgainstCatalog, EveryTextKeyTheCodeUsesHasARow) {
    std::vector<std::string> missing;
    for (const SourceFile& file : files_) {
        const std::vector<Token>& tokens = file.tokens;
        for (size_t k = 0; k < tokens.size(); ++k) {
            const Token& token = tokens[k];
            if (token.kind != TokenKind::String || !IsKeyForm(token.text) || kNotTextKeys.count(token.text)) continue;
            // Just a "+" after the literal makes it a beginning; a key literal that follows a "+"
            // must still be a whole key.
            bool joined = IsPunct(tokens, k + 1, "+");
            bool known = joined ? BeginsSomeKey(token.text) : keys_.count(token.text) != 0;
            if (!known) {
                // Gathers all misses before the one assertion at the end, so a single run shows
                // the complete list.
                missing.push_back(file.path + ":" + std::to_string(token.line) + " \"" + token.text + "\"" +
                                  (joined ? " (begins no key)" : ""));
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " text keys without a row:\n"
                                 << ::testing::PrintToString(missing);
}

TEST_F(CodeAgainstCatalog, EveryTextHandedToTheScreenHasARow) {
    std::vector<std::string> missing;
    for (const SourceFile& file : files_) {
        const std::vector<Token>& tokens = file.tokens;
        for (size_t k = 0; k + 1 < tokens.size(); ++k) {
            // Declarations and definitions match here as well, but a parameter without a string
            // literal yields no text.
            if (tokens[k].kind != TokenKind::Identifier || !IsPunct(tokens, k + 1, "(")) continue;
            auto call = kTextArguments.find(tokens[k].text);
            if (call == kTextArguments.end()) continue;
            for (const Token& text : ShownTexts(files_, file, CallArgument(tokens, k + 1, call->second))) {
                std::string key = call->first == "ShowStatusMessage" ? DropBannerPrefix(text.text) : text.text;
                if (keys_.count(key) == 0) {
                    // Names the line of the call, not of the literal, because the text may come
                    // from a constant defined elsewhere.
                    missing.push_back(file.path + ":" + std::to_string(tokens[k].line) + " " + call->first + " \"" +
                                      key + "\"");
                }
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " shown texts without a row:\n"
                                 << ::testing::PrintToString(missing);
}

// The rules above on a made-up snippet of code, so that a rule that stopped
// seeing anything would not go unnoticed.
TEST(CatalogCoverageRules, SeeKeysAndShownTextsInCode) {
    // A raw string leaves the escapes in the snippet as written, so that Lex has to decode them;
    // in an ordinary literal they would be decoded before Lex saw them.
    const std::string code = R"cpp(
#include "runtime/x.h"  // "NOT_A_KEY_IN_INCLUDE" is skipped with the line
        constexpr const char* kHint = "Built in line.";
        const char* const kLines[] = {"First line.",
                                      "Second "
                                      "line."};
        void F(int h) {
            // ShowStatusMessage("COMMENTED_OUT")
            ShowStatusMessage("PLAIN_KEY");
            ShowStatusMessage(kHint);
            SpeakLine(record, kLines[h & 1], 0);
            SpeakLine(record, h ? "YES_KEY" : "No line.", 0);
            ShowStatusMessage(TextWithArgument("ARG_KEY", name) + " +$" + std::to_string(1'000));
            ShowStatusMessage("Mirevale: Ka\u00e7 \x41\101 \U0001F600");
            std::string k = "PREFIX_KEY" + std::to_string(h);
            char quote = '"';
        }
    )cpp";
    std::vector<SourceFile> files = {{"x.cpp", Lex(code)}};
    const SourceFile& file = files[0];
    std::vector<std::string> keyForms;
    for (const Token& token : file.tokens) {
        if (token.kind == TokenKind::String && IsKeyForm(token.text)) keyForms.push_back(token.text);
    }
    // The names in the #include line and in the comment must be missing here. PREFIX_KEY counts
    // although it is joined, since this list tests the form alone.
    EXPECT_EQ(keyForms, (std::vector<std::string>{"PLAIN_KEY", "YES_KEY", "ARG_KEY", "PREFIX_KEY"}));

    std::vector<std::string> shown;
    // The same scan as in EveryTextHandedToTheScreenHasARow, but it keeps the texts as found, with
    // the banner prefix and without a catalog lookup.
    for (size_t k = 0; k + 1 < file.tokens.size(); ++k) {
        auto call = kTextArguments.find(file.tokens[k].text);
        if (file.tokens[k].kind != TokenKind::Identifier || call == kTextArguments.end() ||
            !IsPunct(file.tokens, k + 1, "(")) {
            continue;
        }
        for (const Token& text : ShownTexts(files, file, CallArgument(file.tokens, k + 1, call->second))) {
            shown.push_back(text.text);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"PLAIN_KEY", "Built in line.", "First line.", "Second line.", "YES_KEY",
                                               "No line.", "ARG_KEY", "Mirevale: Kaç AA 😀"}));
}

}  // namespace
