/*
 * Tests the font providers, which turn a family, bold and italic flags and a size into metrics and
 * faces. The shared FreeType provider measures installed faces, borrows code points the family
 * lacks from other faces, and falls back to the default family with a warning. A fixed-advance
 * provider gives every code point one width, and the process-wide current provider can be switched
 * and restored.
 */
#include <gtest/gtest.h>

#include "platform/core/Trace.h"
#include "platform/text/CharFormat.h"
#include "platform/text/FixedAdvanceFontProvider.h"
#include "platform/text/FreeTypeFontProvider.h"

using namespace rt;

TEST(FontsFreeType, DefaultFamilyMeasuresPresentationForms) {
    auto& fonts = *FreeTypeFontProvider::shared();
    // metrics returns a reference, and the same arguments give back the same object.
    const FontMetrics& m = fonts.metrics(CharFormat::defaultFamily(), false, false, 20);
    EXPECT_GT(m.ascent(), 0);
    EXPECT_GT(m.descent(), 0);
    // Line height is exactly ascent plus descent, with no extra gap.
    EXPECT_DOUBLE_EQ(m.lineHeight(), m.ascent() + m.descent());
    // Every code point listed, including the space, must have a positive advance below twice the
    // size of 20, and asking twice must give the same value.
    for (char32_t cp : {U'\uFE8E', U'\uFEF4', U'\uFEE7', U'\uFEA9', U'\uFEFC', U'\u0640', U'\u06F4', U' '}) {
        double a = m.advance(cp);
        EXPECT_GT(a, 0) << std::hex << uint32_t(cp);
        EXPECT_LT(a, 40) << std::hex << uint32_t(cp);
        EXPECT_EQ(a, m.advance(cp));  // the cached value is the measured one
    }
    // The family itself draws them, nothing is borrowed.
    const auto& face = fonts.face(CharFormat::defaultFamily(), false, false);
    ASSERT_NE(face.primary(), nullptr);
    // glyph reports which face draws a code point and at what index; index 0 is the missing glyph,
    // so a non-zero index in the primary face means the family covers the code point itself.
    EXPECT_EQ(face.glyph(0xFE8E).face, face.primary());
    EXPECT_NE(face.glyph(0xFE8E).index, 0u);
}

TEST(FontsFreeType, AdvancesScaleWithSize) {
    auto& fonts = *FreeTypeFontProvider::shared();
    const FontMetrics& m12 = fonts.metrics(CharFormat::defaultFamily(), false, false, 12);
    const FontMetrics& m24 = fonts.metrics(CharFormat::defaultFamily(), false, false, 24);
    EXPECT_NE(&m12, &m24);
    EXPECT_EQ(&m12, &fonts.metrics(CharFormat::defaultFamily(), false, false, 12));
    // At size 24 the advance and the ascent are exactly twice those at 12, so metrics scale
    // linearly with size.
    EXPECT_NEAR(m24.advance(0xFEE1), 2 * m12.advance(0xFEE1), 1e-9);
    EXPECT_NEAR(m24.ascent(), 2 * m12.ascent(), 1e-9);
}

TEST(FontsFreeType, CodePointsTheFamilyLacksAreBorrowed) {
    auto& fonts = *FreeTypeFontProvider::shared();
    const auto& face = fonts.face(CharFormat::defaultFamily(), false, false);
    // The Naskh face has no hyphen-minus and no Latin letters; another installed face draws them.
    for (char32_t cp : {U'-', U'A', U'z'}) {
        auto g = face.glyph(cp);
        ASSERT_NE(g.face, nullptr);
        EXPECT_NE(g.index, 0u) << char(cp);
        EXPECT_GT(fonts.metrics(CharFormat::defaultFamily(), false, false, 12).advance(cp), 0);
    }
}

TEST(FontsFreeType, MissingFamilyFallsBackToDefaultWithOneWarning) {
    TraceCapture cap;
    FreeTypeFontProvider fonts;
    const FontMetrics& missing = fonts.metrics(u"No Such Family Vorel", false, false, 16);
    const FontMetrics& again = fonts.metrics(u"No Such Family Vorel", false, false, 30);
    const FontMetrics& def = fonts.metrics(CharFormat::defaultFamily(), false, false, 16);
    EXPECT_EQ(missing.advance(0xFEB3), def.advance(0xFEB3));
    EXPECT_NEAR(again.advance(0xFEB3), def.advance(0xFEB3) * 30 / 16, 1e-9);
    fonts.metrics(u"No Such Family Vorel", true, false, 16);
    // Three lookups of the missing family, at sizes 16 and 30 and once in bold, give a single
    // warning naming both that family and the default; size 30 measures 30/16 = 1.875 times size
    // 16.
    ASSERT_EQ(cap.warnings().size(), 1u);
    EXPECT_TRUE(cap.hasWarningContaining("No Such Family Vorel"));
    EXPECT_TRUE(cap.hasWarningContaining("Noto Naskh Arabic"));
}

TEST(FontsFreeType, InstalledFamilyIsFoundByNameWithoutWarning) {
    TraceCapture cap;
    FreeTypeFontProvider fonts;
    const FontMetrics& dejavu = fonts.metrics(u"DejaVu Sans", false, false, 16);
    const FontMetrics& naskh = fonts.metrics(u"noto naskh arabic", false, false, 16);
    EXPECT_TRUE(cap.warnings().empty());
    EXPECT_NE(dejavu.advance('W'), naskh.advance(0xFEB3));
    // Bold is a face of its own when installed.
    const auto& bold = fonts.face(u"Noto Naskh Arabic", true, false);
    // An installed bold face is used as it stands rather than made bold synthetically, and its
    // primary face differs from the regular one.
    EXPECT_FALSE(bold.syntheticBold());
    EXPECT_NE(bold.primary(), fonts.face(u"Noto Naskh Arabic", false, false).primary());
}

TEST(FontsFixed, EveryCodePointAdvancesTheSame) {
    // Each factor is taken per unit of size: at 12 the factors 0.5, 0.8 and 0.2 give an advance of
    // 6, an ascent of 9.6 and a descent of 2.4, whatever the family, bold or italic.
    FixedAdvanceFontProvider fixed(0.5, 0.8, 0.2);
    const FontMetrics& m = fixed.metrics(u"whatever", true, true, 12);
    for (char32_t cp : {U'a', U' ', U'\uFE8E', U'-', U'\U0001F600'}) EXPECT_DOUBLE_EQ(m.advance(cp), 6);
    EXPECT_DOUBLE_EQ(m.ascent(), 9.6);
    EXPECT_DOUBLE_EQ(m.descent(), 2.4);
}

TEST(FontsProvider, ProcessChoiceCanBeSwitchedAndRestored) {
    // Installing another provider changes the generation counter; at factor 0.25 and size 20 every
    // advance is 5, and setCurrent(nullptr) returns to the shared FreeType provider.
    uint64_t g0 = FontProvider::generation();
    EXPECT_EQ(&FontProvider::current(), FreeTypeFontProvider::shared().get());
    FixedAdvanceFontProvider::install(0.25);
    EXPECT_NE(FontProvider::generation(), g0);
    EXPECT_DOUBLE_EQ(FontProvider::current().metrics(u"x", false, false, 20).advance('m'), 5);
    FontProvider::setCurrent(nullptr);
    EXPECT_EQ(&FontProvider::current(), FreeTypeFontProvider::shared().get());
}
