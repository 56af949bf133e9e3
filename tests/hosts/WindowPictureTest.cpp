// The window's picture, redrawn by changed areas.
#include <gtest/gtest.h>

#include <functional>

#include "hosts/desktop/WindowPicture.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Create.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

namespace {

using desktop::WindowPicture;

std::shared_ptr<rt::Shape> box(double x, double y, double w, double h, uint32_t color, double alpha = 1) {
    auto s = rt::make<rt::Shape>();
    s->graphics().beginFill(color, alpha);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

// Pixels whose colour differs by more than a step of antialiasing between two pictures.
long differing(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    long n = 0;
    for (int y = 0; y < h; ++y) {
        auto* ra =
            reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a));
        auto* rb =
            reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b));
        for (int x = 0; x < w; ++x)
            for (int s = 0; s < 24; s += 8)
                if (std::abs(int((ra[x] >> s) & 0xFF) - int((rb[x] >> s) & 0xFF)) > 3) {
                    ++n;
                    break;
                }
    }
    return n;
}

// Differs from a whole redraw by more than rounding: what a change left stale or drew wrong.
void expectSameAsAWholeRedraw(int scale) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    auto stage = rt::make<rt::Stage>();
    stage->setAuthoredSize(200, 100);
    // Wider than the stage: what reaches past the device's screen is never drawn.
    auto ground = box(-60, -20, 320, 140, 0x9CC3D5);
    auto card = rt::make<rt::Sprite>();
    card->graphics().beginFill(0xFBF7EE);
    card->graphics().drawRoundRect(0, 0, 120, 70, 24, 24);
    card->graphics().endFill();
    card->setX(40);
    card->setY(20);
    auto row = box(10, 10, 90, 12, 0x2E4A62);
    card->addChild(row);
    auto cloud = rt::make<rt::Shape>();
    for (int i = 0; i < 3; ++i) {
        cloud->graphics().beginFill(0xFFFFFF, 0.9);
        cloud->graphics().drawEllipse(i * 14, (i % 2) * 5, 30, 18);
        cloud->graphics().endFill();
    }
    cloud->setX(150.3);
    cloud->setY(5.6);
    auto sky = std::make_shared<rt::BitmapData>(2, 8, true, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 2; ++x) sky->setPixel32(x, y, 0xFF203040 + y * 0x00101008);
    auto skyBitmap = rt::make<rt::Bitmap>(sky, u"auto", true);
    skyBitmap->setScaleX(100);
    skyBitmap->setScaleY(12.5);
    // Many shapes that stay put under the card.
    auto hills = rt::make<rt::Sprite>();
    for (int i = 0; i < 6; ++i) {
        auto flowers = rt::make<rt::Shape>();
        for (int k = 0; k < 7; ++k) {
            flowers->graphics().beginFill(0x6A9F58 + k * 0x080808, 0.85);
            flowers->graphics().drawEllipse(k * 4.3, (k % 3) * 2.7, 9, 6);
            flowers->graphics().endFill();
        }
        flowers->setX(8.5 + i * 31.3);
        flowers->setY(70.4 + (i % 2) * 9);
        hills->addChild(flowers);
    }
    stage->addChild(ground);
    stage->addChild(skyBitmap);
    stage->addChild(hills);
    stage->addChild(cloud);
    stage->addChild(card);

    // A wide area: bars beside the screen.
    ViewMapping m;
    m.stageWidth = m.screenWidth = 200;
    m.stageHeight = m.screenHeight = 100;
    m.areaWidth = 520;
    m.areaHeight = 240;
    const rt::Rectangle screen = m.screenRect();
    ASSERT_GT(screen.x, 5);

    WindowPicture picture;
    ASSERT_TRUE(picture.ensure(520, 240, scale));
    ASSERT_TRUE(picture.update(*stage, m).all);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a cloud drifts a fraction of a pixel", [&] { cloud->setX(cloud->x() + 0.25); }},
        {"the card fades", [&] { card->setAlpha(0.55); }},
        {"the card rises and fades in",
         [&] {
             card->setY(12.5);
             card->setAlpha(1);
         }},
        {"a row moves inside the opaque card", [&] { row->setY(30.4); }},
        {"the ground moves past the screen's edge", [&] { ground->setX(-70); }},
        {"the cloud leaves the screen", [&] { cloud->setX(185.7); }},
        {"a pixel of the stretched bitmap changes", [&] { sky->setPixel32(1, 3, 0xFFFF0000); }},
        {"the card fades again over the still hills", [&] { card->setAlpha(0.5); }},
        {"and once more", [&] { card->setAlpha(0.6); }},
        {"a flower moves", [&] { hills->getChildAt(2)->setY(60.2); }},
        {"the row goes", [&] { card->removeChild(row.get()); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        WindowPicture::Drawn d = picture.update(*stage, m);
        EXPECT_FALSE(d.all);
        EXPECT_FALSE(d.none());
        // Nothing changes in the bars.
        for (const cairo_rectangle_int_t& r : d.areas) {
            EXPECT_GE(r.x, std::floor(screen.x));
            EXPECT_LE(r.x + r.width, std::ceil(screen.right()));
        }
        WindowPicture whole;
        ASSERT_TRUE(whole.ensure(520, 240, scale));
        whole.update(*stage, m);
        EXPECT_EQ(differing(picture.surface(), whole.surface()), 0);
    }
    // At rest nothing is drawn.
    EXPECT_TRUE(picture.update(*stage, m).none());
}

