/*
 * Tests RichTextForm, which writes a slice of a TextModel as a flashrichtext XML string and reads
 * such a string back into a TextModel. Each textformat element carries one run: its attributes
 * give the run's format, and its text sits inside a bracket pair such as ( ) or [ ], optionally
 * inside CDATA. On reading, whatever an element leaves out comes from the CharFormat passed in.
 * The tests cover one-character fragments, one element per run on writing, write-then-read round
 * trips over every slice and every cut, attributes overriding the passed format, and malformed
 * input throwing Error.
 */
#include <gtest/gtest.h>

#include "platform/core/Errors.h"
#include "platform/text/RichTextForm.h"
#include "tests/text/TextModelCompare.h"

using namespace rt;

namespace {
const String kXmlSpace = u"<flashrichtext version=\"1\"><textformat>( )</textformat></flashrichtext>";
const String kEnterXml = u"<flashrichtext version=\"1\"><textformat>(\n)</textformat></flashrichtext>";

// Three formats across runs that hold leading and trailing spaces, the XML specials < & >, and CR
// LF and LF breaks, so many slice boundaries fall on a format change or a line break.
TextModel mixed() {
    CharFormat base, big, red;
    big.size = 20;
    red.color = 0xFF0000;
    red.bold = true;
    TextModel m;
    m.append(u" \uFEE1\uFEFC\uFEB3 ", base);
    m.append(u"<&>\r\n", big);
    m.append(u"\uFEA9\uFEE8\uFEF4\uFE8E\n", red);
    m.append(u" ", base);
    m.evenParagraphs();
    return m;
}
}  // namespace

TEST(RichTextForm, SpaceAndLineFeedFragmentsInsertOneCharacter) {
    // Pins the literal at 71 code units, so that exactly one space sits inside the parentheses.
    ASSERT_EQ(kXmlSpace.size(), 71u);
    CharFormat at;
    at.size = 18;
    // The element has no attributes, so the character takes all of `at`, size 18 included.
    TextModel space = RichTextForm::read(kXmlSpace, at);
    EXPECT_EQ(space.text(), u" ");
    TextModel lf = RichTextForm::read(kEnterXml, at);
    EXPECT_EQ(lf.text(), u"\n");
    // Without attributes the run takes the format where it goes.
    EXPECT_EQ(space.formatAt(0), at);

    TextModel m;
    m.assign(u"ab", CharFormat());
    // An empty removal range makes replace an insertion: "ab" becomes "a b", and then the LF at 0
    // gives "\na b".
    m.replace(1, 1, space);
    m.replace(0, 0, lf);
    EXPECT_EQ(m.text(), u"\na b");
}

TEST(RichTextForm, WritesOneTextformatPerRun) {
    TextModel m;
    CharFormat big;
    big.size = 20;
    m.append(u"ab", CharFormat());
    m.append(u"c<", big);
    // The range 1..4 takes "b" from the default run and "c<" from the size-20 run, giving two
    // elements; each element writes every attribute, defaults too, and '<' is escaped as &lt;.
    EXPECT_EQ(toUtf8(RichTextForm::write(m, 1, 4)),
              "<flashrichtext version=\"1\">"
              "<textformat font=\"Noto Naskh Arabic\" size=\"12\" color=\"#000000\" bold=\"false\" italic=\"false\" "
              "underline=\"false\" align=\"left\" leading=\"0\">(b)</textformat>"
              "<textformat font=\"Noto Naskh Arabic\" size=\"20\" color=\"#000000\" bold=\"false\" italic=\"false\" "
              "underline=\"false\" align=\"left\" leading=\"0\">(c&lt;)</textformat>"
              "</flashrichtext>");
    // An empty range gives the root element with no textformat inside.
    EXPECT_EQ(RichTextForm::write(m, 3, 3), u"<flashrichtext version=\"1\"></flashrichtext>");
    // An end past the text gives the same form as the text's length, 4.
    EXPECT_EQ(RichTextForm::write(m, 0, 2147483647), RichTextForm::write(m, 0, 4));
}

