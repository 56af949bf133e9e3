/*
 * Tests of the renderer that draw display trees into images and check their pixels. They cover
 * fills, transforms and alpha, masks, opaque covers, redraws clipped to an area, repeated draws of
 * bitmaps and shape groups, bitmap smoothing, text fields, BitmapData::draw, stage scaling, a PNG
 * round trip and a golden image. Helpers build filled rectangles, take channels out of packed
 * 32-bit pixels, and count dark or differing pixels in a region. Most tests build a Sprite root,
 * draw it onto opaque white, then compare a few pixels with values worked out by hand from the
 * colours and alphas.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Create.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextField.h"
#include "tests/render/GoldenImage.h"
#include "tests/render/RenderScene.h"

using namespace rt;
using render::Image;

namespace {

// One Shape with a single filled rectangle; alpha defaults to 1, so the rectangle is opaque unless
// a fraction is given.
std::shared_ptr<Shape> rect(double x, double y, double w, double h, uint32_t color, double alpha = 1) {
    auto s = make<Shape>();
    s->graphics().beginFill(color, alpha);
    s->graphics().drawRect(x, y, w, h);
    s->graphics().endFill();
    return s;
}

// Drops the top byte so colours compare without alpha; every picture here is drawn over an opaque
// ground, so that byte tells nothing about colour.
uint32_t rgb(uint32_t argb) {
    return argb & 0xFFFFFF;
}
// Shift 0 gives blue, 8 green, 16 red and 24 alpha, as the expectations below read them:
// half-alpha 0x0000FF over white keeps blue at 255 and brings red to about 128.
int channel(uint32_t argb, int shift) {
    return (argb >> shift) & 0xFF;
}
// Largest absolute difference over all four bytes, alpha included; for example 0xFF102030 against
// 0xFF132030 gives 3.
int maxChannelDiff(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s : {0, 8, 16, 24}) d = std::max(d, std::abs(channel(a, s) - channel(b, s)));
    return d;
}

// Renders onto an opaque white ground, 0xFFFFFFFF, with the identity device matrix unless a
// scaling is passed.
Image draw(const DisplayObject& root, int w, int h, const Matrix& m = Matrix()) {
    return render::renderObject(root, w, h, m, 0xFFFFFFFF);
}

// Ink: pixels clearly darker than the white ground, inside a rectangle.
int inkIn(const Image& img, int x0, int y0, int x1, int y1) {
    // The rectangle is clamped to the image, so bounds that reach past an edge are allowed; ink is
    // a green channel below 160, so the red text colour 0xCC0000, whose green is 0, counts as ink.
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x)
            if (channel(img.pixel(x, y), 8) < 160) ++n;
    return n;
}

// `before` with one rectangle drawn again, as a window redraws a changed area: that rectangle
// cleared to white and root drawn through a clip to it.
Image redrawArea(const Image& before, const DisplayObject& root, const Matrix& m, int x, int y, int w, int h) {
    // A copy of `before`; the cairo surface below is made over this copy's pixel buffer, so
    // drawing through it changes img, and the surface must be destroyed while img still holds that
    // buffer.
    Image img = before;
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(img.pixels.data()),
                                                             CAIRO_FORMAT_ARGB32, img.width, img.height, img.stride());
    // The clip is set before the paint, so only the rectangle is whitened and only it receives
    // root's drawing; every other pixel keeps the value it had in `before`.
    cairo_t* cr = cairo_create(s);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    render::draw(cr, root, m);
    // The context is released before the surface it draws on.
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return img;
}

// Pixels of a and b inside [x0,x1)x[y0,y1) whose channels differ by more than `tolerance`.
long differing(const Image& a, const Image& b, int x0, int y0, int x1, int y1, int tolerance) {
    // Neither image's bounds are checked here; the caller keeps the rectangle inside both, and
    // pixels are found at row times width plus column.
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (maxChannelDiff(a.pixels[size_t(y) * a.width + x], b.pixels[size_t(y) * b.width + x]) > tolerance) ++n;
    return n;
}

}  // namespace

TEST(Render, ShapesTransformsAndAlpha) {
    auto root = make<Sprite>();
    auto a = rect(0, 0, 10, 10, 0xFF0000);
    a->setX(20);
    a->setY(5);
    a->setScaleX(2);
    root->addChild(a);
    auto half = rect(0, 30, 40, 10, 0x0000FF, 0.5);
    root->addChild(half);
    auto faded = rect(50, 30, 10, 10, 0x000000);
    faded->setAlpha(0.25);
    root->addChild(faded);
    auto hidden = rect(0, 0, 100, 100, 0x00FF00);
    hidden->setVisible(false);
    root->addChild(hidden);

    Image img = draw(*root, 100, 50);
    // a is 10 wide at x 20 and scaled by 2, so it covers columns 20 to 39: 21 and 39 are red, 19
    // and 41 white.
    EXPECT_EQ(rgb(img.pixel(21, 6)), 0xFF0000u);
    EXPECT_EQ(rgb(img.pixel(39, 14)), 0xFF0000u);  // scaled to 20 wide
    EXPECT_EQ(rgb(img.pixel(41, 6)), 0xFFFFFFu);
    EXPECT_EQ(rgb(img.pixel(19, 6)), 0xFFFFFFu);
    // Blue at alpha 0.5 over white: blue stays 255 and red falls to 255 times 0.5, about 128.
    uint32_t mix = img.pixel(5, 35);
    EXPECT_NEAR(channel(mix, 0), 255, 1);
    EXPECT_NEAR(channel(mix, 16), 128, 2);
    // Black at alpha 0.25 over white leaves 255 times 0.75, about 191, in each channel.
    EXPECT_NEAR(channel(img.pixel(55, 35), 16), 191, 2);  // a quarter of black over white
    EXPECT_EQ(rgb(img.pixel(90, 45)), 0xFFFFFFu);         // nothing of the invisible square

    // Scaling the device scales everything.
    Image big = draw(*root, 200, 100, Matrix::scaling(2, 2));
    // Under a device scale of 2, pixel (78, 12) maps back to (39, 6), the last red column of a.
    EXPECT_EQ(rgb(big.pixel(78, 12)), 0xFF0000u);
}

TEST(Render, MaskShowsOnlyUnderItsShapesWhateverTheirAlpha) {
    auto root = make<Sprite>();
    auto content = rect(0, 0, 40, 40, 0x000000);
    // The mask's fill has alpha 0, yet the content still shows through its square, 10 to 19 on
    // both axes, and nowhere else.
    auto mask = rect(10, 10, 10, 10, 0x000000, 0);
    root->addChild(content);
    root->addChild(mask);
    content->setMask(mask);
    Image img = draw(*root, 40, 40);
    EXPECT_EQ(rgb(img.pixel(15, 15)), 0x000000u);
    EXPECT_EQ(rgb(img.pixel(5, 5)), 0xFFFFFFu);
    EXPECT_EQ(rgb(img.pixel(25, 25)), 0xFFFFFFu);
    // A mask is not drawn itself, even with an opaque fill.
    mask->graphics().clear();
    mask->graphics().beginFill(0xFF0000, 1);
    mask->graphics().drawRect(10, 10, 10, 10);
    mask->graphics().endFill();
    img = draw(*root, 40, 40);
    EXPECT_EQ(rgb(img.pixel(15, 15)), 0x000000u);
}

TEST(Render, FullPictureLayersHideWhatIsBelowAndNothingElse) {
    auto root = make<Sprite>();
    root->addChild(rect(0, 0, 40, 40, 0xFF0000));  // under the cover: never seen
    auto faded = make<Sprite>();
    faded->setAlpha(0.5);
    faded->addChild(rect(-10, -10, 60, 60, 0x0000FF));  // covers, but only at half alpha
    root->addChild(faded);
    Image img = draw(*root, 40, 40);
    // Blue at half alpha over opaque red gives about 128 in both red and blue.
    EXPECT_NEAR(channel(img.pixel(20, 20), 16), 128, 2);  // red still shows through the blue
    EXPECT_NEAR(channel(img.pixel(20, 20), 0), 128, 2);

    // It spans -5 to 45 and so covers the whole 40 by 40 image; the red square and the faded group
    // under it no longer show.
    root->addChild(rect(-5, -5, 50, 50, 0x00FF00));       // an opaque cover
    root->addChild(rect(10, 10, 10, 10, 0x000000, 0.5));  // drawn over it
    img = draw(*root, 40, 40);
    EXPECT_EQ(rgb(img.pixel(2, 2)), 0x00FF00u);
    uint32_t over = img.pixel(15, 15);
    // Half-alpha black over opaque green: red is 0 and green about 128.
    EXPECT_EQ(channel(over, 16), 0);
    EXPECT_NEAR(channel(over, 8), 128, 2);
}

TEST(Render, ARedrawnAreaShowsWhatTheWholeDrawingShows) {
    // What lies wholly outside the area, or under something opaque that fills it, is passed
    // over; the pixels must not tell.
    auto root = scene::build();
    auto card = make<Shape>();  // an opaque rounded card over part of the scene
    card->graphics().beginFill(0xFBF7EE);
    card->graphics().drawRoundRect(150, 100, 160, 90, 40, 40);
    card->graphics().endFill();
    // Index 4 places the card among the scene's children, so the children added after it draw over
    // it.
    root->addChildAt(card, 4);
    // Scale 2 makes the 320 by 200 scene fill the 640 by 400 images.
    const Matrix m = Matrix::scaling(2, 2);
    const Image whole = draw(*root, 640, 400, m);
    // An opaque black starting picture, so any pixel the redraw fails to reach differs from the
    // white-grounded full drawing.
    const Image dark(640, 400, 0xFF000000);
    struct Area {
        const char* what;
        int x, y, w, h;
    } areas[] = {
        {"a corner of the rounded outline", 162, 30, 20, 20},
        {"inside the rounded outline", 200, 60, 60, 40},
        {"the card's rounded corner", 302, 202, 26, 26},
        {"inside the card", 360, 240, 200, 120},
        {"the sharp and the smoothed bitmap", 390, 10, 220, 110},
        {"the mask's edge", 480, 140, 50, 70},
        {"the text", 20, 216, 600, 100},
        {"one pixel", 333, 77, 1, 1},
        {"everything", 0, 0, 640, 400},
    };
    for (const Area& a : areas) {
        SCOPED_TRACE(a.what);
        Image img = redrawArea(dark, *root, m, a.x, a.y, a.w, a.h);
        // Inside the area each channel may differ from the full drawing by at most 3.
        EXPECT_EQ(differing(img, whole, a.x, a.y, a.x + a.w, a.y + a.h, 3), 0);
        // Outside the area nothing is touched.
        EXPECT_EQ(differing(img, dark, 0, 0, 640, a.y, 0) + differing(img, dark, 0, a.y + a.h, 640, 400, 0), 0);
    }
}

TEST(Render, AStretchedBitmapDrawnAgainLooksTheSameAndFollowsItsPixels) {
    // A small bitmap stretched over a large area, drawn again and again.
    struct Case {
        const char* what;
        double x, y, sx, sy, rotation;
        bool smoothing;
    } cases[] = {
        {"smoothed, fractional place and scale", 3.4, 5.7, 37.3, 29.1, 0, true},
        {"sharp", 0, 0, 40, 40, 0, false},
        {"mirrored", 300.5, 2.25, -35, 33, 0, true},
        {"turned", 60, -20, 30, 30, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Half of the pixels half transparent, all of them different.
        auto data = std::make_shared<BitmapData>(8, 8, true, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                data->setPixel32(x, y, ((x + y) % 2 ? 0xFF000000u : 0x7F000000u) + x * 0x1F0000u + y * 0x1F00u);
        auto root = make<Sprite>();
        root->addChild(rect(0, 0, 320, 240, 0x3366AA));
        auto b = make<Bitmap>(data, u"auto", c.smoothing);
        b->setX(c.x);
        b->setY(c.y);
        b->setScaleX(c.sx);
        b->setScaleY(c.sy);
        b->setRotation(c.rotation);
        root->addChild(b);
        Image first = draw(*root, 320, 240);
        // Pixel vectors are compared exactly: every draw of an unchanged tree must give identical
        // bytes.
        for (int again = 0; again < 3; ++again) EXPECT_TRUE(draw(*root, 320, 240).pixels == first.pixels) << again;
        // A changed pixel shows at once, as a new bitmap with the same pixels draws it.
        data->setPixel32(3, 4, 0xFF00FF00);
        Image changed = draw(*root, 320, 240);
        EXPECT_FALSE(changed.pixels == first.pixels);
        auto copy = std::make_shared<BitmapData>(8, 8, true, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) copy->setPixel32(x, y, data->getPixel32(x, y));
        // A new BitmapData holding the same pixels must draw exactly as the changed one did.
        b->setBitmapData(copy);
        EXPECT_TRUE(draw(*root, 320, 240).pixels == changed.pixels);
    }
}

TEST(Render, AStillGroupOfShapesDrawnAgainLooksTheSameAndFollowsItsChanges) {
    // A container of many see-through shapes, drawn again and again; each change shows as a
    // fresh drawing of the changed scene shows it.
    auto build = [](uint32_t firstColour, double firstX) {
        auto root = make<Sprite>();
        root->addChild(rect(0, 0, 320, 240, 0x3366AA));
        auto hills = make<Sprite>();
        for (int i = 0; i < 8; ++i) {
            auto flowers = make<Shape>();
            for (int k = 0; k < 6; ++k) {
                // Only the first ellipse of the first group takes the given colour; all are filled
                // at alpha 0.8.
                flowers->graphics().beginFill(i == 0 && k == 0 ? firstColour : 0xE8C547 + k * 0x101010, 0.8);
                flowers->graphics().drawEllipse(k * 7.3, (k % 3) * 4.1, 14, 9);
                flowers->graphics().endFill();
            }
            flowers->setX(i == 0 ? firstX : 10.5 + i * 37.7);
            flowers->setY(100.25 + (i % 2) * 13);
            hills->addChild(flowers);
        }
        hills->setY(20.6);
        root->addChild(hills);
        return std::make_pair(root, hills);
    };
    // Named variables, not a structured binding: clang 14 cannot capture bindings in lambdas.
    const auto built = build(0xC0392B, 10.5);
    const auto& root = built.first;
    const auto& hills = built.second;
    // The reference for the unchanged tree; the three draws after it must agree within 2 per
    // channel.
    const Image first = draw(*root, 320, 240);
    for (int again = 0; again < 3; ++again) {
        Image img = draw(*root, 320, 240);
        EXPECT_EQ(differing(img, first, 0, 0, 320, 240, 2), 0) << again;
    }
    struct Change {
        const char* what;
        std::function<void()> apply;
        uint32_t colour;
        double x, y;
    } changes[] = {
        {"a shape's colour",
         [&] {
             auto* f = static_cast<Shape*>(hills->getChildAt(0));
             f->graphics().clear();
             for (int k = 0; k < 6; ++k) {
                 f->graphics().beginFill(k == 0 ? 0x27AE60 : 0xE8C547 + k * 0x101010, 0.8);
                 f->graphics().drawEllipse(k * 7.3, (k % 3) * 4.1, 14, 9);
                 f->graphics().endFill();
             }
         },
         0x27AE60, 10.5, 20.6},
        {"a child's place", [&] { hills->getChildAt(0)->setX(200.25); }, 0x27AE60, 200.25, 20.6},
        {"the group's place", [&] { hills->setY(60.3); }, 0x27AE60, 200.25, 60.3},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Changes accumulate, so each row's colour and places include every change before it: the
        // green colour stays in the later rows.
        c.apply();
        Image img = draw(*root, 320, 240);
        // A tree built from scratch with the changed values is the expected picture.
        auto fresh = build(c.colour, c.x);
        fresh.second->setY(c.y);
        EXPECT_EQ(differing(img, draw(*fresh.first, 320, 240), 0, 0, 320, 240, 2), 0);
        // One more draw, then another: a picture drawn after the change must keep matching the
        // first draw that followed it.
        draw(*root, 320, 240);
        EXPECT_EQ(differing(draw(*root, 320, 240), img, 0, 0, 320, 240, 2), 0);
    }
}

TEST(Render, BitmapSmoothingOffKeepsPixelsSharp) {
    auto data = scene::checkerboard();
    auto root = make<Sprite>();
    auto sharp = make<Bitmap>(data, u"auto", false);
    // Each pixel of the 8 by 8 checkerboard becomes an 8 by 8 block, so each bitmap spans 64 by
    // 64.
    sharp->setScaleX(8);
    sharp->setScaleY(8);
    root->addChild(sharp);
    auto soft = make<Bitmap>(data, u"auto", true);
    soft->setX(64);
    soft->setScaleX(8);
    soft->setScaleY(8);
    root->addChild(soft);
    Image img = draw(*root, 128, 64);
    int sharpMixed = 0, softMixed = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint32_t p = rgb(img.pixel(x, y)), q = rgb(img.pixel(64 + x, y));
            // Without smoothing every pixel must be one of the board's two colours exactly; with
            // smoothing more than 500 are blends.
            if (p != 0xF2C14E && p != 0x2E4A62) ++sharpMixed;
            if (q != 0xF2C14E && q != 0x2E4A62) ++softMixed;
        }
    EXPECT_EQ(sharpMixed, 0);
    EXPECT_GT(softMixed, 500);
    // Pixel (3, 3) lies in cell (0, 0), even parity and so 0xF2C14E; (11, 3) lies in cell (1, 0),
    // odd and so 0x2E4A62.
    EXPECT_EQ(rgb(img.pixel(3, 3)), 0xF2C14Eu);
    EXPECT_EQ(rgb(img.pixel(11, 3)), 0x2E4A62u);
}

TEST(Render, TextFieldDrawsGlyphsInsideItsBoxWithColourAndAlignment) {
    auto root = make<Sprite>();
    auto tf = make<TextField>();
    TextFormat f;
    f.size = 30;
    f.color = 0xCC0000;
    f.align = TextFormatAlign::RIGHT;
    tf->setDefaultTextFormat(f);
    tf->setWidth(200);
    tf->setHeight(60);
    tf->setX(10);
    tf->setY(10);
    tf->setText(scene::kTitle);
    root->addChild(tf);
    Image img = draw(*root, 240, 100);
    // Ink only inside the box, on its right-hand side.
    EXPECT_EQ(inkIn(img, 0, 0, 240, 10) + inkIn(img, 0, 70, 240, 100) + inkIn(img, 0, 0, 10, 100) +
                  inkIn(img, 210, 0, 240, 100),
              0);
    // The field's right edge less 2 is where right-aligned text ends, and textWidth back from
    // there is where it starts.
    double right = 10 + 200 - 2, left = right - tf->textWidth();
    EXPECT_GT(inkIn(img, int(left), 10, int(right) + 1, 70), 100);
    EXPECT_EQ(inkIn(img, 10, 10, int(left) - 2, 70), 0);
    // The ink is the field's colour.
    int red = 0, other = 0;
    for (int y = 10; y < 70; ++y)
        for (int x = 10; x < 210; ++x) {
            uint32_t p = img.pixel(x, y);
            // Pixels with green above 100 are ground or light edges and are skipped; each dark
            // pixel left must be strongly red.
            if (channel(p, 8) > 100) continue;
            (channel(p, 16) > 150 ? red : other)++;
        }
    EXPECT_GT(red, 50);
    EXPECT_EQ(other, 0);

    // Text longer than the box is clipped to it.
    tf->setText(scene::kTitle + u" " + scene::kTitle + u" " + scene::kTitle + u" " + scene::kTitle);
    img = draw(*root, 240, 100);
    EXPECT_EQ(inkIn(img, 210, 0, 240, 100) + inkIn(img, 0, 0, 10, 100), 0);
}

TEST(Render, BitmapDataDrawUsesTheSourcesOwnCoordinates) {
    auto parent = make<Sprite>();
    auto child = rect(0, 0, 4, 4, 0x00AA00);
    child->setX(2);
    child->setY(1);
    parent->addChild(child);
    // Its place, scale and visibility are ignored by the draw below; only the child's offset and
    // the passed matrix apply.
    parent->setX(500);  // the source's own transform is not applied
    parent->setScaleX(7);
    parent->setVisible(false);
    BitmapData bd(20, 20, true, 0);
    Matrix twice(2, 0, 0, 2, 0, 0);
    bd.draw(*parent, &twice, true);
    EXPECT_EQ(bd.getPixel32(0, 0), 0u);
    // The child's 4 by 4 square at (2, 1), doubled, covers (4, 2) to (11, 9): (5, 3) and (11, 9)
    // are inside it, (0, 0) and (13, 3) outside.
    EXPECT_EQ(bd.getPixel32(5, 3), 0xFF00AA00u);
    EXPECT_EQ(bd.getPixel32(11, 9), 0xFF00AA00u);
    EXPECT_EQ(bd.getPixel32(13, 3), 0u);
    // An invisible child is left out.
    child->setVisible(false);
    BitmapData empty(20, 20, true, 0);
    empty.draw(*parent, &twice, true);
    // The cleared pixel shows that the child's own visibility is honoured, unlike the source's.
    EXPECT_EQ(empty.getPixel32(5, 3), 0u);
}

TEST(Render, StageAtScale) {
    auto stage = make<Stage>();
    stage->setAuthoredSize(64, 32);
    stage->addChild(rect(32, 0, 32, 32, 0x123456));
    // An authored size of 64 by 32 at scale 0.5 gives 32 by 16, and the square at columns 32 to 63
    // lands on 16 to 31.
    Image img = render::renderStage(*stage, 0.5);
    ASSERT_EQ(img.width, 32);
    ASSERT_EQ(img.height, 16);
    EXPECT_EQ(rgb(img.pixel(4, 4)), 0xFFFFFFu);
    EXPECT_EQ(rgb(img.pixel(20, 4)), 0x123456u);
}

TEST(Render, PngWrittenReadsBack) {
    auto root = scene::build();
    Image img = draw(*root, 320, 200);
    // The process id in the name gives separate test processes separate files.
    auto path = std::filesystem::temp_directory_path() / ("vorel-render-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(writePng(img, path, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    auto back = decodeImage(bytes, &error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->width(), 320);
    ASSERT_EQ(back->height(), 200);
    // Every seventh row and fifth column are compared, exactly, alpha included.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 320; x += 5) ASSERT_EQ(back->getPixel32(x, y), img.pixel(x, y)) << x << "," << y;
    // A write into a missing directory fails, and its error text names the path.
    EXPECT_FALSE(writePng(img, "/nonexistent-dir/x.png", &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

TEST(Render, SceneMatchesTheGoldenImage) {
    auto root = scene::build();
    // The full scene at scale 2, compared with the stored reference picture.
    golden::expectMatches(draw(*root, 640, 400, Matrix::scaling(2, 2)), "tests/render/golden/scene.png");
}
