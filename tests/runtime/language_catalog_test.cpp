#include "runtime/language_catalog.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace {

// `count` valid five-field rows with distinct keys.
std::string Rows(int count, const char* lineEnd = "\n") {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "KEY_" + std::to_string(i) + "\ttr\tru\tes\ten" + lineEnd;
    }
    return text;
}

std::string LoadError(const std::string& bytes) {
    try {
        LoadLanguageCatalog(bytes);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(LanguageCatalog, LoaderErrorsCarryTheirMessages) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"29 rows", Rows(29), "Language catalog incomplete"},
        {"empty file", "", "Language catalog incomplete"},
        {"two fields", Rows(30) + "KEY\t\n", "Invalid language row"},
        {"eight fields", Rows(30) + "K\ta\tb\tc\td\te\tf\tg\n", "Invalid language row"},
        {"line of spaces", Rows(30) + "    \n", "Invalid language row"},
        {"empty key", Rows(30) + "\ta\tb\tc\td\n", "Empty language key"},
        {"empty ja", Rows(30) + "K\ta\tb\tc\td\te\t\n", "Empty translation"},
        {"empty tr", Rows(30) + "K\t\tb\tc\td\n", "Empty translation"},
        {"duplicate", Rows(30) + "KEY_3\ta\tb\tc\td\n", "Duplicate language key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadError(c.bytes), c.message);
    }
}