TEST(RichTextForm, ReadAndInsertedBackKeepsCharactersAndFormats) {
    TextModel m = mixed();
    CharFormat unrelated;
    // A size and font no written form uses, so any character that picked up this format instead of
    // its written attributes would fail the comparison.
    unrelated.size = 99;
    unrelated.font = u"Other";
    const size_t n = m.length();
    // Every pair b <= e over the n + 1 positions, the empty slices included.
    for (size_t b = 0; b <= n; ++b) {
        for (size_t e = b; e <= n; ++e) {
            TextModel piece = RichTextForm::read(RichTextForm::write(m, b, e), unrelated);
            ASSERT_TRUE(sameContent(piece, m.slice(b, e))) << b << ".." << e;
        }
    }
    // Cut and put back together, as a line breaker does.
    for (size_t cut = 0; cut <= n; ++cut) {
        TextModel head = RichTextForm::read(RichTextForm::write(m, 0, cut), unrelated);
        TextModel tail = RichTextForm::read(RichTextForm::write(m, cut, n), unrelated);
        TextModel joined;
        joined.replace(0, 0, head);
        // Replacing at joined.length() with an empty removal appends the tail after the head.
        joined.replace(joined.length(), joined.length(), tail);
        EXPECT_TRUE(sameContent(joined, m)) << cut;
    }
}

TEST(RichTextForm, AttributesOverrideTheInheritedFormat) {
    CharFormat at;
    at.size = 30;
    at.color = 0x00FF00;
    // Shows what reading accepts: an XML prolog, single-quoted attributes, a "0x" hex colour, an
    // empty "()" and a lone "(" that add no characters, and CDATA whose "<c>" stays as text.
    TextModel m = RichTextForm::read(
        u"<?xml version=\"1.0\"?><flashrichtext version=\"1\"><textformat size='40' bold=\"true\" color=\"0xFF\" "
        u"align=\"center\" leading=\"x\">[ab]</textformat><textformat>()</textformat><textformat>(</textformat>"
        u"<textformat><![CDATA[(<c>)]]></textformat></flashrichtext>",
        at);
    EXPECT_EQ(m.text(), u"ab<c>");
    EXPECT_EQ(m.formatAt(0).size, 40);
    EXPECT_TRUE(m.formatAt(0).bold);
    EXPECT_EQ(m.formatAt(0).color, 0x0000FFu);
    EXPECT_EQ(m.formatAt(0).align, TextAlign::Center);
    EXPECT_EQ(m.formatAt(0).leading, 0);  // unreadable: inherited
    // Index 2 is the '<' from the CDATA element, which has no attributes, so its format is all of
    // `at`.
    EXPECT_EQ(m.formatAt(2), at);
}

TEST(RichTextForm, MalformedFormsRaiseAndGiveNothing) {
    // In order: empty, not XML, a textformat left unclosed, the root left unclosed, a bare & and
    // <, an unquoted attribute, two roots of another name, and text after the root.
    for (const char16_t* bad : {u"", u"plain text", u"<flashrichtext version=\"1\"><textformat>(a)</flashrichtext>",
                                u"<flashrichtext version=\"1\"><textformat>(a</textformat>",
                                u"<flashrichtext version=\"1\"><textformat>(a & b)</textformat></flashrichtext>",
                                u"<flashrichtext version=\"1\"><textformat>(a < b)</textformat></flashrichtext>",
                                u"<flashrichtext version=1><textformat>(a)</textformat></flashrichtext>",
                                u"<a></a><b></b>", u"<flashrichtext version=\"1\"></flashrichtext>tail"}) {
        EXPECT_THROW(RichTextForm::read(bad, CharFormat()), Error) << toUtf8(bad);
    }
}
