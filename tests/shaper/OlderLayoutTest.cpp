// The older HTML layout: growing a line character by character, cuts of rich text,
// tatweel justification and the attribute edits.
#include <gtest/gtest.h>

#include <algorithm>

#include "CodePointTable.h"
#include "FieldFixture.h"
#include "Unicode.h"
#include "UnicodeTestPeer.h"
#include "platform/core/Trace.h"
#include "platform/text/TextFormatAlign.h"

using shaper_test::FieldFixture;
using shaper_test::hexUnits;
using TableP = UnicodeTestPeer;

namespace {
const rt::String kTag = u"<FONT COLOR=\"#FF0000\">";
const rt::String kOlderSalam = u"\u0633\u0644\u0627\u0645";

std::vector<rt::String> paragraphs(const rt::TextField& f) {
    return rt::split(rt::replaceAll(f.text(), u"\r", u"\n"), u"\n");
}
size_t count(const rt::String& s, const rt::String& what) {
    size_t n = 0;
    for (size_t p = s.find(what); p != rt::String::npos; p = s.find(what, p + what.size())) ++n;
    return n;
}
}  // namespace

TEST(OlderLayout, EmptyTextEmptiesTheField) {
    FieldFixture fx;
    Unicode u;
    fx.field->setText(u"old");
    u.UnicodeSet(fx.field.get(), u"");
    EXPECT_EQ(fx.field->text(), u"");
}

TEST(OlderLayout, OneLineTakesTheFieldsOwnAlignment) {
    FieldFixture fx;
    Unicode u;
    rt::TextFormat right;
    right.align = rt::TextFormatAlign::RIGHT;
    fx.field->setDefaultTextFormat(right);
    u.UnicodeSet(fx.wrapping(30), kOlderSalam);
    EXPECT_EQ(fx.field->text(), u"\uFEE1\uFEFC\uFEB3");
    const rt::String html = fx.field->htmlText();
    EXPECT_EQ(count(html, u"<P "), 1u);
    EXPECT_NE(html.find(u"ALIGN=\"RIGHT\""), rt::String::npos);
    EXPECT_EQ(fx.field->autoSize(), rt::TextFieldAutoSize::CENTER);
    EXPECT_TRUE(fx.field->multiline());
}

TEST(OlderLayout, ALineWithoutSplitterIsCutBeforeTheCharacterThatWrapped) {
    FieldFixture fx;
    Unicode u;
    // Ten behs, four to a line: the fifth makes the line wrap, so each line holds four.
    u.UnicodeSet(fx.wrapping(4), rt::String(10, u'\u0628'), false, false);
    const auto lines = paragraphs(*fx.field);
    ASSERT_EQ(lines.size(), 3u);
    // Each piece is shaped on its own: final, medial, medial, initial in visual order.
    EXPECT_EQ(hexUnits(lines[0]), "FE90 FE92 FE92 FE91");
    EXPECT_EQ(hexUnits(lines[1]), "FE90 FE92 FE92 FE91");
    EXPECT_EQ(hexUnits(lines[2]), "FE90 FE91");
}

TEST(OlderLayout, LinesAreCutAtTheirLastSplitter) {
    FieldFixture fx;
    Unicode u;
    // "b b bb b": five to a line; the probe of six characters "b b bb" wraps, and the
    // last splitter before its last two characters is the space at 3.
    const rt::String b = u"\u0628";
    u.UnicodeSet(fx.wrapping(5), b + u" " + b + u" " + b + b + u" " + b, false, false);
    const auto lines = paragraphs(*fx.field);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(hexUnits(lines[0]), "FE8F 0020 FE8F");
    EXPECT_EQ(hexUnits(lines[1]), "FE8F 0020 FE90 FE91 0020");
}

TEST(OlderLayout, ProgressEvenWhenTheFirstProbeWraps) {
    FieldFixture fx;
    Unicode u;
    // The tag's line break wraps the first probe that holds it, and the only cut the rules
    // give would keep the whole text: the rest becomes the last line instead of looping.
    u.UnicodeSet(fx.wrapping(10), u"<BR>\u0628\u0628\u0628", false, false);
    EXPECT_NE(fx.field->text().find(u"\uFE90\uFE92\uFE91"), rt::String::npos);
}

