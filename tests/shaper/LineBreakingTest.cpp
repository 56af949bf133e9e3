// Breaking shaped paragraphs into right-to-left lines by probing a text field.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include "CodePointTable.h"
#include "FieldFixture.h"
#include "Unicode.h"
#include "UnicodeTestPeer.h"
#include "platform/core/Errors.h"

using shaper_test::FieldFixture;
using shaper_test::hexUnits;

namespace {

const rt::String kBeh = u"\u0628";
const rt::String kIsolatedBeh = u"\uFE8F";

// n isolated behs separated by single spaces.
rt::String behs(int n) {
    rt::String s;
    for (int i = 0; i < n; ++i) s += (i ? u" " : u"") + kBeh;
    return s;
}

std::vector<rt::String> fieldLines(const rt::TextField& f) { return rt::split(f.text(), u"\n"); }

// The lines read from the bottom up, joined: the shaped paragraph when nothing is lost or
// doubled (the top line holds the end of the shaped string, the logical beginning).
rt::String bottomUp(const std::vector<rt::String>& lines) {
    rt::String s;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) s += *it;
    return s;
}

const rt::String kLongSentence =
    u"\u0627\u06CC\u0646 \u06CC\u06A9 \u062C\u0645\u0644\u0647 \u0646\u0633\u0628\u062A\u0627\u064B "
    u"\u0637\u0648\u0644\u0627\u0646\u06CC \u0627\u0633\u062A \u06A9\u0647 \u0628\u0627\u06CC\u062F "
    u"\u062F\u0631 \u0686\u0646\u062F \u062E\u0637 \u0634\u06A9\u0633\u062A\u0647 \u0634\u0648\u062F\u060C "
    u"\u0648 \u0647\u06CC\u0686 \u062D\u0631\u0641\u06CC \u06AF\u0645 \u0646\u0634\u0648\u062F.";

}  // namespace

TEST(LineBreaking, PlainParagraphWorkedExample) {
    // Four isolated behs, three characters to a line: the field lays "b b b b" out as
    // "b b " / "b b"; the last line is cut at its space, twice, and the rest is the top.
    FieldFixture fx;
    Unicode u;
    u.fastUnicodeOnLines(fx.wrapping(3), behs(4));
    const rt::String b = kIsolatedBeh;
    EXPECT_EQ(hexUnits(fx.field->text()), hexUnits(u" " + b + u"\n " + b + u"\n" + b + u" " + b));
}

TEST(LineBreaking, RichParagraphWorkedExample) {
    FieldFixture fx;
    Unicode u;
    u.HTMLfastUnicodeOnLines(fx.wrapping(3), behs(4), false);
    const rt::String b = kIsolatedBeh;
    EXPECT_EQ(hexUnits(fx.field->text()), hexUnits(u" " + b + u"\n " + b + u"\n" + b + u" " + b));
    // Justification leaves these lines alone: their only space is at index 0, which the
    // space search never reports, so the one trial insertion is dropped.
    Unicode j;
    j.HTMLfastUnicodeOnLines(fx.field.get(), behs(4), true);
    EXPECT_EQ(hexUnits(fx.field->text()), hexUnits(u" " + b + u"\n " + b + u"\n" + b + u" " + b));
}

TEST(LineBreaking, OneLineParagraphComesOutUnchanged) {
    FieldFixture fx;
    Unicode u;
    const rt::String salam = u"\u0633\u0644\u0627\u0645";
    u.fastUnicodeOnLines(fx.wrapping(20), salam);
    EXPECT_EQ(fx.field->text(), u"\uFEE1\uFEFC\uFEB3");
    u.HTMLfastUnicodeOnLines(fx.field.get(), salam, true);
    EXPECT_EQ(fx.field->text(), u"\uFEE1\uFEFC\uFEB3");
}

TEST(LineBreaking, EmptyTextAndEmptyParagraphs) {
    FieldFixture fx;
    Unicode u;
    u.fastUnicodeOnLines(fx.wrapping(10), u"");
    EXPECT_EQ(fx.field->text(), u"");
    EXPECT_EQ(fx.field->numLines(), 1);
    // Three line feeds are two after the doubled ones merge: one empty paragraph between.
    u.fastUnicodeOnLines(fx.field.get(), kBeh + u"\n\n\n\u067E");
    EXPECT_EQ(fx.field->text(), u"\uFE8F\n\n\uFB56");
    u.HTMLfastUnicodeOnLines(fx.field.get(), kBeh + u"\n\n\n\u067E", false);
    EXPECT_EQ(fx.field->text(), u"\uFE8F\n\n\uFB56");
    // A carriage return breaks paragraphs too.
    u.fastUnicodeOnLines(fx.field.get(), kBeh + u"\r\u067E");
    EXPECT_EQ(fx.field->text(), u"\uFE8F\n\uFB56");
}

