// How a bitmap keeps its pixels: only the box around what shows, one byte a pixel for one-colour
// text, nothing for a transparent one; and that it reads and draws exactly as if it kept them all.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Create.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextField.h"

namespace {

using rt::BitmapData;

// One line of dark text in a wide box, as a menu row's snapshot holds it.
std::shared_ptr<rt::Sprite> rowText() {
    auto parent = rt::make<rt::Sprite>();
    auto field = rt::make<rt::TextField>();
    rt::TextFormat f;
    f.size = 22;
    f.color = 0x3F4A45;
    f.align = rt::TextFormatAlign::RIGHT;
    field->setDefaultTextFormat(f);
    field->setWidth(600);
    field->setHeight(60);
    field->setText(u"\uFEB3\uFEFC\uFEE1 \uFE91\uFE8E\uFECE");
    parent->addChild(field);
    return parent;
}

std::shared_ptr<BitmapData> snapshotOf(const rt::DisplayObject& source, int w, int h) {
    auto data = std::make_shared<BitmapData>(w, h, true, 0);
    const rt::Matrix m;
    data->draw(source, &m, true);
    return data;
}

// The same pixels, every one of them kept.
std::shared_ptr<BitmapData> keptWhole(const BitmapData& d) {
    auto whole = std::make_shared<BitmapData>(d.width(), d.height(), true, 0);
    std::vector<uint32_t> scratch;
    std::copy_n(d.pixels(scratch), size_t(d.width()) * d.height(), whole->pixelsForWriting());
    return whole;
}

long differingPixels(const rt::render::Image& a, const rt::render::Image& b) {
    long n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

}  // namespace

TEST(BitmapStorage, ATransparentBitmapKeepsNothingUntilSomethingIsDrawn) {
    BitmapData empty(2000, 1000, true, 0);
    EXPECT_EQ(empty.bytesKept(), 0u);
    EXPECT_TRUE(empty.box().empty());
    EXPECT_EQ(empty.getPixel32(1999, 999), 0u);
    BitmapData opaque(20, 10, false, 0);
    EXPECT_EQ(opaque.bytesKept(), 20u * 10 * 4);
    EXPECT_EQ(opaque.getPixel32(19, 9), 0xFF000000u);
}

TEST(BitmapStorage, OneColourTextKeepsAByteAPixelOfItsInkedBoxAndReadsTheSame) {
    auto text = rowText();
    auto snap = snapshotOf(*text, 652, 63);
    const BitmapData::Box& b = snap->box();
    ASSERT_FALSE(b.empty());
    EXPECT_LT(b.width, 652);
    EXPECT_LT(b.height, 63);
    EXPECT_EQ(snap->bytesKept(), size_t(b.width) * b.height);
    // Read back, pixel for pixel, it is what the drawing made.
    rt::render::Image drawn = rt::render::renderObject(*text, 652, 63, rt::Matrix(), 0x00000000, true);
    long differ = 0;
    for (int y = 0; y < 63; ++y)
        for (int x = 0; x < 652; ++x) differ += snap->getPixel32(x, y) != drawn.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

TEST(BitmapStorage, SeveralColoursKeepFourBytesAPixelOfTheirBox) {
    auto two = rt::make<rt::Sprite>();
    two->graphics().beginFill(0xFF0000);
    two->graphics().drawRect(100, 10, 20, 10);
    two->graphics().beginFill(0x0000FF, 0.5);
    two->graphics().drawRect(130, 10, 20, 10);
    auto snap = snapshotOf(*two, 400, 300);
    const BitmapData::Box& b = snap->box();
    EXPECT_EQ(b.x, 100);
    EXPECT_EQ(b.y, 10);
    EXPECT_EQ(b.width, 50);
    EXPECT_EQ(b.height, 10);
    EXPECT_EQ(snap->bytesKept(), size_t(b.width) * b.height * 4);
    EXPECT_EQ(snap->getPixel32(105, 15), 0xFFFF0000u);
    EXPECT_EQ(snap->getPixel32(300, 200), 0u);
}

// The box is found wherever its edges fall: at a bitmap's first and last columns, in rows
// narrower than the eight pixels looked at together, and on either side of such a group.
TEST(BitmapStorage, TheBoxIsFoundWhereverItsEdgesFall) {
    struct Case {
        int width, left, right, top, bottom;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0},   {3, 1, 1, 2, 2},   {7, 0, 6, 0, 4},     {8, 7, 7, 1, 1},
        {9, 8, 8, 3, 3},   {9, 0, 8, 0, 0},   {16, 7, 8, 2, 3},    {17, 15, 16, 4, 4},
        {40, 8, 31, 0, 4}, {40, 9, 30, 1, 2}, {652, 0, 651, 2, 2}, {652, 300, 301, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << ", columns " << c.left << "-" << c.right);
        // Two pixels of different strengths at the box's corners (one, drawn twice, where they
        // meet): one colour, and its strongest pixel on the right edge.
        auto two = rt::make<rt::Shape>();
        two->graphics().beginFill(0x204080, 0.5);
        two->graphics().drawRect(c.left, c.top, 1, 1);
        two->graphics().beginFill(0x204080);
        two->graphics().drawRect(c.right, c.bottom, 1, 1);
        auto snap = snapshotOf(*two, c.width, 5);
        const BitmapData::Box& b = snap->box();
        EXPECT_EQ(b.x, c.left);
        EXPECT_EQ(b.y, c.top);
        EXPECT_EQ(b.width, c.right - c.left + 1);
        EXPECT_EQ(b.height, c.bottom - c.top + 1);
        EXPECT_EQ(snap->bytesKept(), size_t(b.width) * b.height);
        EXPECT_EQ(snap->getPixel32(c.right, c.bottom), 0xFF204080u);
        if (c.left != c.right || c.top != c.bottom) {
            EXPECT_EQ(snap->getPixel32(c.left, c.top) >> 24, 0x80u);
        }
    }
}

TEST(BitmapStorage, ChangingAKeptBoxKeepsEveryPixelAgain) {
    auto text = rowText();
    auto snap = snapshotOf(*text, 652, 63);
    const uint32_t inked = [&] {
        for (int y = 0; y < 63; ++y)
            for (int x = 0; x < 652; ++x)
                if (snap->getPixel32(x, y) >> 24 == 0xFF) return uint32_t(y * 652 + x);
        return 0u;
    }();
    const uint32_t ink = snap->getPixel32(int(inked % 652), int(inked / 652));
    ASSERT_NE(ink, 0u);
    snap->setPixel32(1, 1, 0x80FF0000);
    EXPECT_EQ(snap->bytesKept(), 652u * 63 * 4);
    EXPECT_EQ(snap->getPixel32(1, 1), 0x80FF0000u);
    EXPECT_EQ(snap->getPixel32(int(inked % 652), int(inked / 652)), ink);
    snap->dispose();
    EXPECT_EQ(snap->bytesKept(), 0u);
    EXPECT_EQ(snap->getPixel32(1, 1), 0u);
}

// Drawn at any scale, place, angle, filter and alpha, a bitmap that keeps only its box gives the
// very pixels it gives keeping them all.
TEST(BitmapStorage, AKeptBoxDrawsExactlyAsTheWholeBitmap) {
    auto text = rowText();
    auto twoColours = rt::make<rt::Sprite>();
    twoColours->graphics().beginFill(0xFF8800, 0.7);
    twoColours->graphics().drawEllipse(40, 5, 90, 40);
    twoColours->graphics().beginFill(0x0044AA);
    twoColours->graphics().drawRect(300, 20, 40, 30);
    struct Case {
        const char* what;
        double scale, x, y, rotation, alpha;
        bool smoothing;
    };
    const Case cases[] = {
        {"as it is", 1, 0, 0, 0, 1, false},
        {"the window's size for a row", 0.5312, 13.3, 7.71, 0, 1, true},
        {"much smaller", 0.21, 3.5, 2.25, 0, 1, true},
        {"larger, unsmoothed", 1.7, -20.4, 5.5, 0, 1, false},
        {"larger, smoothed", 2.3, -300.5, 1.25, 0, 1, true},
        {"turned", 0.9, 30, 20, 9, 1, true},
        {"see-through", 0.75, 8.2, 3.9, 0, 0.6, true},
    };
    for (const auto& source : {std::shared_ptr<rt::Sprite>(text), twoColours}) {
        auto kept = snapshotOf(*source, 652, 63);
        auto whole = keptWhole(*kept);
        ASSERT_LT(kept->bytesKept(), whole->bytesKept());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            auto draw = [&](const std::shared_ptr<BitmapData>& d) {
                auto root = rt::make<rt::Sprite>();
                auto b = rt::make<rt::Bitmap>(d, u"auto", c.smoothing);
                b->setScaleX(c.scale);
                b->setScaleY(c.scale);
                b->setX(c.x);
                b->setY(c.y);
                b->setRotation(c.rotation);
                b->setAlpha(c.alpha);
                root->addChild(b);
                return rt::render::renderObject(*root, 400, 160, rt::Matrix(), 0xFFF4EFE2);
            };
            EXPECT_EQ(differingPixels(draw(kept), draw(whole)), 0);
        }
    }
}