TEST(OlderLayout, JustifyFlagLogsAndAddsTatweels) {
    FieldFixture fx;
    Unicode u;
    rt::TraceCapture cap;
    const rt::String word(6, u'\u0628');
    u.UnicodeSet(fx.wrapping(8), word + u" " + word, true, false);
    EXPECT_TRUE(cap.hasTrace("justify it"));
    const auto lines = paragraphs(*fx.field);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_GT(count(lines[0], u"\u0640"), 0u);
}

TEST(OlderLayout, LayoutRecordLine) {
    FieldFixture fx;
    Unicode u;
    rt::TraceCapture cap;
    u.UnicodeSet(fx.wrapping(30), u"\u0628", false, false, true, u"id1", u"", u"two");
    ASSERT_EQ(cap.traces().size(), 1u);
    const rt::String lines = u"<P ALIGN=\"LEFT\">\uFE8F</P>";
    EXPECT_EQ(rt::fromUtf8(cap.traces()[0]), u"id1new Array('\u0628','" + lines + u"','two')");
    cap.clear();
    u.UnicodeSet(fx.field.get(), u"\u0628", false, false, true, u"", u"null", u"");
    EXPECT_EQ(rt::fromUtf8(cap.traces()[0]), u"new Array('\u0628','" + lines + u"')");
    cap.clear();
    u.UnicodeSet(fx.field.get(), u"\u0628", false, false, true, u"", u"one", u"");
    EXPECT_EQ(rt::fromUtf8(cap.traces()[0]), u"new Array('\u0628','one','" + lines + u"')");
}

TEST(OlderLayout, HtmlSplitKeepsBothHalvesBalanced) {
    Unicode u;
    const rt::String tex = kTag + u"abcdef</FONT>";
    // Inside the run: the first half is closed and the second opened again.
    auto inside = TableP::htmlSplit(u, tex, static_cast<long long>(kTag.size()) + 3);
    EXPECT_EQ(inside.first, kTag + u"abc</FONT>");
    EXPECT_EQ(inside.second, kTag + u"def</FONT>");
    // Inside the opening tag: the cut part of the tag moves to the second half.
    auto inTag = TableP::htmlSplit(u, tex, 3);
    EXPECT_EQ(inTag.first, u"");
    EXPECT_EQ(inTag.second, tex);
    // Inside the closing tag at the end: it moves to the second half.
    auto inClose = TableP::htmlSplit(u, tex, static_cast<long long>(kTag.size()) + 9);
    EXPECT_EQ(inClose.first, kTag + u"abcdef");
    EXPECT_EQ(inClose.second, u"</FONT>");
    // Inside a closing tag that is followed by more text: the first half is completed.
    const rt::String two = tex + u"x" + kTag + u"y</FONT>";
    auto closing = TableP::htmlSplit(u, two, static_cast<long long>(kTag.size()) + 9);
    EXPECT_EQ(closing.first, kTag + u"abcdef</FONT>");
    EXPECT_EQ(closing.second, u"x" + kTag + u"y</FONT>");
    // Plain text is cut where asked; a ">" that is text moves nothing.
    EXPECT_EQ(TableP::htmlSplit(u, u"abc", 1), std::make_pair(rt::String(u"a"), rt::String(u"bc")));
    EXPECT_EQ(TableP::htmlSplit(u, u"a>b", 1), std::make_pair(rt::String(u"a"), rt::String(u">b")));
}

TEST(OlderLayout, LastSplitOutsideTagsAndBeforeTheLastTwo) {
    Unicode u;
    EXPECT_EQ(TableP::getLastSplit(u, u"a b c"), 1);
    EXPECT_EQ(TableP::getLastSplit(u, u"ab c"), 0);      // the space is one of the last two
    EXPECT_EQ(TableP::getLastSplit(u, u"<A B>xyz"), 0);  // inside a tag
    EXPECT_EQ(TableP::getLastSplit(u, u"a.b,c-d:efg"), 7);
    EXPECT_EQ(TableP::getLastSplit(u, u""), 0);
}

