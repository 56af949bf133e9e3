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
