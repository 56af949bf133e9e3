// Putting texts into fields: fitting, growing, and the bitmap snapshots.
#include <gtest/gtest.h>

#include "FieldFixture.h"
#include "TempStoreFolder.h"
#include "TextPutter.h"
#include "platform/core/Errors.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/player/Player.h"

using shaper_test::FieldFixture;

namespace {

const rt::String kPutterSalam = u"\u0633\u0644\u0627\u0645";

// Snapshots are recognised only by the child name "removeThis" and are returned in child order, so
// a sprite with that name counts as one too.
std::vector<rt::DisplayObject*> snapshots(const rt::DisplayObjectContainer& parent) {
    std::vector<rt::DisplayObject*> out;
    for (int i = 0; i < parent.numChildren(); ++i)
        if (parent.getChildAt(i)->name() == u"removeThis") out.push_back(parent.getChildAt(i));
    return out;
}

// The field starts at 100 by 30 at (7, 3), so the tests can see OnButton move it back to the
// origin.
struct PutterFixture : FieldFixture {
    shaper_test::TempStoreFolder store;
    PutterFixture() {
        field->setWidth(100);
        field->setHeight(30);
        field->setX(7);
        field->setY(3);
    }
};

}  // namespace

TEST(TextPutter, OnButtonShapesOneLineAndKeepsItsScaleWhenItFits) {
    PutterFixture fx;
    // 15 characters of 6 pixels: 90 = width - 10, within width - 5.
    TextPutter::OnButton(fx.field.get(), rt::String(15, u'a'), false);
    EXPECT_FALSE(fx.field->wordWrap());
    EXPECT_FALSE(fx.field->multiline());
    // OnButton resets the position to 0, 0.
    EXPECT_EQ(fx.field->x(), 0);
    EXPECT_EQ(fx.field->y(), 0);
    EXPECT_EQ(fx.field->scaleX(), 1);
    EXPECT_EQ(fx.field->text(), rt::String(15, u'a'));
    // With the Arabic flag set, four letters become three code units in visual order, one of them
    // the lam-alef ligature.
    TextPutter::OnButton(fx.field.get(), kPutterSalam, true);
    EXPECT_EQ(fx.field->text(), u"\uFEE1\uFEFC\uFEB3");
}

TEST(TextPutter, OnButtonScalesAWideTextDownAndCentresIt) {
    PutterFixture fx;
    // textWidth exactly width - 5 is not scaled: a 65-wide field and 10 characters.
    fx.field->setWidth(65);
    // 10 × 6 = 60, which is exactly 65 − 5, so no scaling happens.
    TextPutter::OnButton(fx.field.get(), rt::String(10, u'a'));
    EXPECT_EQ(fx.field->scaleX(), 1);
    EXPECT_DOUBLE_EQ(fx.field->width(), 65);
    // One character more: the box becomes textWidth + 10 = 76, shown at 65.
    TextPutter::OnButton(fx.field.get(), rt::String(11, u'a'));
    // The box grows to 11 × 6 + 10 = 76 and is scaled by 65/76 so that it still shows 65 wide.
    const double scale = 65.0 / 76.0;
    EXPECT_DOUBLE_EQ(fx.field->scaleX(), scale);
    EXPECT_DOUBLE_EQ(fx.field->scaleY(), scale);
    EXPECT_DOUBLE_EQ(fx.field->width(), 65);
    // The height shrinks to 30 × scale, and the field moves down by half of what was lost, which
    // centres it.
    EXPECT_DOUBLE_EQ(fx.field->y(), (30 - 30 * scale) / 2);
    EXPECT_EQ(fx.field->x(), 0);
    // A short text afterwards: scale 1 again at the width shown before.
    TextPutter::OnButton(fx.field.get(), u"ab");
    EXPECT_EQ(fx.field->scaleX(), 1);
    EXPECT_DOUBLE_EQ(fx.field->width(), 65);
    EXPECT_EQ(fx.field->y(), 0);
}