TEST(LineBreaking, NothingLostOrDoubledAndEveryLineFits) {
    for (int width : {6, 9, 12, 17, 25, 40}) {
        for (bool rich : {false, true}) {
            SCOPED_TRACE("width " + std::to_string(width) + (rich ? " rich" : " plain"));
            FieldFixture fx;
            Unicode u;
            rt::TextField* f = fx.wrapping(width);
            if (rich) u.HTMLfastUnicodeOnLines(f, kLongSentence, false);
            else u.fastUnicodeOnLines(f, kLongSentence);
            const auto lines = fieldLines(*f);
            EXPECT_GE(lines.size(), width <= 12 ? 4u : 2u);
            EXPECT_EQ(hexUnits(bottomUp(lines)), hexUnits(u.toUnicode(kLongSentence)));
            for (size_t i = 0; i < lines.size(); ++i) {
                f->setText(lines[i]);
                EXPECT_EQ(f->numLines(), 1) << "line " << i;
                // A line cut off the logical beginning starts at its first splitter, or,
                // having none, is the field's whole line.
                if (i + 1 < lines.size()) {
                    const size_t firstSplitter = lines[i].find_first_of(u",. -:");
                    EXPECT_TRUE(firstSplitter == 0 || firstSplitter == rt::String::npos)
                        << "line " << i << ": " << hexUnits(lines[i]);
                }
            }
        }
    }
}

TEST(LineBreaking, ALineWithoutSplitterIsTakenWhole) {
    FieldFixture fx;
    Unicode u;
    // Ten behs with no space: the field breaks the word, and each line is taken whole.
    const rt::String word(10, u'\u0628');
    u.fastUnicodeOnLines(fx.wrapping(4), word);
    const auto lines = fieldLines(*fx.field);
    EXPECT_EQ(hexUnits(bottomUp(lines)), hexUnits(u.toUnicode(word)));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 4u);
    EXPECT_EQ(lines[1].size(), 4u);
    EXPECT_EQ(lines[2].size(), 2u);
}

TEST(LineBreaking, PlainPassCapLeavesAWrappedLastLine) {
    FieldFixture fx;
    Unicode u;
    // One character to a line and 1200 of them: 1000 passes take 1000 lines, and the
    // remaining 200 characters become the last line, which the field still wraps.
    const rt::String word(1200, u'\u0640');
    u.fastUnicodeOnLines(fx.wrapping(1), word);
    const auto lines = fieldLines(*fx.field);
    ASSERT_EQ(lines.size(), 1001u);
    EXPECT_EQ(lines.back().size(), 200u);
    EXPECT_EQ(bottomUp(lines), u.toUnicode(word));
}

TEST(LineBreaking, NonWrappingFieldWithAHardBreakEnds) {
    FieldFixture fx;
    Unicode u;
    fx.field->setWordWrap(false);
    // A <BR> read by the field gives two lines that no prefix can change.
    u.HTMLfastUnicodeOnLines(fx.field.get(), kBeh + u"<BR>\u067E", false);
    EXPECT_EQ(fx.field->text(), u"\uFB56\n\uFE8F");
}

TEST(LineBreaking, WrappingFieldWithAHardBreakEnds) {
    FieldFixture fx;
    Unicode u;
    // The line after the <BR> (the logical beginning) is cut off first and goes on top. What
    // is left ends with the break, so its last line is empty: a cut there would take nothing
    // off, so the rest, break included, is the paragraph's last line (and not one of
    // thousands of empty ones).
    u.HTMLfastUnicodeOnLines(fx.wrapping(5), kBeh + u"<BR>\u067E", false);
    EXPECT_EQ(hexUnits(fx.field->text()), hexUnits(kIsolatedBeh + u"\n\uFB56\n"));
    EXPECT_EQ(fx.field->numLines(), 3);
}

TEST(LineBreaking, RichRunsKeepTheirFormatAcrossCuts) {
    FieldFixture fx;
    Unicode u;
    // Eight behs, the middle four red; five characters to a line.
    const rt::String text = behs(2) + u" <FONT COLOR=\"#FF0000\">" + behs(4) + u"</FONT> " + behs(2);
    u.HTMLfastUnicodeOnLines(fx.wrapping(5), text, false);
    const rt::String all = fx.field->text();
    ASSERT_GE(fieldLines(*fx.field).size(), 3u);
    // The red run is the middle of the shaped line: the four behs and their three spaces.
    size_t red = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const auto color = fx.field->getTextFormat(static_cast<int>(i), static_cast<int>(i + 1)).color;
        ASSERT_TRUE(color.has_value());
        // A line feed between lines takes the format of the character before it.
        if (*color == 0xFF0000 && all[i] != u'\n') ++red;
    }
    EXPECT_EQ(red, 7u);
    // Without the line breaks, the characters are the shaped paragraph.
    rt::String joined;
    for (const auto& l : fieldLines(*fx.field)) joined = l + joined;
    Unicode plain;
    auto probe = rt::make<rt::TextField>();
    probe->setHtmlText(plain.HTMLUnicode(text));
    EXPECT_EQ(hexUnits(joined), hexUnits(probe->text()));
}

