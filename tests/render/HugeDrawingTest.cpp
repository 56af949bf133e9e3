// Shapes and texts made enormous by their transforms (art scales, zoom, scripts) are drawn in
// bounded time, cut to the target or left out, and never spoil the drawings that follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Create.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextField.h"
#include "tests/render/RenderScene.h"

using namespace rt;
using render::Image;

namespace {

constexpr uint32_t kGround = 0xFFFFFFFF;

Image drawn(const DisplayObject& root) {
    return render::renderObject(root, 200, 100, Matrix(), kGround);
}

// Pixels that are not the white ground.
int inked(const Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) n += img.pixel(x, y) != kGround;
    return n;
}

int differing(const Image& a, const Image& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n +
           static_cast<int>(std::max(a.pixels.size(), b.pixels.size()) - std::min(a.pixels.size(), b.pixels.size()));
}

std::shared_ptr<TextField> field(double size) {
    auto tf = make<TextField>();
    TextFormat f;
    f.size = size;
    tf->setDefaultTextFormat(f);
    tf->setWidth(200);
    tf->setHeight(60);
    tf->setText(scene::kTitle);
    return tf;
}

// A root holding `child` at (x, y), scaled by k.
std::shared_ptr<Sprite> holding(std::shared_ptr<DisplayObject> child, double x, double y, double k) {
    auto root = make<Sprite>();
    child->setX(x);
    child->setY(y);
    child->setScaleX(k);
    child->setScaleY(k);
    root->addChild(child);
    return root;
}

std::shared_ptr<Shape> ellipse(double x, double y, double w, double h, uint32_t rgb) {
    auto s = make<Shape>();
    s->graphics().beginFill(rgb);
    s->graphics().drawEllipse(x, y, w, h);
    s->graphics().endFill();
    return s;
}

}  // namespace

TEST(HugeDrawing, AnEllipseScaledFarBeyondTheTargetIsCutToIt) {
    struct Case {
        double centre, scale;
        uint32_t expected;  // the colour all over the target
    } cases[] = {
        {100, 1e99, 0xFF2980B9},  // the target lies deep inside: all of it is the ellipse
        {100, 1e45, 0xFF2980B9},
        {100, 1e7, 0xFF2980B9},
        {-1e12, 1e9, kGround},  // the ellipse lies wholly to the left: none of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        auto root = holding(ellipse(-40, -40, 80, 80, 0x2980B9), c.centre, 50, c.scale);
        Image img = drawn(*root);
        EXPECT_EQ(img.pixel(0, 0), c.expected);
        EXPECT_EQ(img.pixel(199, 99), c.expected);
        EXPECT_EQ(img.pixel(100, 50), c.expected);
    }
    // A needle: one unit high and 1e99 wide, across the middle of the target.
    auto root = make<Sprite>();
    root->addChild(ellipse(-5e98, 45, 1e99, 10, 0x2980B9));
    Image img = drawn(*root);
    EXPECT_EQ(img.pixel(100, 50), 0xFF2980B9u);
    EXPECT_EQ(img.pixel(100, 20), kGround);
}

TEST(HugeDrawing, AnOutlineFarLargerThanTheTargetIsDrawnWhereItCrossesIt) {
    // A rectangle reaching a million million pixels each way, its left edge down the middle of
    // the target, with an outline 20 pixels wide.
    auto s = make<Shape>();
    s->graphics().lineStyle(20, 0xC0392B);
    s->graphics().beginFill(0x2980B9);
    s->graphics().drawRect(100, -1e12, 1e13, 2e12);
    s->graphics().endFill();
    auto root = make<Sprite>();
    root->addChild(s);
    Image img = drawn(*root);
    EXPECT_EQ(img.pixel(50, 50), kGround);
    EXPECT_EQ(img.pixel(92, 50), 0xFFC0392Bu);
    EXPECT_EQ(img.pixel(108, 10), 0xFFC0392Bu);
    EXPECT_EQ(img.pixel(150, 90), 0xFF2980B9u);
}

TEST(HugeDrawing, ABitmapStretchedFarBeyondTheTargetShowsThePixelUnderIt) {
    auto bd = std::make_shared<BitmapData>(2, 2, false, 0xFF000000);
    bd->setPixel32(0, 0, 0xFFF2C14E);
    bd->setPixel32(1, 0, 0xFF2E4A62);
    bd->setPixel32(0, 1, 0xFF27AE60);
    bd->setPixel32(1, 1, 0xFF8E44AD);
    for (double k : {1e3, 1e5, 1e7, 1e30, 1e99}) {
        SCOPED_TRACE(k);
        // The middle of the target on the middle of the bitmap's top right pixel.
        auto b = make<Bitmap>(bd, u"auto", false);
        auto root = holding(b, 100 - 1.5 * k, 50 - 0.5 * k, k);
        Image img = drawn(*root);
        EXPECT_EQ(img.pixel(100, 50), 0xFF2E4A62u);
        EXPECT_EQ(img.pixel(0, 0), 0xFF2E4A62u);
        EXPECT_EQ(img.pixel(199, 99), 0xFF2E4A62u);
    }
}

TEST(HugeDrawing, AHugeTextNeitherHangsNorSpoilsTheTextsDrawnAfterIt) {
    Image before = drawn(*holding(field(20), 0, 0, 1));
    ASSERT_GT(inked(before), 100);
    // 65,536 px and more on the target, by its size or by its scale; then the same text again.
    // A box of 1e30 by 1e30 pixels round the target: its background fills it, and its glyphs,
    // each far larger than the target, are left out.
    auto boxed = field(20);
    boxed->setBackground(true);
    boxed->setBackgroundColor(0xF4EFE6);
    EXPECT_EQ(drawn(*holding(boxed, -1e30, -1e30, 1e31)).pixel(100, 50), 0xFFF4EFE6u);
    EXPECT_EQ(differing(drawn(*holding(field(20), 0, 0, 1)), before), 0);

    struct Case {
        double size, scale;
    } cases[] = {{12, 100000}, {1e7, 1}, {20, 1e30}, {20, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        // Far larger than the target, it is left out, and the text after it in the same drawing shows.
        auto both = holding(field(c.size), 0, 0, c.scale);
        both->addChild(field(20));
        EXPECT_EQ(differing(drawn(*both), before), 0);
        // So does the same text in the next drawing.
        EXPECT_EQ(differing(drawn(*holding(field(20), 0, 0, 1)), before), 0);
    }
}