TEST(TextPutter, OnButtonDigitsAsTheTitleHasThem) {
    PutterFixture fx;
    // The sixth argument turns ASCII digits into Persian ones (U+06F1, U+06F2); the result is in
    // visual order, with beh last.
    TextPutter::OnButton(fx.field.get(), u"\u0628 12", true, false, false, true, 1);
    EXPECT_EQ(fx.field->text(), u" \u06F1\u06F2\uFE8F");
    // With that argument false, the ASCII digits stay as they are.
    TextPutter::OnButton(fx.field.get(), u"\u0628 12", true, false, false, false, 1);
    EXPECT_EQ(fx.field->text(), u" 12\uFE8F");
}

TEST(TextPutter, OnBigFieldGrowsToItsLines) {
    PutterFixture fx;
    fx.field->setWidth(shaper_test::widthFor(6));
    TextPutter::OnBigField(fx.field.get(), kPutterSalam + u" " + kPutterSalam + u" " + kPutterSalam, true, false, 1);
    EXPECT_TRUE(fx.field->wordWrap());
    EXPECT_TRUE(fx.field->multiline());
    EXPECT_GE(fx.field->numLines(), 2);
    // The field is made 20 pixels taller than its text.
    EXPECT_DOUBLE_EQ(fx.field->height(), fx.field->textHeight() + 20);
    EXPECT_TRUE(fx.field->visible());
    // With the snapshot argument false, no bitmap is added and the field stays visible.
    EXPECT_TRUE(snapshots(*fx.parent).empty());
    // Not Arabic: the text goes in as it is, brackets and all.
    TextPutter::OnBigField(fx.field.get(), u"[[x]] " + kPutterSalam);
    EXPECT_EQ(fx.field->text(), u"[[x]] " + kPutterSalam);
}

TEST(TextPutter, OnBigFieldRowWithABreakIsAsHighAsWithALineFeed) {
    // A menu row "beh [[br]] peh": two lines of 12 pixels and the 20 the row adds, 44, as
    // the same row with a line feed; no empty third line.
    for (const char16_t* row : {u"\u0628[[br]]\u067E", u"\u0628\n\u067E"}) {
        SCOPED_TRACE(rt::toUtf8(row));
        PutterFixture fx;
        fx.field->setWidth(shaper_test::widthFor(6));
        TextPutter::OnBigField(fx.field.get(), row, true, false, 1);
        // The [[br]] marker and the line feed give the same text: final beh, a line feed, then
        // isolated peh.
        EXPECT_EQ(fx.field->text(), u"\uFE8F\n\uFB56");
        EXPECT_EQ(fx.field->numLines(), 2);
        EXPECT_DOUBLE_EQ(fx.field->height(), 44);
    }
}

TEST(TextPutter, SnapshotSizeFollowsTheResolution) {
    // Resolutions of 0 and −1 fall back to 2, as used shows.
    for (double r : {0.0, -1.0, 1.0, 3.0}) {
        SCOPED_TRACE(r);
        PutterFixture fx;
        TextPutter::OnBigField(fx.field.get(), u"abc", false, true, r);
        const double used = r <= 0 ? 2 : r;
        auto shots = snapshots(*fx.parent);
        ASSERT_EQ(shots.size(), 1u);
        auto* bitmap = dynamic_cast<rt::Bitmap*>(shots[0]);
        ASSERT_NE(bitmap, nullptr);
        // The bitmap covers everything from the parent's origin to the field's right and bottom
        // edges, multiplied by the resolution.
        EXPECT_EQ(bitmap->bitmapData()->width(), static_cast<int>((fx.field->x() + fx.field->width()) * used));
        EXPECT_EQ(bitmap->bitmapData()->height(), static_cast<int>((fx.field->y() + fx.field->height()) * used));
        // A scale of 1/used brings the high-resolution bitmap back to its size on screen.
        EXPECT_DOUBLE_EQ(bitmap->scaleX(), 1 / used);
        EXPECT_DOUBLE_EQ(bitmap->scaleY(), 1 / used);
        EXPECT_TRUE(bitmap->smoothing());
        EXPECT_EQ(bitmap->x(), 0);
        // The snapshot becomes the topmost child; the field is hidden but keeps its text.
        EXPECT_EQ(fx.parent->getChildIndex(bitmap), fx.parent->numChildren() - 1);
        EXPECT_FALSE(fx.field->visible());
        EXPECT_EQ(fx.field->text(), u"abc");
    }
}