// The three faults a translator's editor makes, each named by its line
// (comments and blank lines counted) and its key, with the fault's own text
// kept as the error's message.
TEST(LanguageCatalog, ABrokenRowIsNamedByLineAndKey) {
    struct Case {
        const char* name;
        std::string row;
        const char* fault;
        const char* place;
    };
    const Case cases[] = {
        {"tabs turned to spaces", "GREETING    Merhaba    Privet    Hola    Hello", "Invalid language row",
         "LANGUAGES languages.tsv line 33 key=GREETING: 1 cell where 5 to 7 are needed (key, tr, ru, es, en, "
         "then zh and ja), separated by TAB; are some tabs spaces?"},
        {"a missing column", "GREETING\tMerhaba\tPrivet\tHello", "Invalid language row",
         "LANGUAGES languages.tsv line 33 key=GREETING: 4 cells where 5 to 7 are needed (key, tr, ru, es, en, "
         "then zh and ja), separated by TAB"},
        {"an empty cell", "GREETING\tMerhaba\t\tHola\tHello", "Empty translation",
         "LANGUAGES languages.tsv line 33 key=GREETING: the ru cell is empty"},
        {"an empty ja cell", "GREETING\tMerhaba\tPrivet\tHola\tHello\tNihao\t", "Empty translation",
         "LANGUAGES languages.tsv line 33 key=GREETING: the ja cell is empty"},
        {"a line of spaces", "     ", "Invalid language row",
         "LANGUAGES languages.tsv line 33 (no key): 1 cell where 5 to 7 are needed (key, tr, ru, es, en, "
         "then zh and ja), separated by TAB; are some tabs spaces?"},
        {"a key twice", "KEY_4\ta\tb\tc\td", "Duplicate language key",
         "LANGUAGES languages.tsv line 33 key=KEY_4: the same key is on line 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A comment and a blank line before the 30 rows: the row is line 33.
        std::string bytes = "# Mirevale texts\r\n\r\n" + Rows(30, "\r\n") + c.row + "\r\nLAST\ta\tb\tc\td\n";
        try {
            LoadLanguageCatalog(bytes);
            ADD_FAILURE() << "loaded";
        } catch (const LanguageCatalogError& error) {
            EXPECT_STREQ(error.what(), c.fault);
            ASSERT_EQ(error.faults.size(), 1u);
            EXPECT_EQ(error.faults[0].line, 33u);
            EXPECT_EQ(LanguageFaultLine(error, error.faults[0]), c.place);
        }
    }
}

// Reading goes on past a bad row: every one is named, one line each, in file
// order; the message is the first one's, and the good rows around them load.
TEST(LanguageCatalog, EveryBrokenRowIsNamed) {
    std::string bytes = Rows(30) +
                        "GREETING    Merhaba    Privet    Hola    Hello\n"  // line 31
                        "# a comment\n"
                        "FAREWELL\tHoscakal\t\tAdios\tBye\n"  // line 33
                        "AFTER\ta\tb\tc\td\n"
                        "KEY_2\ta\tb\tc\td\n"  // line 35
                        "\ta\tb\tc\td\n";      // line 36
    try {
        LoadLanguageCatalog(bytes);
        ADD_FAILURE() << "loaded";
    } catch (const LanguageCatalogError& error) {
        EXPECT_STREQ(error.what(), "Invalid language row");
        const std::vector<std::string> expected = {
            "LANGUAGES languages.tsv line 31 key=GREETING: 1 cell where 5 to 7 are needed (key, tr, ru, es, en, "
            "then zh and ja), separated by TAB; are some tabs spaces?",
            "LANGUAGES languages.tsv line 33 key=FAREWELL: the ru cell is empty",
            "LANGUAGES languages.tsv line 35 key=KEY_2: the same key is on line 3",
            "LANGUAGES languages.tsv line 36 (no key): the first cell, the key, is empty",
        };
        std::vector<std::string> lines;
        for (const LanguageFault& fault : error.faults) lines.push_back(LanguageFaultLine(error, fault));
        EXPECT_EQ(lines, expected);
    }
    EXPECT_EQ(languageCatalog.texts.size(), 31u);  // the 30 rows and AFTER
    EXPECT_EQ(TextForKeyInLanguage("AFTER", 3, 0), "d");
}

TEST(LanguageCatalog, TooFewKeysAreCounted) {
    try {
        LoadLanguageCatalog(Rows(29));
        ADD_FAILURE() << "loaded";
    } catch (const LanguageCatalogError& error) {
        EXPECT_STREQ(error.what(), "Language catalog incomplete");
        ASSERT_EQ(error.faults.size(), 1u);
        EXPECT_EQ(LanguageFaultLine(error, error.faults[0]),
                  "LANGUAGES languages.tsv: 29 keys where at least 30 are needed");
    }
}

// A row a spreadsheet wrapped in quotes loads under a key with a quote in
// front, which no text asks for; it comes back with its line, and so do the
// keys of the filler rows, while a key the plug-in shows does not.
TEST(LanguageCatalog, KeysNoTextAsksForComeBackWithTheirLines) {
    std::vector<LanguageFault> unused;
    ASSERT_NO_THROW(unused = LoadLanguageCatalog("PHONE_SELECT\tSec\tVybrat\tElegir\tSelect\n" + Rows(30) +
                                                 "\"PHONE_BACK\tGeri\tNazad\tAtras\tBack\"\n"));
    ASSERT_EQ(unused.size(), 31u);
    EXPECT_EQ(unused.front().line, 2u);
    EXPECT_EQ(unused.front().key, "KEY_0");
    EXPECT_EQ(unused.back().line, 32u);
    EXPECT_EQ(unused.back().key, "\"PHONE_BACK");
    EXPECT_EQ(UnusedKeysLine("C:\\G\\languages.tsv", {unused[0], unused.back()}),
              "LANGUAGES C:\\G\\languages.tsv: 2 keys that no text of the plug-in asks for (a row wrapped in quotes, "
              "or a misspelt key?): line 2 key=KEY_0; line 32 key=\"PHONE_BACK");
    // Loaded all the same, under the key as written.
    EXPECT_EQ(TextForKeyInLanguage("\"PHONE_BACK", 0, 0), "Geri");
}

TEST(LanguageCatalog, LoadsCrLfBomCommentsAndFallsBackToEnglish) {
    std::string bytes = "\xEF\xBB\xBF# comment\r\n\r\n" + Rows(29, "\r\n") +
                        "\xEF\xBB\xBFGREETING\tMerhaba\tПривет\tHola\tHello\r\nSIX\ta\tb\tc\td\tzh";
    ASSERT_EQ(LoadError(bytes), "");
    EXPECT_EQ(languageCatalog.texts.size(), 31u);
    EXPECT_EQ(TextForKeyInLanguage("GREETING", 0, 0), "Merhaba");
    EXPECT_EQ(TextForKeyInLanguage("GREETING", 4, 0), "Hello");
    EXPECT_EQ(TextForKeyInLanguage("GREETING", 5, 0), "Hello");
    EXPECT_EQ(TextForKeyInLanguage("GREETING", 7, 0), "Привет");  // index taken modulo 6
    EXPECT_EQ(TextForKeyInLanguage("SIX", 4, 0), "zh");
    EXPECT_EQ(TextForKeyInLanguage("SIX", 5, 0), "d");
    EXPECT_EQ(TextForKeyInLanguage("Selam kanka", 3, 0), "Selam kanka");
}

// A catalog of 30 filler rows plus the given rows (tab-separated key and
// four texts).
void LoadWith(const std::string& rows) { ASSERT_EQ(LoadError(Rows(30) + rows), ""); }

TEST(LanguageCatalog, PatternRowsTranslateTheirCaptures) {
    LoadWith(
        "JOB_DRIVER\tsofor\tvoditel\tconductor\tdriver\n"
        "CITY_LS\tLos Santos\tLos-Santos\tLos Santos\tLos Santos\n"
        "Meslegi: {0}\tMeslegi: {0}\tProfessiya: {0}\tOficio: {0}\tJob: {0}\n"
        "{0} ({1})\t{0} ({1})\t{0} ({1})\t{0} ({1})\t[{1}] {0}\n"
        "A{0}B\tx{0}y\tx{0}y\tx{0}y\tx{0}y\n"
        "P{0}{1}\tnever\tnever\tnever\tnever\n");
    EXPECT_EQ(TextForKeyInLanguage("Meslegi: JOB_DRIVER", 3, 0), "Job: driver");
    EXPECT_EQ(TextForKeyInLanguage("Meslegi: JOB_DRIVER", 1, 0), "Professiya: voditel");
    // Nested: the first row in file order takes the whole rest, and that
    // capture matches a pattern of its own.
    EXPECT_EQ(TextForKeyInLanguage("Meslegi: JOB_DRIVER (CITY_LS)", 3, 0), "Job: [Los Santos] driver");
    EXPECT_EQ(TextForKeyInLanguage("Ali (CITY_LS)", 3, 0), "[Los Santos] Ali");
    // The capture ends at the first B: the rest no longer equals the literal.
    EXPECT_EQ(TextForKeyInLanguage("A1B2B", 3, 0), "A1B2B");
    EXPECT_EQ(TextForKeyInLanguage("A12B", 3, 0), "x12y");
    EXPECT_EQ(TextForKeyInLanguage("Pxy", 3, 0), "Pxy");  // adjacent placeholders never match
    EXPECT_EQ(TextForKeyInLanguage("unknown text", 3, 0), "unknown text");
}

TEST(LanguageCatalog, PatternExpansionStopsAtThreeLevels) {
    LoadWith("L{0}\t<{0}>\t<{0}>\t<{0}>\t<{0}>\nKEY\tk\tk\tk\tk\n");
    EXPECT_EQ(TextForKeyInLanguage("LKEY", 3, 0), "<k>");
    EXPECT_EQ(TextForKeyInLanguage("LLLKEY", 3, 0), "<<<k>>>");
    // At depth 3 only exact keys are translated: the fourth L stays as written.
    EXPECT_EQ(TextForKeyInLanguage("LLLLKEY", 3, 0), "<<<LKEY>>>");
}

TEST(LanguageCatalog, TextWithArgumentReplacesTheFirstPlaceholderOnly) {
    LoadWith("GIFT\t{0} ve {0}\t{0} i {0}\t{0} y {0}\t{0} and {0}\nROSE\tgul\troza\trosa\trose\n");
    EXPECT_EQ(TextWithArgument("GIFT", "ROSE"), "gul ve {0}");
    EXPECT_EQ(TextWithArgument("GIFT", "Ayse"), "Ayse ve {0}");
    EXPECT_EQ(TextWithArgument("NO_SUCH", "ROSE"), "NO_SUCH");
}

// A started plug-in, so that the catalog's log line has a log to go to.
class LanguageCatalogLog : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        sim::StartStockPlugin();
    }
};