TEST(LineBreaking, JustifiedLinesFillTheFieldWithSpaces) {
    FieldFixture fx;
    Unicode u;
    UnicodeTestPeer::seed(u, 1);
    const rt::String text = behs(12);  // 23 characters
    u.HTMLfastUnicodeOnLines(fx.wrapping(12), text, true);
    const auto lines = fieldLines(*fx.field);
    ASSERT_GE(lines.size(), 2u);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        // A justified line holds the field's twelve characters and does not wrap.
        EXPECT_EQ(lines[i].size(), 12u) << i;
        fx.field->setText(lines[i]);
        EXPECT_EQ(fx.field->numLines(), 1);
    }
    // Collapsing the added spaces gives the unjustified layout back.
    rt::String collapsed = bottomUp(lines);
    while (collapsed.find(u"  ") != rt::String::npos) collapsed = rt::replaceAll(collapsed, u"  ", u" ");
    EXPECT_EQ(collapsed, u.toUnicode(text));
}

TEST(LineBreaking, JustificationChoosesDifferentSpacesFromRunToRun) {
    FieldFixture fx;
    std::set<rt::String> results;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        Unicode u;
        UnicodeTestPeer::seed(u, seed);
        u.HTMLfastUnicodeOnLines(fx.wrapping(20), behs(16), true);
        results.insert(fx.field->text());
    }
    EXPECT_GT(results.size(), 1u);
}

TEST(LineBreaking, JustificationNeverAddsMoreThan99Spaces) {
    FieldFixture fx;
    Unicode u;
    // In a field that never wraps, 100 insertions are tried and the state before the last is
    // kept. The line's one reported space is at 2, and every new space goes in front of it.
    rt::TextField* f = fx.field.get();
    f->setWordWrap(false);
    const rt::String b = kIsolatedBeh;
    f->setText(u" " + b + u" " + b);
    const rt::String justified = UnicodeTestPeer::justifyRichLine(u, *f, f->getXMLText());
    f->setText(u"");
    f->insertXMLText(0, 0, justified);
    EXPECT_EQ(f->text(), u" " + b + rt::String(100, u' ') + b);
}

TEST(LineBreaking, NullFieldIsANullObjectError) {
    Unicode u;
    EXPECT_THROW(u.fastUnicodeOnLines(nullptr, u"x"), rt::TypeError);
    EXPECT_THROW(u.HTMLfastUnicodeOnLines(nullptr, u"x"), rt::TypeError);
}

TEST(LineBreaking, SurrogatePairsStayWholeAcrossLines) {
    FieldFixture fx;
    Unicode u;
    // Emoji between words; whatever the width, no line starts or ends inside a pair.
    rt::String text;
    for (int i = 0; i < 8; ++i) text += (i ? u" " : u"") + kBeh + u"\U0001F600" + kBeh;
    for (int width : {2, 3, 4, 5, 7}) {
        for (bool rich : {false, true}) {
            if (rich) u.HTMLfastUnicodeOnLines(fx.wrapping(width), text, false);
            else u.fastUnicodeOnLines(fx.wrapping(width), text);
            const auto lines = fieldLines(*fx.field);
            EXPECT_EQ(bottomUp(lines), u.toUnicode(text)) << width;
            for (const auto& l : lines) {
                ASSERT_FALSE(l.empty());
                EXPECT_FALSE(l.front() >= 0xDC00 && l.front() <= 0xDFFF) << width << " " << hexUnits(l);
                EXPECT_FALSE(l.back() >= 0xD800 && l.back() <= 0xDBFF) << width << " " << hexUnits(l);
            }
        }
    }
}

TEST(LineBreaking, RealFontKeepsEveryCharacterAndEveryLineFits) {
    // The installed fonts measure here; only the invariants are stated.
    auto parent = rt::make<rt::Sprite>();
    auto f = rt::make<rt::TextField>();
    parent->addChild(f);
    f->setWordWrap(true);
    f->setMultiline(true);
    for (double width : {60.0, 120.0, 300.0}) {
        for (bool rich : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + (rich ? " rich" : " plain"));
            Unicode u;
            f->setWidth(width);
            if (rich) u.HTMLfastUnicodeOnLines(f.get(), kLongSentence, false);
            else u.fastUnicodeOnLines(f.get(), kLongSentence);
            const auto lines = fieldLines(*f);
            EXPECT_GE(lines.size(), 2u);
            EXPECT_EQ(hexUnits(bottomUp(lines)), hexUnits(u.toUnicode(kLongSentence)));
            for (const auto& line : lines) {
                f->setText(line);
                EXPECT_EQ(f->numLines(), 1) << hexUnits(line);
            }
        }
    }
}
