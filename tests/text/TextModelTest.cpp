/*
 * Tests TextModel, which keeps a string with its formats as runs, each run a length and an index
 * into a table of formats. describe() prints the runs as [text:size] so that tests can see splits
 * and merges. The tests cover replace, slice, commonFormat, applyFormat, paragraph-wide alignment,
 * and storage reuse when assign is called again.
 */
#include <gtest/gtest.h>

#include "platform/text/TextModel.h"

using namespace rt;

namespace {
CharFormat sized(double s) {
    CharFormat f;
    f.size = s;
    return f;
}
std::string describe(const TextModel& m) {
    std::string out;
    size_t pos = 0;
    for (auto& r : m.runs()) {
        out += "[" + toUtf8(m.text().substr(pos, r.length)) + ":" + std::to_string(int(m.format(r.format).size)) + "]";
        pos += r.length;
    }
    return out;
}
}  // namespace

TEST(TextModel, ReplaceSplitsAndMergesRuns) {
    TextModel m;
    m.assign(u"abcdef", sized(12));
    TextModel piece;
    piece.append(u"XY", sized(20));
    m.replace(2, 4, piece);
    EXPECT_EQ(describe(m), "[ab:12][XY:20][ef:12]");
    // Inserting "ab" at size 12 just before "ef" at size 12 merges the two into one run,
    // [abef:12].
    m.replace(4, 4, m.slice(0, 2));
    EXPECT_EQ(describe(m), "[ab:12][XY:20][abef:12]");
    // The end 100 is clamped to the length 6, so everything after index 1 goes.
    m.replace(1, 100, TextModel());  // end is clamped
    EXPECT_EQ(describe(m), "[a:12]");
}

TEST(TextModel, SliceKeepsFormats) {
    TextModel m;
    m.append(u"ab", sized(12));
    m.append(u"cd", sized(14));
    m.append(u"ef", sized(16));
    EXPECT_EQ(describe(m.slice(1, 5)), "[b:12][cd:14][e:16]");
    // A start past the end gives an empty slice, and an end past the text is clamped.
    EXPECT_EQ(describe(m.slice(5, 2)), "");
    EXPECT_EQ(describe(m.slice(4, 99)), "[ef:16]");
}

TEST(TextModel, CommonFormatNullsWhatDiffers) {
    TextModel m;
    CharFormat red = sized(12);
    red.color = 0xFF0000;
    m.append(u"ab", sized(12));
    m.append(u"cd", red);
    m.append(u"ef", sized(18));
    // Size differs (12, 12, 18) and colour differs, so both are empty; the font is shared, so it
    // stays.
    TextFormat all = m.commonFormat(0, 6, CharFormat());
    EXPECT_FALSE(all.size.has_value());
    EXPECT_FALSE(all.color.has_value());
    EXPECT_EQ(all.font, CharFormat::defaultFamily());
    TextFormat first = m.commonFormat(0, 4, CharFormat());
    ASSERT_TRUE(first.size.has_value());
    EXPECT_EQ(*first.size, 12);
    EXPECT_FALSE(first.color.has_value());
    EXPECT_EQ(*m.commonFormat(5, 6, CharFormat()).size, 18);
    // For an empty range the result comes from the fallback format, size 40.
    EXPECT_EQ(*m.commonFormat(3, 3, sized(40)).size, 40);  // empty range: the fallback
}

TEST(TextModel, ApplyFormatChangesOnlyWhatItHolds) {
    TextModel m;
    m.assign(u"abcdef", sized(12));
    TextFormat f;
    f.size = 30;
    m.applyFormat(1, 3, f);
    EXPECT_EQ(describe(m), "[a:12][bc:30][def:12]");
    TextFormat bold;
    bold.bold = true;
    // Only bold is set, so each run keeps its own size and the three runs stay as they were.
    m.applyFormat(0, 6, bold);
    EXPECT_EQ(describe(m), "[a:12][bc:30][def:12]");
    EXPECT_TRUE(m.formatAt(4).bold);
    EXPECT_EQ(m.formatAt(2).size, 30);
}

TEST(TextModel, AlignmentAndLeadingBelongToWholeParagraphs) {
    TextModel m;
    m.assign(u"ab\ncd\nef", CharFormat());
    TextFormat f;
    f.align = TextFormatAlign::RIGHT;
    // Positions 4..5 lie inside "cd" (3..4), yet the whole paragraph 3..5 changes, its line feed
    // at 5 included.
    m.applyFormat(4, 5, f);                           // inside the second paragraph
    EXPECT_EQ(m.formatAt(2).align, TextAlign::Left);  // first paragraph's break
    EXPECT_EQ(m.formatAt(3).align, TextAlign::Right);
    EXPECT_EQ(m.formatAt(5).align, TextAlign::Right);  // its break too
    EXPECT_EQ(m.formatAt(6).align, TextAlign::Left);

    // A piece inserted inside a paragraph takes that paragraph's alignment.
    TextModel piece;
    CharFormat centered;
    centered.align = TextAlign::Center;
    centered.size = 20;
    piece.append(u"X", centered);
    // Index 7 is inside "ef", so the inserted piece takes Left from that paragraph but keeps its
    // own size of 20.
    m.replace(7, 7, piece);
    EXPECT_EQ(m.formatAt(7).align, TextAlign::Left);
    EXPECT_EQ(m.formatAt(7).size, 20);
}

TEST(TextModel, AssignReusesStorage) {
    TextModel m;
    String para(2000, u'\uFEB3');
    m.assign(para, CharFormat());
    const char16_t* data = m.text().data();
    // Each assign is shorter than the first, so the text buffer keeps its address and the format
    // table keeps one entry.
    for (int i = 0; i < 10; ++i) m.assign(std::u16string_view(para).substr(0, 1990 + i), CharFormat());
    EXPECT_EQ(m.text().data(), data);
    EXPECT_EQ(m.formatCount(), 1u);
}
