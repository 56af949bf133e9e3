/*
 * Tests for MyAsCSS, which fits content authored for a 1024 by 768 stage to the screen's shape.
 * beginCSSWorks sets the stage to SHOW_ALL and fills static figures for the layout area (width,
 * height, scales, authored size) from the screen, an optional cap and optional debug sizes, and
 * logs the height it chose. managePlace registers a sprite name. Sprites of that name are then
 * moved from authored coordinates into the widened area, x' = x * width / 1024 plus a centring
 * offset, and optionally stretched; this includes sprites added later. The figures are static, so
 * each setup call replaces what an earlier one left.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "myAsCSS/MyAsCSS.h"
#include "platform/core/Number.h"
#include "platform/core/Trace.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/player/Player.h"
#include "platform/system/DeviceProfile.h"
#include "platform/text/TextField.h"

using myAsCSS::MyAsCSS;

namespace {

void useScreen(double w, double h) {
    rt::DeviceProfile p = rt::DeviceProfile::phone();
    p.screenWidth = w;
    p.screenHeight = h;
    rt::DeviceProfile::use(p);
}

template <class T = rt::Sprite>
std::shared_ptr<T> named(const char* n, double x = 0, double y = 0) {
    auto o = rt::make<T>();
    o->setName(rt::u(n));
    o->setX(x);
    o->setY(y);
    return o;
}

// A sprite with a w by h drawing at its origin.
std::shared_ptr<rt::Sprite> box(const char* n, double x, double y, double w, double h) {
    auto s = named(n, x, y);
    s->graphics().beginFill(0x336699);
    s->graphics().drawRect(0, 0, w, h);
    return s;
}

}  // namespace

TEST(MyAsCSS, LayoutAreaFigures) {
    struct Case {
        const char* name;
        double screenW, screenH, capW, capH;
        double FW, FH, scaleX, sXm, sYm;
    };
    // Width follows the screen's aspect at a height of 768, rounded, then held between 1024 and
    // the cap. For 1136x640 that is 768 * 1136 / 640 = 1363.2, so 1363, with an offset of -(1363 -
    // 1024) / 2 = -169.5. For 2436x1125 it is 1662.96, so 1663 without a cap and 1400 with one.
    // Portrait without a cap widens the height instead: 1024 * 1024 / 768 = 1365.33, so 1365 and
    // an offset of -298.5.
    const Case cases[] = {
        {"screen of the stage's shape", 1024, 768, 1400, 768, 1024, 768, 1, 0, 0},
        {"1136x640 phone", 1136, 640, 1400, 768, 1363, 768, 1363.0 / 1024, -169.5, 0},
        {"2436x1125 capped at 1400", 2436, 1125, 1400, 768, 1400, 768, 1.3671875, -188, 0},
        {"2436x1125 without a cap", 2436, 1125, -1, -1, 1663, 768, 1663.0 / 1024, -319.5, 0},
        {"cap below the authored size", 1136, 640, 800, 600, 1024, 768, 1, 0, 0},
        {"tablet 2048x1536", 2048, 1536, 1400, 768, 1024, 768, 1, 0, 0},
        {"portrait 768x1024 capped", 768, 1024, 1400, 768, 1024, 768, 1, 0, 0},
        {"portrait 768x1024 without a cap", 768, 1024, -1, -1, 1024, 1365, 1, 0, -298.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useScreen(c.screenW, c.screenH);
        rt::Player player;
        player.stage().setAuthoredSize(1024, 768);
        // NO_SCALE is set first so that the SHOW_ALL check below shows beginCSSWorks changing it.
        player.stage().setScaleMode(rt::StageScaleMode::NO_SCALE);
        auto doc = named<rt::MovieClip>("root1");
        player.stage().addChild(doc);
        auto left = named("edge_css", 0, 0);
        // Three sprites share one name, at the corners and the centre, so one registration must
        // move all of them: to sXm, sXm + FW and sXm + FW / 2.
        auto right = named("edge_css", 1024, 768);
        auto middle = named("edge_css", 512, 384);
        doc->addChild(left);
        doc->addChild(right);
        doc->addChild(middle);

        rt::TraceCapture cap;
        MyAsCSS::beginCSSWorks(&player.stage(), c.capW, c.capH);
        EXPECT_EQ(player.stage().scaleMode(), rt::StageScaleMode::SHOW_ALL);
        EXPECT_EQ(MyAsCSS::stageWidth, c.FW);
        EXPECT_EQ(MyAsCSS::stageHeight, c.FH);
        EXPECT_DOUBLE_EQ(MyAsCSS::stageScaleX, c.scaleX);
        EXPECT_DOUBLE_EQ(MyAsCSS::stageScaleY, c.FH / 768);
        // The authored size is read back unchanged, whatever the layout area became.
        EXPECT_EQ(MyAsCSS::stageOrgWidth(), 1024);
        EXPECT_EQ(MyAsCSS::stageOrgHeight(), 768);
        EXPECT_EQ(cap.traces(), std::vector<std::string>{"stageHeight : " + rt::numberToUtf8(c.FH)});

        // Nothing moves until a name is registered.
        EXPECT_EQ(left->x(), 0);
        MyAsCSS::managePlace(u"edge_css");
        EXPECT_DOUBLE_EQ(left->x(), c.sXm);
        EXPECT_DOUBLE_EQ(left->y(), c.sYm);
        EXPECT_DOUBLE_EQ(right->x(), c.sXm + c.FW);
        EXPECT_DOUBLE_EQ(right->y(), c.sYm + c.FH);
        EXPECT_DOUBLE_EQ(middle->x(), c.sXm + c.FW / 2);
        EXPECT_DOUBLE_EQ(middle->y(), c.sYm + c.FH / 2);
    }
}

TEST(MyAsCSS, DebugSizesStandInForTheScreenOneByOne) {
    useScreen(1024, 768);
    rt::Player player;
    rt::TraceCapture cap;
    // Width from the debug value, height from the screen.
    MyAsCSS::beginCSSWorks(&player.stage(), -1, -1, 1136, -1);
    EXPECT_EQ(MyAsCSS::stageWidth, 1136);
    EXPECT_EQ(MyAsCSS::stageHeight, 768);
    // With a debug 1136x640 screen and the 1400 cap, the width is 1363, as in the phone row above.
    MyAsCSS::beginCSSWorks(&player.stage(), 1400, 768, 1136, 640);
    EXPECT_EQ(MyAsCSS::stageWidth, 1363);
    EXPECT_TRUE(cap.hasTrace("stageHeight : 768"));
}

TEST(MyAsCSS, BeforeSetUpOnlyALogLineAndTheRegistrationIsLost) {
    EXPECT_TRUE(std::isnan(MyAsCSS::stageWidth));
    EXPECT_TRUE(std::isnan(MyAsCSS::stageOrgWidth()));
    useScreen(1136, 640);
    rt::Player player;
    auto doc = named<rt::MovieClip>("root1");
    player.stage().addChild(doc);
    auto early = named("early_css", 0, 0);
    doc->addChild(early);
    rt::TraceCapture cap;
    // Registering before setup only logs and does not keep the name, so even fullManage after
    // setup leaves the sprite at 0.
    MyAsCSS::managePlace(u"early_css");
    EXPECT_EQ(cap.traces(), std::vector<std::string>{"Error: First, You Have To Manage <<beginCSSWorks()>> "});
    MyAsCSS::beginCSSWorks(&player.stage(), 1400, 768);
    MyAsCSS::fullManage();
    EXPECT_EQ(early->x(), 0);
}

namespace {
// Every test below lays out on a 1136x640 screen with the 1400x768 cap: width 1363, scale 1363 /
// 1024 and x offset -169.5.
struct MyAsCSSLaidOut : ::testing::Test {
    void SetUp() override {
        useScreen(1136, 640);
        player.stage().setAuthoredSize(1024, 768);
        doc = named<rt::MovieClip>("root1");
        player.stage().addChild(doc);
        // The capture swallows the stageHeight line that setup logs.
        rt::TraceCapture quiet;
        MyAsCSS::beginCSSWorks(&player.stage(), 1400, 768, -1, -1);
    }
    rt::Player player;
    std::shared_ptr<rt::MovieClip> doc;
};
}  // namespace

// The text field and the shape of the registered name stay at 100. A sprite of that name inside an
// unregistered holder is still found and mapped to about -36.4.
TEST_F(MyAsCSSLaidOut, OnlySpritesAreMovedAndSearched) {
    auto field = named<rt::TextField>("t_css", 100, 0);
    auto shape = named<rt::Shape>("t_css", 100, 0);
    auto holder = named("holder", 0, 0);
    auto underField = named("t_css", 100, 0);
    doc->addChild(field);
    doc->addChild(shape);
    doc->addChild(holder);
    holder->addChild(underField);
    MyAsCSS::managePlace(u"t_css");
    EXPECT_EQ(field->x(), 100);
    EXPECT_EQ(shape->x(), 100);
    EXPECT_DOUBLE_EQ(underField->x(), 100 * 1363.0 / 1024 - 169.5);
}

TEST_F(MyAsCSSLaidOut, TwoInstancesOfOneNameAndANameRegisteredTwice) {
    auto a = named("same", 0, 0);
    auto b = named("same", 1024, 0);
    doc->addChild(a);
    doc->addChild(b);
    MyAsCSS::managePlace(u"same", true, false);
    // 0 maps to the offset alone, and 1024 maps to 1363 - 169.5 = 1193.5.
    EXPECT_DOUBLE_EQ(a->x(), -169.5);
    EXPECT_DOUBLE_EQ(b->x(), 1193.5);
    // The first registration's flags hold: a later one asking for a stretch changes nothing.
    auto c = box("twice", 0, 0, 100, 50);
    doc->addChild(c);
    // With both flags false, the sprite neither moves nor stretches.
    MyAsCSS::managePlace(u"twice", false, false);
    MyAsCSS::managePlace(u"twice", true, true);
    EXPECT_EQ(c->x(), 0);
    EXPECT_EQ(c->width(), 100);
}

TEST_F(MyAsCSSLaidOut, LaterAdditionsAreLaidOutInsideTheAddingCall) {
    MyAsCSS::managePlace(u"main_title_css", true, false);
    MyAsCSS::managePlace(u"page_manager_css", true, false);
    auto title = named<rt::MovieClip>("main_title_css", 512, 0);
    doc->addChild(title);
    // The title lands at 512 * 1363 / 1024 - 169.5 = 512, since the centre of the authored width
    // maps onto itself.
    EXPECT_DOUBLE_EQ(title->x(), 512 * 1363.0 / 1024 - 169.5);
    // A subtree arriving whole: the registered sprite inside it is found.
    auto body = named("body", 10, 10);
    auto page = named<rt::MovieClip>("page_manager_css", 0, 100);
    body->addChild(page);
    doc->addChild(body);
    // Stage point (10, 110) maps to (10 * s - 169.5, 110); back in body's space.
    EXPECT_DOUBLE_EQ(page->x(), 10 * 1363.0 / 1024 - 169.5 - 10);
    EXPECT_DOUBLE_EQ(page->y(), 100);
    // An addition elsewhere does not lay the title out a second time.
    double x = title->x();
    doc->addChild(named("unrelated"));
    EXPECT_EQ(title->x(), x);
    // fullManage, too, leaves an already placed sprite where it is.
    MyAsCSS::fullManage();
    EXPECT_EQ(title->x(), x);
}

TEST_F(MyAsCSSLaidOut, RemovedAndAddedAgainIsLaidOutAgainFromWhereItStands) {
    MyAsCSS::managePlace(u"bar_css");
    auto bar = named("bar_css", 0, 0);
    doc->addChild(bar);
    EXPECT_DOUBLE_EQ(bar->x(), -169.5);
    doc->removeChild(bar.get());
    doc->addChild(bar);
    // The second add maps from -169.5, not from 0: about -225.6 - 169.5 = -395.1.
    EXPECT_DOUBLE_EQ(bar->x(), -169.5 * 1363.0 / 1024 - 169.5);
    // A whole subtree removed is forgotten too.
    auto holder = named("holder");
    auto inner = named("bar_css", 1024, 0);
    holder->addChild(inner);
    doc->addChild(holder);
    EXPECT_DOUBLE_EQ(inner->x(), 1193.5);
    doc->removeChild(holder.get());
    // x is set back to 0, so a result of -169.5, as for a first layout, shows that the whole
    // removed subtree was forgotten.
    inner->setX(0);
    doc->addChild(holder);
    EXPECT_DOUBLE_EQ(inner->x(), -169.5);
}

TEST_F(MyAsCSSLaidOut, NestedRegisteredSpritesOuterFirst) {
    MyAsCSS::managePlace(u"outer_css");
    MyAsCSS::managePlace(u"inner_css");
    auto outer = named("outer_css", 1024, 0);
    auto inner = named("inner_css", 100, 0);
    outer->addChild(inner);
    doc->addChild(outer);
    // Outer goes from 1024 to 1193.5. Inner then stands at stage x 1293.5, which maps to about
    // 1552.2, or about 358.7 in outer's space.
    double s = 1363.0 / 1024;
    EXPECT_DOUBLE_EQ(outer->x(), 1193.5);
    // The inner one is mapped from its stage place after the outer one moved.
    EXPECT_DOUBLE_EQ(inner->x(), (1193.5 + 100) * s - 169.5 - 1193.5);
}

TEST_F(MyAsCSSLaidOut, StretchTakesTheScreensShape) {
    MyAsCSS::managePlace(u"band_css", false, true);
    auto band = box("band_css", 0, 0, 1024, 100);
    doc->addChild(band);
    // Stretch without moving: x stays 0, and only the width takes the factor 1363 / 1024, applied
    // through scaleX.
    EXPECT_EQ(band->x(), 0);
    EXPECT_NEAR(band->width(), 1363, 1e-9);
    EXPECT_NEAR(band->height(), 100, 1e-9);
    EXPECT_NEAR(band->scaleX(), 1363.0 / 1024, 1e-12);

    MyAsCSS::managePlace(u"both_css", true, true);
    auto both = box("both_css", 512, 0, 200, 50);
    // scaleX 2 doubles the 200-wide drawing to 400 before the stretch, while x at the authored
    // centre 512 maps back to 512.
    both->setScaleX(2);
    doc->addChild(both);
    EXPECT_NEAR(both->width(), 400 * 1363.0 / 1024, 1e-9);
    EXPECT_DOUBLE_EQ(both->x(), 512 * 1363.0 / 1024 - 169.5);
}
