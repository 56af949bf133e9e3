#include <gtest/gtest.h>

#include "platform/text/FixedAdvanceFontProvider.h"
#include "platform/text/TextLayout.h"

using namespace rt;

namespace {

// Fixed advances: a 12-pixel character is 6 pixels wide, a line 12 high (9.6 + 2.4).
struct Laid {
    std::vector<std::string> lines;
    TextLayout layout;
};

std::vector<std::string> lineTexts(const TextModel& m, const TextLayout& l) {
    std::vector<std::string> out;
    for (const auto& line : l.lines()) out.push_back(toUtf8(m.text().substr(line.start, line.end - line.start)));
    return out;
}

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { FixedAdvanceFontProvider::install(0.5); }
};

struct WrapCase {
    const char* text;
    double boxWidth;
    bool wordWrap;
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(TextLayoutTest, LinesFollowTheWrappingRules) {
    // A box 64 wide leaves 60 pixels between the gutters: ten characters.
    const WrapCase cases[] = {
        {"", 64, true, {""}},
        {"abc", 64, true, {"abc"}},
        {"aaaaaaaaaa", 64, true, {"aaaaaaaaaa"}},                  // exactly full
        {"aaaa bbbb cccc", 64, true, {"aaaa bbbb ", "cccc"}},      // break after the space
        {"abcdefghijklmno", 64, true, {"abcdefghij", "klmno"}},    // a word longer than the line
        {"aaaaaaaaaa     b", 64, true, {"aaaaaaaaaa     ", "b"}},  // spaces hang past the edge
        {"aaaaa-bbbbbbb", 64, true, {"aaaaa-bbbb", "bbb"}},        // no break after a hyphen
        {"aa bbbbbbbbbbbbbbbbbbbb", 64, true, {"aa ", "bbbbbbbbbb", "bbbbbbbbbb"}},
        {"a\nb", 64, true, {"a\n", "b"}},
        {"a\n", 64, true, {"a\n", ""}},
        {"\n", 64, true, {"\n", ""}},
        {"a\r\nb", 64, true, {"a\r\n", "b"}},
        {"a\rb\n\nc", 64, true, {"a\r", "b\n", "\n", "c"}},
        {"aaaa bbbb cccc dddd", 64, false, {"aaaa bbbb cccc dddd"}},
        {"aaaa bbbb\ncccc dddd", 64, false, {"aaaa bbbb\n", "cccc dddd"}},
        {"abc", 4, true, {"a", "b", "c"}},  // no room at all: one per line
    };
    for (const auto& c : cases) {
        TextModel m;
        m.assign(u(c.text), CharFormat());
        TextLayout layout;
        CharFormat empty;
        layout.run(m, c.wordWrap, c.boxWidth, empty);
        EXPECT_EQ(lineTexts(m, layout), c.lines) << '"' << c.text << '"';
        // Lines cover the text without gap or overlap, from its first character.
        uint32_t expect = 0;
        for (const auto& line : layout.lines()) {
            EXPECT_EQ(line.start, expect);
            expect = line.end;
        }
        EXPECT_EQ(expect, m.length());
    }
}

TEST_F(TextLayoutTest, SizesCountVisibleCharactersAndLineHeights) {
    TextModel m;
    m.assign(u"aaaa bbbb cccc", CharFormat());
    TextLayout layout;
    CharFormat empty;
    layout.run(m, true, 64, empty);
    ASSERT_EQ(layout.lines().size(), 2u);
    EXPECT_DOUBLE_EQ(layout.lines()[0].width, 54);  // "aaaa bbbb" without the hanging space
    EXPECT_DOUBLE_EQ(layout.lines()[1].width, 24);
    EXPECT_DOUBLE_EQ(layout.textWidth(), 54);
    EXPECT_DOUBLE_EQ(layout.textHeight(), 24);
    EXPECT_DOUBLE_EQ(layout.lines()[0].y, 2);
    EXPECT_DOUBLE_EQ(layout.lines()[1].y, 14);
}

TEST_F(TextLayoutTest, MixedSizesAndLeadingSetLineHeights) {
    TextModel m;
    CharFormat small, big;
    big.size = 24;
    small.leading = 3;
    big.leading = 3;
    m.append(u"ab", small);
    m.append(u"CD", big);
    m.append(u"\nef", small);
    m.evenParagraphs();
    TextLayout layout;
    CharFormat empty;
    layout.run(m, false, 100, empty);
    ASSERT_EQ(layout.lines().size(), 2u);
    EXPECT_DOUBLE_EQ(layout.lines()[0].width, 2 * 6 + 2 * 12);
    EXPECT_DOUBLE_EQ(layout.lines()[0].ascent, 0.8 * 24);
    EXPECT_DOUBLE_EQ(layout.lines()[1].ascent, 0.8 * 12);
    EXPECT_DOUBLE_EQ(layout.lines()[1].y, 2 + 24 + 3);
    EXPECT_DOUBLE_EQ(layout.textHeight(), 24 + 3 + 12);  // no leading after the last line
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInsideTheGutters) {
    struct Case {
        TextAlign align;
        double x;
    } cases[] = {{TextAlign::Left, 2},
                 {TextAlign::Center, 2 + (96 - 18) / 2.0},
                 {TextAlign::Right, 2 + 96 - 18},
                 {TextAlign::Justify, 2}};
    for (auto c : cases) {
        CharFormat f;
        f.align = c.align;
        TextModel m;
        m.assign(u"abc  ", f);
        TextLayout layout;
        layout.run(m, true, 100, f);
        EXPECT_DOUBLE_EQ(layout.lines()[0].x, c.x) << int(c.align);
    }
}

TEST_F(TextLayoutTest, EmptyTextIsOneLineOfTheEmptyFormat) {
    TextModel m;
    CharFormat empty;
    empty.size = 20;
    TextLayout layout;
    layout.run(m, true, 100, empty);
    ASSERT_EQ(layout.lines().size(), 1u);
    EXPECT_DOUBLE_EQ(layout.textWidth(), 0);
    EXPECT_DOUBLE_EQ(layout.textHeight(), 20);
}

TEST_F(TextLayoutTest, SurrogatePairIsOneGlyph) {
    TextModel m;
    m.assign(u"\U0001F600\U0001F600", CharFormat());
    TextLayout layout;
    CharFormat empty;
    layout.run(m, false, 100, empty);
    EXPECT_DOUBLE_EQ(layout.textWidth(), 12);
}

namespace {

struct WrappedLine {
    size_t start, end, decidedOn;
    bool operator==(const WrappedLine&) const = default;
};

// The lines TextLayout::wrap gives a text of fixed 6-pixel advances (a pair: one character).
std::vector<WrappedLine> wrapped(const String& t, double wrapWidth) {
    std::vector<WrappedLine> out;
    TextLayout::wrap(
        t.size(), true, wrapWidth, [&](size_t i) { return t[i]; }, [](size_t, char32_t) { return 6.0; },
        [&](size_t start, size_t end, double, size_t decidedOn) {
            out.push_back({start, end, decidedOn});
        });
    return out;
}

}  // namespace

TEST_F(TextLayoutTest, WrapTellsTheCharacterEachLineEndWasDecidedOn) {
    constexpr size_t kLast = TextLayout::kLastLine;
    struct Case {
        const char16_t* text;
        std::vector<WrappedLine> lines;
    } cases[] = {
        {u"", {{0, 0, kLast}}},
        {u"aaaa bbbb cccc", {{0, 10, 10}, {10, 14, kLast}}},  // the first c overflows
        {u"abcdefghijklmno", {{0, 10, 10}, {10, 15, kLast}}},
        {u"a\nb", {{0, 2, 1}, {2, 3, kLast}}},
        {u"a\r\nb", {{0, 3, 2}, {3, 4, kLast}}},
        {u"aaaaaaaaaa\U0001F600b", {{0, 10, 11}, {10, 13, kLast}}},                // a pair is read whole
        {u"aa bbbbbbbbbbbbbbbbbbbb", {{0, 3, 10}, {3, 13, 13}, {13, 23, kLast}}},  // decided where it overflowed
        {u"a\rb", {{0, 2, 1}, {2, 3, kLast}}},
        {u"aaaa\tbbbb cccc", {{0, 10, 10}, {10, 14, kLast}}},  // a tab: a space to break after
        // Other controls, half pairs and a first half before no second half are characters
        // like any other.
        {u"aaaa\x01"
         u"bbbbbbbbb",
         {{0, 10, 10}, {10, 14, kLast}}},
        {u"aaaaaaaaa\xD800"
         u"bb",
         {{0, 10, 10}, {10, 12, kLast}}},
        {u"aaaaaaaaa\xDC00\xDC00", {{0, 10, 10}, {10, 11, kLast}}},
        {u"a\xD800", {{0, 2, kLast}}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapped(c.text, 60), c.lines) << toUtf8(c.text);
}

TEST_F(TextLayoutTest, ALineDecidedBeforeACutIsTheSameInTheCutText) {
    // What the line breakers rely on: the lines of a text up to one decided at or past m are
    // the lines of its first m units, whatever follows.
    const String texts[] = {u"aaaa bbbb cccc dddd eeeeeeeeeeeeeeee f", u"a b\nccccccccccccccccccccc  d\r\ne",
                            u"  aaaaaaaaa   bbbbbbbbb \U0001F600\U0001F600\U0001F600 c"};
    for (const String& t : texts) {
        const std::vector<WrappedLine> whole = wrapped(t, 60);
        for (size_t m = 0; m <= t.size(); ++m) {
            const std::vector<WrappedLine> cut = wrapped(t.substr(0, m), 60);
            for (size_t k = 0; k < whole.size() && whole[k].decidedOn < m; ++k) {
                ASSERT_LT(k, cut.size());
                EXPECT_EQ(cut[k].start, whole[k].start) << toUtf8(t) << " cut to " << m;
                EXPECT_EQ(cut[k].end, whole[k].end) << toUtf8(t) << " cut to " << m;
            }
        }
    }
}

TEST_F(TextLayoutTest, MeasureGivesTheAdvancesOfTheLayout) {
    TextModel m;
    CharFormat big;
    big.size = 24;
    m.append(u"a\U0001F600", CharFormat());
    m.append(u"b c", big);
    TextLayout layout;
    std::vector<double> advances{1, 2, 3, 4, 5, 6, 7, 8};  // replaced, not appended to
    layout.measure(m, advances);
    EXPECT_EQ(advances, (std::vector<double>{6, 6, 0, 12, 12, 12}));
}