TEST(OlderLayout, PutJUnicodeInsertsOneTatweel) {
    Unicode u;
    EXPECT_FALSE(TableP::putJUnicode(u, u"ab", 0).has_value());
    EXPECT_FALSE(TableP::putJUnicode(u, u"\u0628 \u0628", 0).has_value());
    EXPECT_FALSE(TableP::putJUnicode(u, u"\u0627\u0628", 0).has_value());    // alef joins nothing after it
    EXPECT_FALSE(TableP::putJUnicode(u, u"<\u0628\u0628>", 0).has_value());  // inside a tag
    auto r = TableP::putJUnicode(u, u"\u0628\u0628", 0);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->first, u"\u0628\u0640\u0628");
    EXPECT_EQ(r->second, 0);
    // Never next to a tatweel that follows: only after it.
    for (int i = 0; i < 20; ++i) {
        auto t = TableP::putJUnicode(u, u"\u0628\u0640\u0628", 0);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->first, u"\u0628\u0640\u0640\u0628");
    }
}

TEST(OlderLayout, JustifyUnicodeStopsTwoInsertionsBeforeTheWrap) {
    FieldFixture fx;
    Unicode u;
    // Ten characters to a line: the candidate with nine tatweels (eleven characters) is the
    // first that wraps, so the line keeps seven.
    const rt::String j = TableP::justifyUnicode(u, fx.wrapping(10), u"\u0628\u0628");
    EXPECT_EQ(std::count(j.begin(), j.end(), u'\u0640'), 7);
    // In a wide field the 40 insertions end it: 38 are kept.
    const rt::String wide = TableP::justifyUnicode(u, fx.wrapping(200), u"\u0628\u0628");
    EXPECT_EQ(std::count(wide.begin(), wide.end(), u'\u0640'), 38);
    // No place for a tatweel: unchanged.
    EXPECT_EQ(TableP::justifyUnicode(u, fx.field.get(), u"ab"), u"ab");
}

TEST(OlderLayout, AttributeEdits) {
    Unicode u;
    const rt::String two = u"<P ALIGN=\"CENTER\">a</P><P ALIGN=\"CENTER\">b</P>";
    EXPECT_EQ(u.setPorp(two, u"RIGHT", false, false, true), u"<P ALIGN=\"RIGHT\">a</P><P ALIGN=\"RIGHT\">b</P>");
    EXPECT_FALSE(u.setPorp(two, u"RIGHT").has_value());
    EXPECT_FALSE(u.getPorp(two).has_value());
    EXPECT_EQ(u.getPorp(two, false, false, true), u"CENTER");
    EXPECT_EQ(u.getPorp(kTag + u"x</FONT>", true), u"#FF0000");
    EXPECT_EQ(u.getPorp(u"<font color=\"#ab12cd\" size=\"3\">", true), u"#AB12CD");
    EXPECT_EQ(u.getPorp(u"<FONT SIZE=\"14\">", false, true), u"14");
    EXPECT_EQ(u.setPorp(u"<TEXTFORMAT LEADING=\"2\">x</TEXTFORMAT>", u"5", false, false, false, true),
              u"<TEXTFORMAT LEADING=\"5\">x</TEXTFORMAT>");
    // Case-sensitive: a lower-case attribute is left alone.
    EXPECT_EQ(u.setPorp(u"<p align=\"left\">", u"RIGHT", false, false, true), u"<p align=\"left\">");
}

TEST(OlderLayout, JustHTML) {
    FieldFixture fx;
    Unicode u;
    u.justHTML(fx.field.get(), u"<P ALIGN=\"CENTER\"><FONT COLOR=\"#00FF00\">hi</FONT></P>");
    EXPECT_EQ(fx.field->text(), u"hi");
    EXPECT_EQ(fx.field->autoSize(), rt::TextFieldAutoSize::CENTER);
    EXPECT_EQ(fx.field->getTextFormat().color, std::optional<uint32_t>(0x00FF00));
    auto other = rt::make<rt::TextField>();
    u.justHTML(other.get(), u"x", false);
    EXPECT_EQ(other->autoSize(), rt::TextFieldAutoSize::NONE);
}
