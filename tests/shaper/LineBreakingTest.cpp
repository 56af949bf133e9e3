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

std::vector<rt::String> fieldLines(const rt::TextField& f) {
    return rt::split(f.text(), u"\n");
}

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
            if (rich)
                u.HTMLfastUnicodeOnLines(f, kLongSentence, false);
            else
                u.fastUnicodeOnLines(f, kLongSentence);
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

TEST(LineBreaking, AHardBreakEndsALineAsALineFeedDoes) {
    // A <BR> inside a paragraph gives the same lines as a line feed between two paragraphs:
    // the logical beginning on top and no empty line left behind by the break.
    const rt::String red = u"<FONT COLOR=\"#FF0000\">";
    const struct {
        rt::String withBreak, withLineFeed;
    } rows[] = {
        {kBeh + u"<BR>\u067E", kBeh + u"\n\u067E"},
        {u"<BR>" + kBeh, u"\n" + kBeh},
        {kBeh + u"<BR>", kBeh + u"\n"},
        {behs(4) + u"<BR>" + behs(5), behs(4) + u"\n" + behs(5)},
        {red + behs(2) + u"</FONT><BR>" + behs(2), red + behs(2) + u"</FONT>\n" + behs(2)},
    };
    for (int width : {0, 3, 20}) {
        for (const auto& row : rows) {
            SCOPED_TRACE("width " + std::to_string(width) + ": " + rt::toUtf8(row.withBreak));
            FieldFixture fx;
            Unicode u;
            rt::TextField* f = width ? fx.wrapping(width) : fx.field.get();
            u.HTMLfastUnicodeOnLines(f, row.withLineFeed, false);
            const rt::String expected = f->getXMLText();
            const int expectedLines = f->numLines();
            u.HTMLfastUnicodeOnLines(f, row.withBreak, false);
            EXPECT_EQ(f->getXMLText(), expected);
            EXPECT_EQ(f->numLines(), expectedLines);
        }
    }
    // Worked by hand: beh, break, peh is beh on top and peh below, in a field that wraps and
    // in one that does not.
    for (int width : {0, 5}) {
        FieldFixture fx;
        Unicode u;
        rt::TextField* f = width ? fx.wrapping(width) : fx.field.get();
        u.HTMLfastUnicodeOnLines(f, kBeh + u"<BR>\u067E", false);
        EXPECT_EQ(hexUnits(f->text()), hexUnits(kIsolatedBeh + u"\n\uFB56")) << width;
        EXPECT_EQ(f->numLines(), 2) << width;
    }
}

namespace {

// Fixed advances, except that the family "Wide" takes twice the room of any other.
class WideFaceFontProvider : public rt::FontProvider {
public:
    const rt::FontMetrics& metrics(const rt::String& family, bool bold, bool italic, double size) override {
        return (family == u"Wide" ? wide_ : normal_).metrics(family, bold, italic, size);
    }

private:
    rt::FixedAdvanceFontProvider normal_{0.5}, wide_{1.0};
};

// Each character of a field with the size and face it is shown in.
struct ShownChar {
    char16_t c;
    double size;
    rt::String font;
    bool operator==(const ShownChar&) const = default;
};

std::vector<ShownChar> shownChars(const rt::TextField& f, size_t begin, size_t end) {
    std::vector<ShownChar> out;
    for (size_t i = begin; i < end; ++i) {
        const rt::TextFormat format = f.getTextFormat(static_cast<int>(i), static_cast<int>(i + 1));
        out.push_back({f.text()[i], format.size.value_or(0), format.font.value_or(u"")});
    }
    return out;
}

}  // namespace

TEST(LineBreaking, RunsOfTheirOwnSizeOrFaceAreMeasuredAsShown) {
    // Six characters of the default 12-point size to a line (36 pixels): SIZE 24 and the
    // face "Wide" take 12 pixels a character, SIZE 6 three. The expected lines are worked
    // by hand in the comments; b is an isolated beh.
    FieldFixture fx;
    rt::FontProvider::setCurrent(std::make_shared<WideFaceFontProvider>());
    const rt::String b = kIsolatedBeh;
    const struct {
        const char* what;
        rt::String row;
        rt::String expected;  // the field's text; empty: only the rules below are checked
    } cases[] = {
        // Shaped "b " then the big "B B" (48 pixels: two lines as shown, one in the default
        // size). Five hyphens in front leave "B B" as the full last line; its first space
        // cuts it, so " B" (both big) goes on top and "b B" stays below.
        {"a larger size", u"<FONT SIZE=\"24\">" + behs(2) + u"</FONT> " + kBeh, u" " + b + u"\n" + b + u" " + b},
        {"another face", u"<FONT FACE=\"Wide\">" + behs(2) + u"</FONT> " + kBeh, u" " + b + u"\n" + b + u" " + b},
        // Shaped "b b " then nine small characters "b b b b b" (51 pixels: two lines as
        // shown, three in the default size). Three hyphens leave the nine small ones as the
        // last line (a fourth pushes "b " down to them, 39 pixels); cut at its first space,
        // the small " b b b b" goes on top and "b b " with the first small b stays below.
        {"a smaller size", u"<FONT SIZE=\"6\">" + behs(5) + u"</FONT> " + behs(2),
         u" " + b + u" " + b + u" " + b + u" " + b + u"\n" + b + u" " + b + u" " + b},
        {"sizes, a face and a colour together",
         behs(2) + u" <FONT SIZE=\"24\">" + behs(3) + u"</FONT> <FONT FACE=\"Wide\" COLOR=\"#FF0000\">" + behs(2) +
             u"</FONT> <FONT SIZE=\"6\">" + behs(6) + u"</FONT> " + behs(3),
         u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Unicode u;
        rt::TextField* f = fx.wrapping(6);
        u.HTMLfastUnicodeOnLines(f, c.row, false);
        if (!c.expected.empty()) {
            EXPECT_EQ(hexUnits(f->text()), hexUnits(c.expected));
        }
        // The field shows exactly the lines the breaker made, so they read top to bottom.
        const auto lines = fieldLines(*f);
        EXPECT_GE(lines.size(), 2u);
        EXPECT_EQ(f->numLines(), static_cast<int>(lines.size()));
        // Read from the bottom up, the lines are the shaped paragraph, each character in the
        // size and face it had there.
        std::vector<ShownChar> bottomUpChars;
        size_t end = f->text().size();
        for (size_t i = lines.size(); i-- > 0;) {
            const size_t begin = end - lines[i].size();
            const auto line = shownChars(*f, begin, end);
            bottomUpChars.insert(bottomUpChars.end(), line.begin(), line.end());
            end = begin - (begin > 0 ? 1 : 0);  // the line feed before it
        }
        auto whole = rt::make<rt::TextField>();
        whole->setHtmlText(Unicode().HTMLUnicode(c.row));
        EXPECT_TRUE(shownChars(*whole, 0, whole->text().size()) == bottomUpChars);
    }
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
            if (rich)
                u.HTMLfastUnicodeOnLines(fx.wrapping(width), text, false);
            else
                u.fastUnicodeOnLines(fx.wrapping(width), text);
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
            if (rich)
                u.HTMLfastUnicodeOnLines(f.get(), kLongSentence, false);
            else
                u.fastUnicodeOnLines(f.get(), kLongSentence);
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
