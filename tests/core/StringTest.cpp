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

TEST(String, LineAndColumnAreCountedAsAnEditorShowsThem) {
    struct Case {
        const char* text;
        size_t offset;
        const char* where;
    };
    const Case cases[] = {
        {"", 0, "line 1, column 1"},
        {"abc", 3, "line 1, column 4"},
        {"abc", 99, "line 1, column 4"},  // past the end: at the end
        {"a\nb", 2, "line 2, column 1"},
        {"a\r\nb", 3, "line 2, column 1"},  // CR LF ends one line
        {"a\rb", 2, "line 2, column 1"},    // so does a lone CR
        {"\r\r\n\n\rx", 5, "line 5, column 1"},
        {"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 x", 9, "line 1, column 6"},  // four Persian letters, 8 bytes
        {"\xF0\x9F\x98\x80x", 4, "line 1, column 2"},                   // one character, two UTF-16 units
        {"a\xFF\x80z", 3, "line 1, column 4"},                          // each malformed byte is one
        {"\xEF\xBB\xBFxy", 4, "line 1, column 2"},                      // the byte-order mark is not shown
    };
    for (const Case& c : cases) EXPECT_EQ(rt::lineAndColumn(c.text, c.offset), c.where) << c.text << " @" << c.offset;
}
