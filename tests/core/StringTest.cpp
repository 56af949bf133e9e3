#include <gtest/gtest.h>

#include "platform/core/String.h"

TEST(String, Utf8RoundTripKeepsSurrogatePairs) {
    std::string text = "سلام \xF0\x9F\x98\x80 abc";
    rt::String u16 = rt::fromUtf8(text);
    EXPECT_EQ(u16.size(), 4u + 1 + 2 + 4);  // the emoji is two code units
    EXPECT_EQ(rt::toUtf8(u16), text);
}

TEST(String, MalformedUtf8BecomesReplacementCharacters) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string text;
    };
    const Case cases[] = {
        {"Persian letter", "\xD8\xB3", u"\u0633"},
        {"beyond the BMP", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"NUL kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"bad byte", "a\xFFz", u"a\uFFFDz"},
        {"stray continuation", "\x80\xBF", u"\uFFFD\uFFFD"},
        {"lead without its continuation", "\xD8z", u"\uFFFDz"},
        {"three-byte sequence cut short", "\xE2\x82", u"\uFFFD\uFFFD"},
        {"four-byte sequence cut short", "\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong two-byte", "\xC0\xAF", u"\uFFFD\uFFFD"},
        // A whole sequence by its lead byte that is overlong, a surrogate or beyond U+10FFFF
        // is one bad sequence.
        {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"no such lead byte", "\xF5\x80", u"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::fromUtf8(c.utf8), c.text) << c.name;
    // Long text is decoded in pieces; a character on the edge between two stays whole.
    for (size_t pad = 2040; pad <= 2050; ++pad) {
        const std::string in = std::string(pad, 'a') + "\xF0\x9F\x98\x80\xD8\xB3\x80";
        EXPECT_EQ(rt::fromUtf8(in), std::u16string(pad, u'a') + u"\U0001F600\u0633\uFFFD") << pad;
    }
}

TEST(String, UnpairedSurrogatesBecomeReplacementCharactersInUtf8) {
    EXPECT_EQ(rt::toUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(rt::toUtf8(u"a" + std::u16string(1, char16_t(0xDC00)) + u"\U0001F600"), "a\xEF\xBF\xBD\xF0\x9F\x98\x80");
    EXPECT_EQ(rt::toUtf8(u"\u0633\u20AC\x7F"), "\xD8\xB3\xE2\x82\xAC\x7F");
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

TEST(String, PrintableEscapesWhatCouldStartALineOrDriveATerminal) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"media/titles/a.png", "media/titles/a.png"},
        {"x\nstate: page FORGED textPage", "x\\nstate: page FORGED textPage"},
        {"\x1b[2J", "\\x1b[2J"},
        {"a\rb\tc\x7f", "a\\rb\\tc\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"\xc2\x9b"
         "2J",
         "\\u009b2J"},                                                                             // C1 CSI
        {"\xd8\xa8\xd8\xa7\xd8\xb1\xd8\xa7\xd9\x86", "\xd8\xa8\xd8\xa7\xd8\xb1\xd8\xa7\xd9\x86"},  // Persian passes
        {"\xef\xbf\xbd", "\xef\xbf\xbd"},  // a real U+FFFD is kept
        {"\x9b"
         "2J",
         "\\x9b2J"},                          // a lone byte that is not UTF-8
        {"\xe0\x80\x80", "\\xe0\\x80\\x80"},  // overlong
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::printable(c.in), c.out) << c.out;
}
