// The front end's field operations: htmlText with its bracket rule, auto-size and cache,
// and the cache key of a field.
#include <gtest/gtest.h>

#include "CodePointTable.h"
#include "FieldFixture.h"
#include "TempStoreFolder.h"
#include "UnicodeStatic.h"
#include "UnicodeStaticTestPeer.h"
#include "platform/core/Errors.h"

using FrontEndPeer = UnicodeStaticTestPeer;

using shaper_test::FieldFixture;
using shaper_test::hexUnits;

namespace {
const rt::String kSalam = u"\u0633\u0644\u0627\u0645";
const rt::String kSalamShaped = u"\uFEE1\uFEFC\uFEB3";
}  // namespace

TEST(FrontEndField, KeyOfANewFieldAndOfAGivenField) {
    FieldFixture fx;
    EXPECT_EQ(FrontEndPeer::textID(nullptr, u"abc"), u"100,3,abc,abc,294,12");
    fx.field->setWidth(240);
    fx.field->setText(u"x");
    rt::TextFormat big;
    big.size = 18;
    fx.field->setTextFormat(big);
    EXPECT_EQ(FrontEndPeer::textID(fx.field.get(), u"abc"), u"240,3,abc,abc,294,18");
    // The shown width counts, scale included; mixed sizes give 0.
    fx.field->setScaleX(0.5);
    fx.field->setText(u"xy");
    fx.field->setTextFormat(big, 0, 1);
    EXPECT_EQ(FrontEndPeer::textID(fx.field.get(), u"abc"), u"120,3,abc,abc,294,0");
}

TEST(FrontEndField, HtmlTextTurnsDoubleBracketsIntoTags) {
    shaper_test::TempStoreFolder store;
    FieldFixture fx;
    UnicodeStatic::htmlText(fx.wrapping(30), u"[[FONT COLOR=\"#FF0000\"]]" + kSalam + u"[[/FONT]]", false);
    EXPECT_TRUE(fx.field->multiline());
    EXPECT_EQ(fx.field->text(), kSalamShaped);
    EXPECT_EQ(fx.field->getTextFormat().color, std::optional<uint32_t>(0xFF0000));
}

TEST(FrontEndField, HtmlTextAutoSizeIsTextHeightPlusTen) {
    shaper_test::TempStoreFolder store;
    FieldFixture fx;
    UnicodeStatic::htmlText(fx.wrapping(4), kSalam + u" " + kSalam + u" " + kSalam, false, true);
    EXPECT_GE(fx.field->numLines(), 3);
    EXPECT_DOUBLE_EQ(fx.field->height(), fx.field->textHeight() + 10);
}

TEST(FrontEndField, CachedHtmlTextIsSetWithoutShapingAgain) {
    shaper_test::TempStoreFolder store;
    FieldFixture fx;
    rt::TextField* f = fx.wrapping(30);
    UnicodeStatic::htmlText(f, kSalam, true);
    EXPECT_EQ(f->text(), kSalamShaped);
    const rt::String key = FrontEndPeer::textID(f, kSalam);
    auto map = FrontEndPeer::cacheMap();
    ASSERT_NE(map->get(key), nullptr);
    EXPECT_EQ(std::get<rt::String>(*map->get(key)), f->htmlText());
    // The stored HTML is what the field gets the second time.
    map->set(key, rt::String(u"<P>stored</P>"));
    UnicodeStatic::htmlText(f, kSalam, true);
    EXPECT_EQ(f->text(), u"stored");
    // Without the cache the text is shaped again.
    UnicodeStatic::htmlText(f, kSalam, false);
    EXPECT_EQ(f->text(), kSalamShaped);
}

TEST(FrontEndField, PlainFastUnicodeOnLines) {
    shaper_test::TempStoreFolder store;
    FieldFixture fx;
    rt::TextField* f = fx.wrapping(4);
    f->setMultiline(false);
    UnicodeStatic::fastUnicodeOnLines(f, u"[[" + kSalam + u"]]", true);
    // No bracket rule and no change of multiline: the brackets are mirrored text, so they
    // face the word as parentheses do.
    EXPECT_FALSE(f->multiline());
    const auto lines = rt::split(f->text(), u"\n");
    EXPECT_GE(lines.size(), 2u);
    rt::String bottomUp;
    for (const auto& l : lines) bottomUp = l + bottomUp;
    EXPECT_EQ(bottomUp, u"[[" + kSalamShaped + u"]]");
    EXPECT_DOUBLE_EQ(f->height(), f->textHeight() + 10);
    EXPECT_FALSE(f->mouseWheelEnabled());
    EXPECT_THROW(UnicodeStatic::htmlText(nullptr, u"x"), rt::TypeError);
}