TEST_F(LanguageCatalogLog, AnExpansionPastFourKilobytesShowsTheKeyAndLogsItOnce) {
    // Each level repeats its capture 16 times: three levels of "R" around
    // one "A" give 16 x 16 x 16 = 4096 bytes, just at the cap; around "AA"
    // 8192, past it.
    std::string sixteen;
    for (int i = 0; i < 16; ++i) sixteen += "{0}";
    LoadLanguageCatalog(Rows(30) + "R{0}\t" + sixteen + "\t" + sixteen + "\t" + sixteen + "\t" + sixteen + "\n");
    EXPECT_EQ(TextForKeyInLanguage("RRRA", 3, 0), std::string(4096, 'A'));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(TextForKeyInLanguage("RRRAA", 3, 0), "RRRAA");
    EXPECT_EQ(LogCount("SETTINGS language text past 4096 bytes, shown as its key: RRRAA"), 1u);
    EXPECT_EQ(LogCount("SETTINGS language text past 4096 bytes, shown as its key: RRRA"), 0u);

    // A row that takes any text and repeats it 128 times would make 128 cubed
    // copies of it; it stops at the cap.
    std::string many;
    for (int i = 0; i < 128; ++i) many += "{0}";
    LoadLanguageCatalog(Rows(30) + "{0}\t" + many + "\t" + many + "\t" + many + "\t" + many + "\n");
    EXPECT_EQ(TextForKeyInLanguage("Merhaba", 3, 0), "Merhaba");
    EXPECT_EQ(LogCount("SETTINGS language text past 4096 bytes, shown as its key: Merhaba"), 1u);
}

}  // namespace
