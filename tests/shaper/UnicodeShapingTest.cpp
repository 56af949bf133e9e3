// Shaping one line, the FONT-tag paragraph, and the small text operations around them.
#include <gtest/gtest.h>

#include <random>

#include "CodePointTable.h"
#include "Unicode.h"
#include "UnicodeLaCorrector.h"
#include "UnicodeTestPeer.h"

using shaper_test::codePoints;
using shaper_test::hexUnits;

TEST(UnicodeShaping, EdgeCaseTable) {
    const auto rows = shaper_test::readTable("to-unicode.cps");
    ASSERT_GT(rows.size(), 40u);
    Unicode u(true);
    for (const auto& row : rows) {
        SCOPED_TRACE("to-unicode.cps line " + std::to_string(row.line));
        ASSERT_GE(row.fields.size(), 2u);
        const int style = row.fields.size() > 2 ? std::stoi(row.fields[2]) : 0;
        EXPECT_EQ(hexUnits(u.toUnicode(codePoints(row.fields[0]), style)), hexUnits(codePoints(row.fields[1])));
    }
}

TEST(UnicodeShaping, FreshShaperAndWarmShaperAgree) {
    // The caches must not change an answer: shape every case twice, in two orders.
    const auto rows = shaper_test::readTable("to-unicode.cps");
    Unicode warm(true);
    for (const auto& row : rows) warm.toUnicode(codePoints(row.fields[0]), 0);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        Unicode fresh(true);
        const rt::String in = codePoints(it->fields[0]);
        EXPECT_EQ(warm.toUnicode(in, 0), fresh.toUnicode(in, 0)) << "line " << it->line;
    }
}

TEST(UnicodeShaping, DigitKeysOnlyMatterForLoneDigits) {
    Unicode without(false);
    EXPECT_EQ(without.toUnicode(u"\u0628\u06F5\u0628"), u"\uFE8F\u06F5\uFE8F");
    EXPECT_EQ(without.toUnicode(u"\u0628\u0665\u0628"), u"\uFE8F\u0665\uFE8F");
    Unicode with(true);
    EXPECT_EQ(with.toUnicode(u"\u0628\u0665\u0628"), u"\uFE8F5\uFE8F");
}

TEST(UnicodeShaping, NothingButSpacesAndMarksSurvives) {
    Unicode u;
    // farsiCorrection can only make a text empty when it was empty.
    EXPECT_EQ(u.toUnicode(u"\u200C"), u" ");
    EXPECT_EQ(u.toUnicode(u"\u00A0"), u"");
    EXPECT_EQ(u.toUnicode(u"\u064E\u064F"), u"\u064F\u064E");
}

// The nine lam-alef replacements done literally, one whole-text pass after the other.
static rt::String laCorrectionByTheSteps(rt::String s) {
    const std::pair<rt::String, rt::String> steps[] = {
        {u"\uFE8E\uFEDF", u"\uFEFB"}, {u"\u00A0", u""},
        {u"\uFE84\uFEE0", u"\uFEF8"}, {u"\uFE88\uFEE0", u"\uFEFA"},
        {u"\uFE82\uFEE0", u"\uFEF6"}, {u"\uFE8E\uFEE0", u"\uFEFC"},
        {u"\uFE84\uFEDF", u"\uFEF7"}, {u"\uFE82\uFEDF", u"\uFEF5"},
        {u"\uFE88\uFEDF", u"\uFEF9"},
    };
    for (const auto& [from, to] : steps) s = rt::replaceAll(s, from, to);
    return s;
}

