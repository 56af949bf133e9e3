#include <gtest/gtest.h>

#include "hosts/ViewMapping.h"

namespace {

ViewMapping mapping(double sw, double sh, double scrW, double scrH, double aw, double ah) {
    ViewMapping m;
    m.stageWidth = sw;
    m.stageHeight = sh;
    m.screenWidth = scrW;
    m.screenHeight = scrH;
    m.areaWidth = aw;
    m.areaHeight = ah;
    return m;
}

struct Case {
    const char* what;
    ViewMapping m;
    double scale, offsetX, offsetY;
    rt::Rectangle screen;
};

TEST(ViewMapping, ScaleOffsetAndBarsFollowTheScreenAndTheArea) {
    const Case cases[] = {
        // A 4:3 stage on a wide phone screen shown 1:1: bars of stage-free screen left and right.
        {"phone 1:1", mapping(1024, 768, 1136, 640, 1136, 640), 640.0 / 768, (1136 - 1024 * 640.0 / 768) / 2, 0,
         rt::Rectangle(0, 0, 1136, 640)},
        // The same screen at half size in the window.
        {"phone half", mapping(1024, 768, 1136, 640, 568, 320), 320.0 / 768, (568 - 1024 * 320.0 / 768) / 2, 0,
         rt::Rectangle(0, 0, 568, 320)},
        // A window taller than the screen's shape: the screen is centred with bars above and below.
        {"bars above and below", mapping(1024, 768, 1136, 640, 1136, 840), 640.0 / 768, (1136 - 1024 * 640.0 / 768) / 2,
         100, rt::Rectangle(0, 100, 1136, 640)},
        // A window wider than the screen's shape: bars left and right of the screen.
        {"bars left and right", mapping(1024, 768, 1024, 768, 1224, 768), 1, 100, 0, rt::Rectangle(100, 0, 1024, 768)},
        // A stage taller than the screen's shape.
        {"tall stage", mapping(400, 800, 1000, 1000, 500, 500), 0.625, 125, 0, rt::Rectangle(0, 0, 500, 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.m.scale(), c.scale, 1e-9);
        EXPECT_NEAR(c.m.offset().x, c.offsetX, 1e-9);
        EXPECT_NEAR(c.m.offset().y, c.offsetY, 1e-9);
        rt::Rectangle r = c.m.screenRect();
        EXPECT_NEAR(r.x, c.screen.x, 1e-9);
        EXPECT_NEAR(r.y, c.screen.y, 1e-9);
        EXPECT_NEAR(r.width, c.screen.width, 1e-9);
        EXPECT_NEAR(r.height, c.screen.height, 1e-9);
    }
}

TEST(ViewMapping, PointerPositionsGoBackToTheStagePointsTheyShow) {
    ViewMapping m = mapping(1024, 768, 1920, 1080, 1152, 700);
    const rt::Point points[] = {{0, 0}, {1024, 768}, {512.5, 300.25}, {-80, 900}};
    for (const rt::Point& p : points) {
        rt::Point back = m.toStage(m.toArea(p));
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
    }
    // The stage's corners land where scale and offset say.
    rt::Point corner = m.toArea(rt::Point(1024, 768));
    EXPECT_NEAR(corner.x, m.offset().x + 1024 * m.scale(), 1e-9);
    EXPECT_NEAR(corner.y, m.offset().y + 768 * m.scale(), 1e-9);
}

TEST(ViewMapping, RectanglesAndTheRendererMatrixAgreeWithThePointMapping) {
    ViewMapping m = mapping(1024, 768, 1136, 640, 800, 600);
    rt::Rectangle r = m.toArea(rt::Rectangle(100, 50, 300, 200));
    rt::Point a = m.toArea(rt::Point(100, 50));
    rt::Point b = m.toArea(rt::Point(400, 250));
    EXPECT_NEAR(r.x, a.x, 1e-9);
    EXPECT_NEAR(r.y, a.y, 1e-9);
    EXPECT_NEAR(r.right(), b.x, 1e-9);
    EXPECT_NEAR(r.bottom(), b.y, 1e-9);
    // A dense screen doubles everything in device pixels.
    rt::Point d = m.matrix(2).transformPoint(rt::Point(100, 50));
    EXPECT_NEAR(d.x, 2 * a.x, 1e-9);
    EXPECT_NEAR(d.y, 2 * a.y, 1e-9);
}

TEST(ViewMapping, AnEmptyAreaMapsNothingAndGivesNoNaN) {
    ViewMapping m = mapping(1024, 768, 1136, 640, 0, 0);
    EXPECT_EQ(m.scale(), 0);
    rt::Point s = m.toStage(rt::Point(10, 10));
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 0);
    ViewMapping noStage = mapping(0, 0, 1136, 640, 1136, 640);
    EXPECT_EQ(noStage.scale(), 0);
    EXPECT_EQ(noStage.toStage(rt::Point(5, 5)).x, 0);
}

}  // namespace
