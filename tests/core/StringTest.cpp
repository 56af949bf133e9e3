#include <gtest/gtest.h>
#include "platform/core/String.h"

TEST(String, Utf8RoundTripKeepsSurrogatePairs) {
    std::string text = "سلام \xF0\x9F\x98\x80 abc";
    rt::String u16 = rt::fromUtf8(text);
    EXPECT_EQ(u16.size(), 4u + 1 + 2 + 4);  // the emoji is two code units
    EXPECT_EQ(rt::toUtf8(u16), text);
}

TEST(String, MalformedUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(rt::fromUtf8("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(rt::fromUtf8("\xE2\x82"), u"\uFFFD\uFFFD");
    EXPECT_EQ(rt::toUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(String, SplitKeepsEmptyPiecesAndCharAtIsEmptyOutside) {
    EXPECT_EQ(rt::split(u"", u"\n"), std::vector<rt::String>{u""});
    EXPECT_EQ(rt::split(u"a\n\nb\n", u"\n"), (std::vector<rt::String>{u"a", u"", u"b", u""}));
    EXPECT_EQ(rt::charAt(u"ab", -1), u"");
    EXPECT_EQ(rt::charAt(u"ab", 2), u"");
    EXPECT_EQ(rt::charAt(u"ab", 1), u"b");
    EXPECT_EQ(rt::replaceAll(u"aaa", u"aa", u"b"), u"ba");
    EXPECT_EQ(rt::trimXmlSpace(u" \t\r\n x y \n"), u"x y");
}