TEST(UnicodeLaCorrector, EachPairBecomesItsLigature) {
    const std::vector<std::pair<rt::String, rt::String>> cases = {
        {u"\uFE8E\uFEDF", u"\uFEFB"},
        {u"\uFE84\uFEE0", u"\uFEF8"},
        {u"\uFE88\uFEE0", u"\uFEFA"},
        {u"\uFE82\uFEE0", u"\uFEF6"},
        {u"\uFE8E\uFEE0", u"\uFEFC"},
        {u"\uFE84\uFEDF", u"\uFEF7"},
        {u"\uFE82\uFEDF", u"\uFEF5"},
        {u"\uFE88\uFEDF", u"\uFEF9"},
        {u"a\u00A0b\u00A0", u"ab"},
        // Lam before alef in visual order is not a ligature.
        {u"\uFEDF\uFE8E", u"\uFEDF\uFE8E"},
        // A no-break space between alef final and lam initial is removed after the first
        // replacement has run, so that pair stays; for lam medial it is replaced.
        {u"\uFE8E\u00A0\uFEDF", u"\uFE8E\uFEDF"},
        {u"\uFE8E\u00A0\uFEE0", u"\uFEFC"},
        {u"\uFE8E\uFEDF\uFEE0", u"\uFEFB\uFEE0"},
        {u"", u""},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(hexUnits(in));
        EXPECT_EQ(hexUnits(UnicodeLaCorrector::laCorrection(in)), hexUnits(out));
        EXPECT_EQ(hexUnits(laCorrectionByTheSteps(in)), hexUnits(out));
    }
}

TEST(UnicodeLaCorrector, AgreesWithTheStepByStepReplacementOnRandomText) {
    const char16_t alphabet[] = {0xFE8E, 0xFE84, 0xFE88, 0xFE82, 0xFEDF, 0xFEE0, 0x00A0, u'x', 0xFEFB};
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(alphabet)) - 1);
    std::uniform_int_distribution<int> length(0, 12);
    for (int n = 0; n < 20000; ++n) {
        rt::String s;
        for (int k = length(rng); k > 0; --k) s.push_back(alphabet[pick(rng)]);
        ASSERT_EQ(hexUnits(UnicodeLaCorrector::laCorrection(s)), hexUnits(laCorrectionByTheSteps(s)))
            << "input " << hexUnits(s);
    }
}

TEST(UnicodeShaping, FarsiCorrection) {
    Unicode u;
    EXPECT_EQ(u.farsiCorrection(u"\u0627\u0653"), u"\u0622");
    EXPECT_EQ(u.farsiCorrection(u"\u06CC\u200C\u200F\u06A9"), u"\u064A  \u06A9");
    EXPECT_EQ(u.farsiCorrection(u"\u0653\u0627"), u"\u0653\u0627");
    EXPECT_EQ(u.farsiCorrection(u"\u0627\u0627\u0653\u0653"), u"\u0627\u0622\u0653");
    EXPECT_EQ(u.farsiCorrection(u"abc \u200D"), u"abc \u200D");
}

TEST(UnicodeShaping, HTMLUnicodeShapesEachPieceAndReversesThem) {
    Unicode u;
    const rt::String tag = u"<FONT COLOR=\"#FF0000\">";
    // salam, space, a red "donya".
    EXPECT_EQ(u.HTMLUnicode(u"\u0633\u0644\u0627\u0645 " + tag + u"\u062F\u0646\u06CC\u0627</FONT>"),
              tag + u"\uFE8E\uFEF4\uFEE7\uFEA9</FONT> \uFEE1\uFEFC\uFEB3");
    // No tag: the whole paragraph shaped.
    EXPECT_EQ(u.HTMLUnicode(u"\u0633\u0644\u0627\u0645"), u"\uFEE1\uFEFC\uFEB3");
    EXPECT_EQ(u.HTMLUnicode(u""), u"");
    // Two runs with text around: pieces come out in reverse order, each shaped on its own,
    // so beh at the edge of a piece does not join across the tag.
    EXPECT_EQ(u.HTMLUnicode(u"\u0628<FONT SIZE=\"3\">\u0628\u0628</FONT>\u0628<FONT A=\"1\">\u0628</FONT>\u0628"),
              u"\uFE8F<FONT A=\"1\">\uFE8F</FONT>\uFE8F<FONT SIZE=\"3\">\uFE90\uFE91</FONT>\uFE8F");
    // Lower-case tags are text: "<" and ">" are ordinary left-to-right characters, while
    // "/" belongs to the right-to-left flow and so stands on its own.
    EXPECT_EQ(u.HTMLUnicode(u"<font>\u0628</font>"), u"font>/<\uFE8F<font>");
}