TEST(WindowPicture, RedrawnByChangedAreasItShowsWhatAWholeRedrawShows) {
    expectSameAsAWholeRedraw(1);
    // A doubled high-density screen.
    expectSameAsAWholeRedraw(2);
}

// A photograph-sized bitmap: every change of its pixels shows in the window, and only the
// changed pixels are drawn again.
TEST(WindowPicture, EveryPixelChangedInALargeBitmapIsDrawn) {
    auto stage = rt::make<rt::Stage>();
    stage->setAuthoredSize(800, 600);
    auto photo = std::make_shared<rt::BitmapData>(800, 600, false, 0xFF336699);
    for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 800; x += 5) photo->setPixel32(x, y, 0xFF000000 | uint32_t(x * 977 + y * 131));
    stage->addChild(rt::make<rt::Bitmap>(photo));
    ViewMapping m;
    m.stageWidth = m.screenWidth = m.areaWidth = 800;
    m.stageHeight = m.screenHeight = m.areaHeight = 600;
    WindowPicture picture;
    ASSERT_TRUE(picture.ensure(800, 600, 1));
    ASSERT_TRUE(picture.update(*stage, m).all);
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"one pixel", [&] { photo->setPixel32(401, 301, 0xFFFFFF00); }},
        {"another far from it", [&] { photo->setPixel32(13, 587, 0xFF00FF00); }},
        {"a small rectangle", [&] { photo->fillRect(rt::Rectangle(611, 17, 3, 2), 0xFFFF0000); }},
        {"all of it", [&] { photo->dispose(); }},
        {"one pixel on the cleared picture", [&] { photo->setPixel32(799, 0, 0xFFFFFFFF); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        WindowPicture::Drawn d = picture.update(*stage, m);
        EXPECT_FALSE(d.all);
        ASSERT_FALSE(d.none());
        WindowPicture whole;
        ASSERT_TRUE(whole.ensure(800, 600, 1));
        whole.update(*stage, m);
        EXPECT_EQ(differing(picture.surface(), whole.surface()), 0);
    }
    // A single pixel is drawn again with its neighbours (those a smoothed drawing blends it into,
    // and the window's margin of two pixels), not the whole picture.
    photo->setPixel32(200, 100, 0xFF123456);
    WindowPicture::Drawn d = picture.update(*stage, m);
    ASSERT_EQ(d.areas.size(), 1u);
    EXPECT_LE(d.areas[0].width * d.areas[0].height, 7 * 7);
}

TEST(WindowPicture, MergeJoinsNeighboursAndKeepsDistantAreasApart) {
    std::vector<rt::Rectangle> areas = {{0, 0, 100, 50}, {2, 0, 100, 50}, {500, 500, 10, 10}, {0, 0, 0, 0}};
    WindowPicture::merge(areas);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].x, 0);
    EXPECT_EQ(areas[0].width, 102);
    EXPECT_EQ(areas[1].x, 500);
}

TEST(WindowPicture, MergeNeverDrawsMuchMoreThanWhatChanged) {
    // A large page card and a small cloud above it: a rectangle around both would redraw a wide
    // strip that did not change.
    std::vector<rt::Rectangle> apart = {{100, 200, 700, 500}, {120, 100, 100, 60}};
    WindowPicture::merge(apart);
    EXPECT_EQ(apart.size(), 2u);
    // Neighbours a little apart join two by two, but a chain of them does not grow into one
    // rectangle with all the gaps.
    std::vector<rt::Rectangle> chain;
    for (int i = 0; i < 10; ++i) chain.push_back(rt::Rectangle(0, i * 14.0, 100, 10));
    WindowPicture::merge(chain);
    double drawn = 0;
    for (const rt::Rectangle& r : chain) drawn += r.width * r.height;
    EXPECT_LE(drawn, 1.25 * 10 * 100 * 10);
    EXPECT_LT(chain.size(), 10u);
}

}  // namespace
