#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "runtime/language_catalog.h"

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

}  // namespace
