/*
 * Tests reading the markup used by text fields into a model of characters with formats, and
 * writing a model back out. Reading accepts tags in either case, entities, nested and relative
 * font sizes, and any malformed input without rejecting it. Writing gives every paragraph full
 * font attributes, and reading what was written gives the same content and the same markup again.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/text/HtmlText.h"
#include "tests/text/TextModelCompare.h"

using namespace rt;

namespace {
// Parses the markup into a fresh model, starting from the given base format.
TextModel readHtml(const char* html, const CharFormat& base = CharFormat()) {
    TextModel m;
    HtmlText::read(u(html), base, m);
    return m;
}
}  // namespace

TEST(HtmlText, FontTagsInEitherCase) {
    for (const char* html : {"<FONT FACE=\"DejaVu Sans\" SIZE=\"20\" COLOR=\"#FF0000\">ab</FONT>cd",
                             "<font face='DejaVu Sans' size=20 color=\"#ff0000\">ab</font>cd"}) {
        TextModel m = readHtml(html);
        EXPECT_EQ(m.text(), u"abcd") << html;
        // The character after the closing tag is back to the default format.
        EXPECT_EQ(m.formatAt(0).font, u"DejaVu Sans");
        EXPECT_EQ(m.formatAt(1).size, 20);
        EXPECT_EQ(m.formatAt(1).color, 0xFF0000u);
        EXPECT_EQ(m.formatAt(2), CharFormat());
    }
}

TEST(HtmlText, StyleParagraphAndLeadingTags) {
    TextModel m = readHtml("<B>a</B><I>b</I><U>c</U>");
    EXPECT_TRUE(m.formatAt(0).bold && !m.formatAt(0).italic);
    EXPECT_TRUE(m.formatAt(1).italic && !m.formatAt(1).bold);
    EXPECT_TRUE(m.formatAt(2).underline);

    m = readHtml("<P ALIGN=\"CENTER\">a</P><p align=\"right\">b</p>");
    // Paragraphs are joined with one newline, so the second paragraph starts at index 2.
    EXPECT_EQ(m.text(), u"a\nb");
    EXPECT_EQ(m.formatAt(0).align, TextAlign::Center);
    EXPECT_EQ(m.formatAt(2).align, TextAlign::Right);

    m = readHtml("<TEXTFORMAT LEADING=\"4\"><P>a</P></TEXTFORMAT>b");
    EXPECT_EQ(m.text(), u"a\nb");
    EXPECT_EQ(m.formatAt(0).leading, 4);
    // The leading holds only inside TEXTFORMAT; the text after it has leading 0.
    EXPECT_EQ(m.formatAt(2).leading, 0);

    EXPECT_EQ(readHtml("a<BR>b<br/>c").text(), u"a\nb\nc");
    // A relative size adds to the enclosing one: 10 plus 4 gives 14.
    EXPECT_EQ(readHtml("<FONT SIZE=\"10\"><FONT SIZE=\"+4\">x</FONT></FONT>").formatAt(0).size, 14);
}

TEST(HtmlText, Entities) {
    // Entities are recognised in either case, and decimal 1587 and hex 633 give the same code
    // point.
    EXPECT_EQ(readHtml("&lt;&gt;&amp;&quot;&apos;&nbsp;&#1587;&#x633;&LT;").text(), u"<>&\"'\u00A0\u0633\u0633<");
}

TEST(HtmlText, MalformedInputIsShownNeverRejected) {
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        {"a < b", "a < b"},
        {"a<b", "a<b"},
        {"1<2>3", "1<2>3"},
        {"<", "<"},
        {"x & y", "x & y"},
        {"&", "&"},
        {"&unknown;", "&unknown;"},
        {"&#xZZ;&#;&#0;&#55296;", "&#xZZ;&#;&#0;&#55296;"},
        {"&amp", "&amp"},
        {"<FONT SIZE=\"20\">never closed", "never closed"},
        {"</FONT>stray close</P>", "stray close"},
        {"<UNKNOWN attr=1>kept</UNKNOWN><IMG src='x'/>", "kept"},
        {"<FONT SIZE=\"20\"", "<FONT SIZE=\"20\""},
        {"<FONT FACE=\"a>b\">x</FONT>", "x"},
        {"<!-- note -->a<!-- open", "a<!-- open"},
        {"<B><I>x</B>y</I>", "xy"},
        {"<<B>>", "<>"},
    };
    // Bare < and & stay, as do unknown entities and numeric ones that are malformed, zero or a
    // lone surrogate half (55296 is 0xD800); unknown, stray and unclosed tags are dropped but
    // their content is kept; a tag cut off at the end stays as text; a > inside quotes does not
    // end a tag; an unclosed comment stays as text.
    for (const auto& c : cases) EXPECT_EQ(toUtf8(readHtml(c.html).text()), c.text) << c.html;

    TextModel m = readHtml("<FONT COLOR=\"nonsense\" SIZE=\"-100\" FACE=\"\">x</FONT>");
    // Attribute values that cannot be used are ignored and leave the default format.
    EXPECT_EQ(m.formatAt(0), CharFormat());
    // Two large relative steps would overflow: the second is not taken, so every size a field
    // holds can be written out and read back.
    m = readHtml("<FONT SIZE=\"+1e308\"><FONT SIZE=\"+1e308\">x</FONT></FONT>");
    // The first step gives 12 + 1e308, which rounds to 1e308 as a double; a second step would
    // overflow to infinity.
    EXPECT_EQ(m.formatAt(0).size, 12 + 1e308);
    m = readHtml("<B><I>x</B>y</I>");
    EXPECT_TRUE(m.formatAt(0).bold && m.formatAt(0).italic);
    EXPECT_FALSE(m.formatAt(1).bold || m.formatAt(1).italic);
}

TEST(HtmlText, ArbitraryBytesAlwaysFinish) {
    // Seed 7 makes the 2000 random strings the same on every run; the array's last element is the
    // terminator, so sizeof / 2 - 1 picks only real characters.
    std::mt19937 rng(7);
    const char16_t alphabet[] = u"<>/&#;=\"' aBFONTPbr!-xX0123\n";
    for (int round = 0; round < 2000; ++round) {
        String s;
        int len = rng() % 60;
        for (int i = 0; i < len; ++i) s.push_back(alphabet[rng() % (sizeof(alphabet) / 2 - 1)]);
        TextModel m;
        HtmlText::read(s, CharFormat(), m);
        EXPECT_LE(m.length(), s.size() + 1);
    }
    String deep;
    // 20000 nested pairs of open tags, none of them closed, must still finish and leave only the
    // x.
    for (int i = 0; i < 20000; ++i) deep += u"<B><FONT SIZE=\"+1\">";
    TextModel m;
    HtmlText::read(deep + u"x", CharFormat(), m);
    EXPECT_EQ(m.text(), u"x");
}

TEST(HtmlText, WritesTheFieldsOwnForm) {
    TextModel m;
    m.assign(u"a<&>\nb", CharFormat());
    // Each paragraph gets its own P and FONT with every attribute; a paragraph that is not the
    // last ends with BR inside FONT, and <, & and > are escaped.
    EXPECT_EQ(
        toUtf8(HtmlText::write(m, CharFormat())),
        "<P ALIGN=\"LEFT\"><FONT FACE=\"Noto Naskh Arabic\" SIZE=\"12\" COLOR=\"#000000\">a&lt;&amp;&gt;<BR></FONT></P>"
        "<P ALIGN=\"LEFT\"><FONT FACE=\"Noto Naskh Arabic\" SIZE=\"12\" COLOR=\"#000000\">b</FONT></P>");
    EXPECT_EQ(HtmlText::write(TextModel(), CharFormat()), u"");
}

TEST(HtmlText, WrittenFormReadsBackToTheSameContent) {
    CharFormat base;
    CharFormat big;
    big.size = 20.5;
    big.color = 0x12AB34;
    big.font = u"DejaVu \"Sans\"";
    CharFormat styled;
    styled.bold = styled.italic = styled.underline = true;
    CharFormat centered;
    centered.align = TextAlign::Center;
    centered.leading = 5;

    std::vector<TextModel> models;
    auto add = [&](std::initializer_list<std::pair<const char16_t*, CharFormat>> pieces) {
        TextModel m;
        for (auto& [t, f] : pieces) m.append(t, f);
        m.evenParagraphs();
        models.push_back(m);
    };
    add({{u"plain", base}});
    add({{u"\u0633\u0644\u0627\u0645 ", base}, {u"\uFEE1\uFEFC\uFEB3", big}, {u" end", styled}});
    // The pieces mix \n, \r\n and a lone \r as line ends.
    add({{u"line one\n", base}, {u"line two\r\n", big}, {u"\n", styled}, {u"four\r", base}, {u"five\n", centered}});
    add({{u"\n\nlead", big}});
    add({{u"centred", centered}, {u"\nnext", base}});
    add({{u"<tag> & \"quotes\" '", big}});
    add({{u"tab\there\u00A0nbsp", base}});
    for (const auto& m : models) {
        String html = HtmlText::write(m, base);
        TextModel back;
        HtmlText::read(html, base, back);
        // The read-back model must have the same content as the original, and writing it again
        // must give identical markup.
        EXPECT_TRUE(sameContent(back, m)) << toUtf8(html);
        EXPECT_EQ(HtmlText::write(back, base), html);
    }
}
