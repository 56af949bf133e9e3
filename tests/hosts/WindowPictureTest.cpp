// The window's picture, redrawn by changed areas. The hosts are programs, not a library, so the
// picture's source is compiled into this test directly (the change tracker's comes with its own
// test).
#include "hosts/desktop/WindowPicture.cpp"

#include <gtest/gtest.h>

#include <functional>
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
    double now = 0;
    ASSERT_TRUE(picture.update(*stage, m, now).all);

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
        now += 40;
        WindowPicture::Drawn d = picture.update(*stage, m, now);
        EXPECT_FALSE(d.all);
        EXPECT_FALSE(d.none());
        // Nothing changes in the bars.
        for (const cairo_rectangle_int_t& r : d.areas) {
            EXPECT_GE(r.x, std::floor(screen.x));
            EXPECT_LE(r.x + r.width, std::ceil(screen.right()));
        }
        WindowPicture whole;
        ASSERT_TRUE(whole.ensure(520, 240, scale));
        whole.update(*stage, m, now);
        EXPECT_EQ(differing(picture.surface(), whole.surface()), 0);
    }
    // At rest nothing is drawn.
    EXPECT_TRUE(picture.update(*stage, m, now + 40).none());
}

TEST(WindowPicture, RedrawnByChangedAreasItShowsWhatAWholeRedrawShows) {
    expectSameAsAWholeRedraw(1);
    // A doubled high-density screen.
    expectSameAsAWholeRedraw(2);
}

}  // namespace