TEST(UnicodeShaping, HTMLUnicodeNeverLosesOrRepeatsTextOfMalformedTags) {
    Unicode u;
    // An opening tag that never ends is shaped as text (and the loop ends).
    EXPECT_EQ(u.HTMLUnicode(u"\u0628<FONT"), u"<FONT\uFE8F");
    // A run without its closing tag takes the rest and is closed.
    EXPECT_EQ(u.HTMLUnicode(u"<FONT X=\"1\">\u0628\u0628"), u"<FONT X=\"1\">\uFE90\uFE91</FONT>");
    // A ">" inside the tagged text stays in the run, once.
    EXPECT_EQ(u.HTMLUnicode(u"<FONT X=\"1\">a>b</FONT>"), u"<FONT X=\"1\">a>b</FONT>");
    // A stray "<" or ">" before the tag is text of the piece before it.
    EXPECT_EQ(u.HTMLUnicode(u"a<b<FONT X=\"1\">c</FONT>"), u"<FONT X=\"1\">c</FONT>a<b");
    EXPECT_EQ(u.HTMLUnicode(u"a>b<FONT X=\"1\">c</FONT>"), u"<FONT X=\"1\">c</FONT>a>b");
}

TEST(UnicodeShaping, EntersCorrection) {
    Unicode u;
    EXPECT_EQ(u.entersCorrection(u"a\r\nb"), u"a\nb");
    EXPECT_EQ(u.entersCorrection(u"a\n\nb"), u"a\nb");
    EXPECT_EQ(u.entersCorrection(u"a\n\n\nb"), u"a\n\nb");
    EXPECT_EQ(u.entersCorrection(u"a\n\n\n\nb"), u"a\n\nb");
    EXPECT_EQ(u.entersCorrection(u"a\rb\r\r"), u"a\nb\n");
    EXPECT_EQ(u.entersCorrection(u""), u"");
}

TEST(UnicodeShaping, GetCharsSkipsPositionZeroAndStopsAfter101) {
    Unicode u;
    using V = std::vector<long long>;
    EXPECT_EQ(UnicodeTestPeer::getChars(u, u"a b c"), (V{1, 3}));
    EXPECT_EQ(UnicodeTestPeer::getChars(u, u" a"), V{});
    EXPECT_EQ(UnicodeTestPeer::getChars(u, u""), V{});
    EXPECT_EQ(UnicodeTestPeer::getChars(u, u"a-b-", u"-"), (V{1, 3}));
    V expected;
    for (long long i = 1; i <= 101; ++i) expected.push_back(i);
    EXPECT_EQ(UnicodeTestPeer::getChars(u, rt::String(150, u' ')), expected);
}

TEST(UnicodeShaping, NumberChangeAndNumCorrection) {
    Unicode u;
    EXPECT_EQ(u.NumberChange(u"12"), u"\u06F1\u06F2");
    EXPECT_EQ(u.NumberChange(u"a0123456789b\u0661"),
              u"a\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9b\u0661");
    EXPECT_EQ(u.NumberChange(u"305", u"\u0660"), u"\u0663\u0660\u0665");
    // The ten replacements run in turn: with "1" as zero, each digit is carried up to ":".
    EXPECT_EQ(u.NumberChange(u"0123456789", u"1"), rt::String(10, u':'));
    EXPECT_EQ(u.numCorrection(u"\u06F1\u0662"), u"12");
    EXPECT_EQ(u.numCorrection(u"\u06F0\u06F9\u0660\u0669x"), u"0909x");
}
