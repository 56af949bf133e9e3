// Real Persian lines beside their shaped form: every file pair is read line by line.
#include <gtest/gtest.h>

#include "CodePointTable.h"
#include "TempStoreFolder.h"
#include "Unicode.h"
#include "UnicodeStatic.h"

using shaper_test::hexUnits;
using shaper_test::readLines;

namespace {

// Reads both files, requires them to have the same non-zero number of lines, and shapes each input
// line with UnicodeStatic::convert. The comparison is done in hex code units so that invisible
// differences show up. Failures name the expected file and the 1-based line number.
void expectGolden(const std::string& inputFile, const std::string& expectedFile, bool digits) {
    const auto in = readLines(inputFile);
    const auto expected = readLines(expectedFile);
    ASSERT_FALSE(in.empty());
    // ASSERT stops the test here, so the loop never reads past the end of the expected lines.
    ASSERT_EQ(in.size(), expected.size()) << inputFile << " and " << expectedFile << " differ in length";
    for (size_t i = 0; i < in.size(); ++i) {
        const rt::String got = UnicodeStatic::convert(rt::fromUtf8(in[i]), false, digits);
        EXPECT_EQ(hexUnits(got), hexUnits(rt::fromUtf8(expected[i])))
            << expectedFile << " line " << (i + 1) << ": " << in[i];
    }
}

}  // namespace

TEST(ShaperGolden, Sentences) {
    // For as long as this object lives, the key-value store points at a fresh folder, which is
    // removed afterwards.
    shaper_test::TempStoreFolder store;
    expectGolden("sentences.txt", "sentences.expected", false);
}

TEST(ShaperGolden, SentencesWithPersianDigits) {
    shaper_test::TempStoreFolder store;
    expectGolden("sentences.txt", "sentences-digits.expected", true);
}

TEST(ShaperGolden, EveryLetterInEveryPosition) {
    shaper_test::TempStoreFolder store;
    expectGolden("letters.txt", "letters.expected", false);
}

TEST(ShaperGolden, ShapingKeepsEveryCharacterOfPersianLines) {
    // Apart from the documented substitutions and ligatures, shaping neither drops nor adds
    // characters: count the letters of each line before and after.
    const auto in = readLines("sentences.txt");
    // Uses an instance's toUnicode instead of the static convert, and sets up no store folder.
    Unicode u;
    for (const auto& line : in) {
        const rt::String text = rt::fromUtf8(line);
        const rt::String shaped = u.toUnicode(text);
        size_t ligatures = 0;
        // Code points FEF5 to FEFC are lam-alef ligature forms, and each one stands for two input
        // characters.
        for (char16_t c : shaped) ligatures += (c >= 0xFEF5 && c <= 0xFEFC) ? 1 : 0;
        size_t maddaPairs = 0;
        // An alef followed by U+0653 counts as one character fewer after shaping.
        for (size_t k = 0; k + 1 < text.size(); ++k) maddaPairs += (text[k] == 0x0627 && text[k + 1] == 0x0653);
        size_t noBreak = 0;
        // Each no-break space in the input counts as a character that shaping drops.
        for (char16_t c : text) noBreak += c == 0x00A0;
        // For example, salam has four characters and shapes to three, one of them a ligature: 3 +
        // 1 + 0 + 0 = 4.
        EXPECT_EQ(shaped.size() + ligatures + maddaPairs + noBreak, text.size()) << line;
    }
}
