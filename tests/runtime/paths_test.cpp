/*
 * Checks the path helpers and the conversions between UTF-8 and UTF-16 by comparing their results
 * with literal values. The path tests cover comparison, splitting, joining, normalising and the
 * mod loader folder test, with drive and network paths among the inputs. The conversions are
 * tested last, but the path tables already use WideToUtf8 to label their cases in failure
 * messages.
 */
#include "runtime/paths.h"

#include <gtest/gtest.h>

#include "runtime/text_encoding.h"
#include "plugin/startup.h"

namespace {

TEST(Paths, EqualNoCaseAfterNormalisation) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool equal;
    };
    const Case cases[] = {
        {u"C:\\Games\\GTA", u"c:\\games\\gta", true},
        {u"C:\\Games\\.\\GTA", u"C:\\Games\\GTA", true},
        {u"C:\\Games\\x\\..\\GTA", u"C:\\Games\\GTA", true},
        {u"C:/Games/GTA", u"C:\\Games\\GTA", true},
        {u"C:\\Games\\\\GTA", u"C:\\Games\\GTA", true},
        {u"C:\\Games\\GTA", u"C:\\Games\\GTA2", false},
        {u"C:\\Games\\GTA", u"D:\\Games\\GTA", false},
        {u"C:\\ÇARŞI", u"C:\\çarşı", false},  // dotted capital I and Ş lie outside the folded ranges
        {u"C:\\ÀÉ\\ДОМ", u"c:\\àé\\дом", true},
        {u"\\\\server\\share\\a", u"\\\\SERVER\\SHARE\\A", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(WideToUtf8(c.a)) + " vs " + WideToUtf8(c.b));
        EXPECT_EQ(PathsEqualNoCase(c.a, c.b), c.equal);
    }
}

TEST(Paths, ParentJoinNameExtension) {
    EXPECT_EQ(PathParent(u"C:\\G\\gta_sa.exe"), u"C:\\G");
    EXPECT_EQ(PathParent(u"C:\\G"), u"C:\\");
    EXPECT_EQ(PathParent(u"C:\\"), u"C:\\");
    EXPECT_EQ(PathParent(u"C:\\G\\sub\\\\"), u"C:\\G");
    EXPECT_EQ(PathParent(u"\\\\srv\\share\\x"), u"\\\\srv\\share\\");
    EXPECT_EQ(PathJoin(u"C:\\G", u"Mirevale"), u"C:\\G\\Mirevale");
    EXPECT_EQ(PathJoin(u"C:\\G\\", u"Mirevale"), u"C:\\G\\Mirevale");
    // An absolute second part replaces the first instead of being appended.
    EXPECT_EQ(PathJoin(u"C:\\G", u"D:\\x"), u"D:\\x");
    EXPECT_EQ(PathFileName(u"C:\\G\\gta_sa.exe"), u"gta_sa.exe");
    EXPECT_EQ(PathExtension(u"C:\\G\\cleo\\Mirevale.CLEO"), u".CLEO");
    EXPECT_EQ(PathExtension(u"C:\\G\\.hidden"), u"");
    EXPECT_EQ(PathExtension(u"C:\\G.d\\name"), u"");
    // Slashes become backslashes, the single dot is dropped, b is cancelled by the dots after it,
    // and the trailing separator is kept.
    EXPECT_EQ(PathLexicallyNormal(u"C:/a/./b/../c/"), u"C:\\a\\c\\");
    EXPECT_EQ(PathLexicallyNormal(u"C:\\..\\a"), u"C:\\a");
    EXPECT_TRUE(PathIsRootOnly(u"C:\\"));
    EXPECT_TRUE(PathIsRootOnly(u"C:\\\\"));
    EXPECT_FALSE(PathIsRootOnly(u"C:\\G"));
}

TEST(Paths, ModLoaderTree) {
    struct Case {
        const char16_t* exe;
        const char16_t* module;
        bool under;
    };
    // The modloader folder must sit beside the executable. Depth below it and letter case do not
    // matter, but a folder of that name elsewhere does not count.
    const Case cases[] = {
        {u"C:\\G\\gta_sa.exe", u"C:\\G\\modloader\\Mirevale\\x\\Mirevale.asi", true},
        {u"C:\\G\\gta_sa.exe", u"C:\\G\\modloader\\Mirevale.asi", true},
        {u"C:\\G\\gta_sa.exe", u"C:\\G\\MODLOADER\\a\\Mirevale.asi", true},
        {u"C:\\G\\gta_sa.exe", u"C:\\G\\Mirevale.asi", false},
        {u"C:\\G\\gta_sa.exe", u"C:\\Other\\modloader\\Mirevale.asi", false},
        {u"C:\\G\\gta_sa.exe", u"D:\\Mirevale.asi", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.module));
        EXPECT_EQ(IsUnderModLoaderTree(c.exe, c.module), c.under);
    }
}

TEST(TextEncoding, StrictUtf8OrByteWidening) {
    EXPECT_EQ(Utf8ToWide(""), u"");
    // The literal is split because a hex escape takes every hex digit that follows, and the a of
    // "ars" is one.
    EXPECT_EQ(Utf8ToWide("\xC3\xA7"
                         "ars\xC4\xB1"),
              u"çarsı");
    EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");
    // Invalid input (a lone continuation byte, an overlong form, a surrogate)
    // is widened byte by byte.
    EXPECT_EQ(Utf8ToWide("a\x80"
                         "b"),
              std::u16string({u'a', 0x80, u'b'}));
    EXPECT_EQ(Utf8ToWide("\xC0\xAF"), std::u16string({0xC0, 0xAF}));
    EXPECT_EQ(Utf8ToWide("\xED\xA0\x80"), std::u16string({0xED, 0xA0, 0x80}));
    EXPECT_EQ(WideToUtf8(u"Дом \U0001F600"), "\xD0\x94\xD0\xBE\xD0\xBC \xF0\x9F\x98\x80");
    // A lone surrogate becomes U+FFFD, so converting back would not restore it.
    EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