TEST(TextPutter, AFieldTooTallForASnapshotShowsItsTextItself) {
    PutterFixture fx;
    fx.field->setWidth(shaper_test::widthFor(6));
    rt::String tall;
    for (int i = 0; i < 1000; ++i) tall += kPutterSalam + u" ";
    TextPutter::OnBigField(fx.field.get(), tall, true, true, 1);
    // The test needs a field taller than 8192 pixels; at that height no snapshot is taken and the
    // field stays visible.
    ASSERT_GT(fx.field->height(), 8192);
    EXPECT_TRUE(snapshots(*fx.parent).empty());
    EXPECT_TRUE(fx.field->visible());
}

TEST(TextPutter, SnapshotShowsTheText) {
    PutterFixture fx;
    rt::TextFormat black;
    black.color = 0x000000;
    fx.field->setDefaultTextFormat(black);
    TextPutter::OnButton(fx.field.get(), u"MMMM", false, true, false, false, 1);
    auto* bitmap = dynamic_cast<rt::Bitmap*>(snapshots(*fx.parent).at(0));
    ASSERT_NE(bitmap, nullptr);
    const auto& data = *bitmap->bitmapData();
    int inked = 0;
    for (int y = 0; y < data.height(); ++y)
        for (int x = 0; x < data.width(); ++x) inked += (data.getPixel32(x, y) >> 24) != 0;
    EXPECT_GT(inked, 0);
}

TEST(TextPutter, EachPlacementReplacesTheParentsSnapshot) {
    PutterFixture fx;
    TextPutter::OnButton(fx.field.get(), u"a", false, true, false, false, 1);
    TextPutter::OnBigField(fx.field.get(), u"b", false, true, 1);
    TextPutter::onTextArea(fx.field.get(), u"c", false, true, false, 1);
    // All three kinds of placement take a snapshot, yet only one is left, so each placement
    // removes the one before.
    EXPECT_EQ(snapshots(*fx.parent).size(), 1u);
    // With two present, the first in child order goes.
    auto first = rt::make<rt::Sprite>();
    first->setName(u"removeThis");
    fx.parent->addChildAt(first, 0);
    TextPutter::OnButton(fx.field.get(), u"d", false, false);
    const auto left = snapshots(*fx.parent);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0], first.get());
    EXPECT_TRUE(fx.field->visible());
}

TEST(TextPutter, OnTextAreaJustifiesWhenArabic) {
    PutterFixture fx;
    fx.field->setWordWrap(true);
    fx.field->setWidth(shaper_test::widthFor(12));
    rt::String text;
    // Twelve behs separated by single spaces.
    for (int i = 0; i < 12; ++i) text += (i ? u" " : u"") + rt::String(u"\u0628");
    TextPutter::onTextArea(fx.field.get(), text, true);
    const auto lines = rt::split(fx.field->text(), u"\n");
    ASSERT_GE(lines.size(), 2u);
    // After justification, the first line is twelve code units long.
    EXPECT_EQ(lines[0].size(), 12u);
    EXPECT_DOUBLE_EQ(fx.field->height(), fx.field->textHeight() + 20);
}

TEST(TextPutter, NullFieldOrFieldWithoutParentIsANullObjectError) {
    PutterFixture fx;
    // Both a null field and a field without a parent throw TypeError.
    EXPECT_THROW(TextPutter::OnButton(nullptr, u"a"), rt::TypeError);
    auto orphan = rt::make<rt::TextField>();
    orphan->setText(u"old");
    EXPECT_THROW(TextPutter::OnButton(orphan.get(), u"new"), rt::TypeError);
    EXPECT_THROW(TextPutter::OnBigField(orphan.get(), u"new"), rt::TypeError);
    EXPECT_THROW(TextPutter::onTextArea(orphan.get(), u"new"), rt::TypeError);
    // The text is unchanged, so the check comes before any edit.
    EXPECT_EQ(orphan->text(), u"old");
}

TEST(TextPutter, DefaultResolutionCanBeChanged) {
    PutterFixture fx;
    // defaultResolution is static, so the value set here stays for the rest of the process; with
    // 1, the snapshot is drawn at scale 1.
    TextPutter::defaultResolution = 1;
    TextPutter::OnBigField(fx.field.get(), u"a", false, true);
    auto* bitmap = dynamic_cast<rt::Bitmap*>(snapshots(*fx.parent).at(0));
    EXPECT_DOUBLE_EQ(bitmap->scaleX(), 1);
}
