#include <gtest/gtest.h>

#include <cmath>

#include "myMultiTouch/zoomer.h"
#include "platform/core/Number.h"
#include "platform/core/Trace.h"
#include "platform/player/Player.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/Multitouch.h"
#include "platform/system/NativeApplication.h"

using myMultiTouch::zoomer;

namespace {

struct ZoomEvents : rt::Trackable {
    std::vector<std::string> seen;
    void on(rt::Event& e) { seen.push_back(rt::toUtf8(e.type())); }
    int count(const std::string& type) const { return static_cast<int>(std::count(seen.begin(), seen.end(), type)); }
};

// Positions below were worked by hand from the frame step for a clip registered at its parent's
// origin with the rectangle (0, 0, 800, 600): the target follows the centre, a change of scale
// shifts current and target about the centre, both are clamped to [-800 (s - 1), 0] in x and
// [-600 (s - 1), 0] in y at scale s, the shown position covers half the distance to the target,
// and the clip is written at the shown position rounded, halves upward (-612.5 gives -612).

// The page area at the stage origin holding an 800 by 600 page body registered at its origin.
struct Zoom : ::testing::Test {
    void SetUp() override {
        doc = rt::make<rt::MovieClip>();
        player.stage().addChild(doc);
        area = rt::make<rt::MovieClip>();
        doc->addChild(area);
        body = box(800, 600);
        area->addChild(body);
        player.stage().addEventListener(zoomer::EVENT_ZOOM_STARTS, &events, &ZoomEvents::on);
        player.stage().addEventListener(zoomer::EVENT_ZOOM_STOPED, &events, &ZoomEvents::on);
    }
    static std::shared_ptr<rt::MovieClip> box(double w, double h) {
        auto c = rt::make<rt::MovieClip>();
        c->graphics().beginFill(0x224466);
        c->graphics().drawRect(0, 0, w, h);
        return c;
    }
    void registerBody() {
        rt::TraceCapture quiet;
        zoomer::zoomAct(body.get(), rt::Rectangle(0, 0, body->width(), body->height()));
    }
    rt::Player player;
    std::shared_ptr<rt::MovieClip> doc, area, body;
    ZoomEvents events;
};

}  // namespace

TEST_F(Zoom, EveryRegistrationAnnouncesTheBetaAndNeedsGestureSupport) {
    rt::DeviceProfile flat = rt::DeviceProfile::desktop();
    flat.gestureEvents = false;
    rt::DeviceProfile::use(flat);
    rt::TraceCapture cap;
    body->setX(5);
    zoomer::zoomAct(body.get(), rt::Rectangle(0, 0, 800, 600));
    EXPECT_EQ(cap.traces(),
              (std::vector<std::string>{"Beta version of zoomer is activated", "gesture is not supporting"}));
    EXPECT_EQ(rt::Multitouch::inputMode(), rt::MultitouchInputMode::GESTURE);
    zoomer::resetZoom(body.get());
    EXPECT_EQ(body->x(), 5);
    EXPECT_FALSE(player.stage().hasEventListener(rt::TouchEvent::TOUCH_BEGIN));

    rt::DeviceProfile::use(rt::DeviceProfile::phone());
    cap.clear();
    zoomer::zoomAct(body.get(), rt::Rectangle(0, 0, 800, 600));
    zoomer::zoomAct(body.get(), rt::Rectangle(0, 0, 800, 600));
    EXPECT_EQ(cap.traces(),
              (std::vector<std::string>{"Beta version of zoomer is activated", "Beta version of zoomer is activated"}));
    EXPECT_EQ(rt::Multitouch::inputMode(), rt::MultitouchInputMode::TOUCH_POINT);
    EXPECT_EQ(player.stage().listenerCount(rt::TouchEvent::TOUCH_BEGIN), 1u);
    EXPECT_EQ(player.stage().listenerCount(rt::Event::ENTER_FRAME), 1u);
    zoomer::resetZoom(body.get());
    EXPECT_EQ(body->x(), 0);
    EXPECT_EQ(zoomer::isSupport(), rt::Multitouch::supportsTouchEvents());
}

TEST_F(Zoom, AtScaleOneAOneFingerDragDoesNotMoveTheBody) {
    registerBody();
    player.touchBegin(1, 100, 100);
    for (int i = 1; i <= 5; ++i) {
        player.touchMove(1, 100 + 40 * i, 100 + 30 * i);
        player.tick();
        EXPECT_EQ(body->x(), 0);
        EXPECT_EQ(body->y(), 0);
    }
    player.touchEnd(1, 300, 250);
    EXPECT_EQ(events.seen, std::vector<std::string>{"zoomingStoped"});
}

TEST_F(Zoom, PinchAboutTheMidpointUpToTheMaximum) {
    registerBody();
    player.touchBegin(1, 300, 300);
    player.tick();
    player.touchBegin(2, 400, 300);
    EXPECT_EQ(events.seen, std::vector<std::string>{"zoomStarted"});
    // The tick after a finger comes measures neither movement nor ratio.
    player.tick();
    EXPECT_EQ(body->scaleX(), 1);
    EXPECT_EQ(body->x(), 0);

    // Distance 100 -> 200 (ratio 2), centre (350, 300) -> (400, 300).
    player.touchMove(2, 500, 300);
    player.tick();
    // target x = 50, then the pivot shift (50 - 400) * (2 - 1) = -350 on both current and
    // target, y likewise (0 - 300); the shown position eases halfway: (-325, -300).
    EXPECT_EQ(body->scaleX(), 2);
    EXPECT_EQ(body->scaleY(), 2);
    EXPECT_EQ(body->x(), -325);
    EXPECT_EQ(body->y(), -300);
    EXPECT_EQ(events.count("zoomStarted"), 2);

    // Distance 200 -> 400 asks for 4: held at 3. Target -300 + 100 = -200, then the pivot
    // shift of the ratio 3 / 2 about (500, 300): (-200 - 500) * 0.5 = -350 in x and
    // (-300 - 300) * 0.5 = -300 in y. Current (-675, -600), target (-550, -600): shown -612.5.
    player.touchMove(2, 700, 300);
    player.tick();
    EXPECT_EQ(body->scaleX(), 3);
    EXPECT_EQ(body->x(), -612);
    EXPECT_EQ(body->y(), -600);
    // Once held at 3 the pivot shift stops: only the drag of the centre (100 to the right)
    // moves the target, to -450, and the shown position halves the distance each tick.
    player.touchMove(2, 900, 300);
    player.tick();
    EXPECT_EQ(body->scaleX(), 3);
    EXPECT_EQ(body->x(), -531);  // -531.25
    EXPECT_EQ(body->y(), -600);
    for (double x : {-491.0, -470.0, -460.0}) {  // -490.625, -470.3125, -460.15625
        player.tick();
        EXPECT_EQ(body->x(), x);
    }
}

TEST_F(Zoom, PanAtTheScaleReachedClampedToTheMonitorRectangle) {
    registerBody();
    // Zoom to 2 about a centre near the body's top-left corner.
    player.touchBegin(1, 0, 0);
    player.touchBegin(2, 100, 0);
    player.tick();
    player.tick();
    player.touchMove(2, 200, 0);
    player.tick();
    // Target 50, pivot shift (50 - 100) * 1 = -50: current -50, target 0, shown -25.
    EXPECT_EQ(body->scaleX(), 2);
    EXPECT_EQ(body->x(), -25);
    // Lifting one of the two fingers sends "zoomingStoped" at once; the next tick measures
    // nothing (but the easing goes on: -12.5), and then the remaining finger drags the body.
    events.seen.clear();
    player.touchEnd(2, 200, 0);
    EXPECT_EQ(events.seen, std::vector<std::string>{"zoomingStoped"});
    player.tick();
    EXPECT_EQ(body->x(), -12);
    struct Step {
        double px, py;  // the finger
        double x, y;    // the body written
    };
    auto drag = [&](int id, std::initializer_list<Step> steps) {
        for (const Step& s : steps) {
            player.touchMove(id, s.px, s.py);
            player.tick();
            EXPECT_EQ(body->x(), s.x) << s.px << "," << s.py;
            EXPECT_EQ(body->y(), s.y) << s.px << "," << s.py;
        }
    };
    // Right and down: the target is held at the rectangle's origin, and the body eases there.
    drag(1, {{100, 100, -6, 0},
             {300, 300, -3, 0},
             {300, 300, -2, 0},
             {300, 300, -1, 0},
             {300, 300, 0, 0},
             {300, 300, 0, 0}});
    // Left and up with a new finger low on the body: held where the scaled body's right and
    // bottom edges meet the rectangle's, at (-800, -600).
    player.touchEnd(1, 300, 300);
    player.tick();  // no finger: the point tested is (-1, 300), off the body
    player.touchBegin(3, 1500, 1100);
    player.tick();  // a new gesture starts from rest
    EXPECT_EQ(body->x(), 0);
    drag(3, {{1000, 800, -250, -150},
             {500, 400, -525, -375},
             {100, 100, -663, -487},    // -662.5, -487.5
             {-300, -200, -731, -544},  // -731.25, -543.75
             {-500, -400, -766, -572},  // -765.625, -571.875
             {-700, -550, -783, -586},  // -782.8125, -585.9375
             {-700, -550, -791, -593},
             {-700, -550, -796, -596},
             {-700, -550, -798, -598},
             {-700, -550, -799, -599},
             {-700, -550, -799, -600},  // -799.51171875, -599.6337890625
             {-700, -550, -800, -600}});
}

TEST_F(Zoom, AThirdFingerOnlyCostsOneUnmeasuredTickEachWay) {
    registerBody();
    player.touchBegin(1, 300, 300);
    player.touchBegin(2, 400, 300);
    player.tick();
    player.tick();
    player.touchBegin(3, 50, 50);
    player.touchMove(2, 500, 300);
    player.tick();
    EXPECT_EQ(body->scaleX(), 1);
    player.touchMove(2, 600, 300);
    player.tick();
    // Distance 200 -> 300 between the first two fingers: the third does not count.
    EXPECT_DOUBLE_EQ(body->scaleX(), 1.5);
    player.touchEnd(3, 50, 50);
    EXPECT_EQ(events.count("zoomingStoped"), 0);
    player.touchMove(2, 900, 300);
    player.tick();
    EXPECT_DOUBLE_EQ(body->scaleX(), 1.5);
    player.touchMove(2, 1200, 300);
    player.tick();
    // 600 -> 900.
    EXPECT_DOUBLE_EQ(body->scaleX(), 2.25);
}

TEST_F(Zoom, LiftingTheLastFingerFreezesAClipThatDoesNotReachTheLeftEdgeOfTheStage) {
    area->setX(100);
    registerBody();
    // Zoom to 2 about a centre near the left: the body moves left a little, easing still to do.
    player.touchBegin(1, 150, 300);
    player.touchBegin(2, 250, 300);
    player.tick();
    player.tick();
    player.touchMove(2, 350, 300);
    player.tick();
    // target 50, pivot shift (150 - 250) * 1 = -100: current -100, target -50, shown -75.
    EXPECT_EQ(body->x(), -75);
    player.touchEnd(2, 350, 300);
    player.touchEnd(1, 150, 300);
    // Its box starts at stage x 25: the point (-1, 300) is not on it, so it stands still.
    player.tick(3);
    EXPECT_EQ(body->x(), -75);
    // The next gesture over it lets it ease the rest of the way.
    player.touchBegin(1, 500, 300);
    player.tick();
    EXPECT_EQ(body->x(), rt::mathRound(-62.5));
}

TEST_F(Zoom, AZoomedClipReachingTheStagesLeftEdgeGoesOnEasingAfterTheLastFinger) {
    registerBody();
    player.touchBegin(1, 700, 300);
    player.touchBegin(2, 800, 300);
    player.tick();
    player.tick();
    player.touchMove(2, 900, 300);
    player.tick();
    // Target 50, pivot shift (50 - 800) * 1 = -750: current -750, target -700, shown -725.
    EXPECT_EQ(body->x(), -725);
    player.touchEnd(2, 900, 300);
    player.touchEnd(1, 700, 300);
    // The body now spans stage x -725 to 875, so (-1, 300) is on it: it eases on to -700.
    for (double x : {-712.0, -706.0, -703.0, -702.0, -701.0, -700.0, -700.0}) {  // -712.5, -706.25, ...
        player.tick();
        EXPECT_EQ(body->x(), x);
    }
}

TEST_F(Zoom, TwoClipsUnderTheCentreMoveAndScaleAlike) {
    auto second = box(800, 600);
    area->addChild(second);
    registerBody();
    {
        rt::TraceCapture quiet;
        zoomer::zoomAct(second.get(), rt::Rectangle(0, 0, 800, 600));
    }
    player.touchBegin(1, 300, 300);
    player.touchBegin(2, 400, 300);
    player.tick(2);
    player.touchMove(2, 500, 300);
    player.tick();
    player.touchMove(1, 250, 250);
    player.tick();
    EXPECT_EQ(body->scaleX(), second->scaleX());
    EXPECT_EQ(body->x(), second->x());
    EXPECT_EQ(body->y(), second->y());
    EXPECT_NE(body->x(), 0);
}

TEST_F(Zoom, ResetPutsTheBodyBackAndLeavesTheFingers) {
    registerBody();
    player.touchBegin(1, 300, 300);
    player.touchBegin(2, 400, 300);
    player.tick(2);
    player.touchMove(2, 500, 300);
    player.tick();
    zoomer::LockTarget(body.get());
    zoomer::resetZoom(body.get());
    EXPECT_EQ(body->x(), 0);
    EXPECT_EQ(body->y(), 0);
    EXPECT_EQ(body->scaleX(), 1);
    EXPECT_EQ(body->scaleY(), 1);
    // Unlocked, and the two fingers still pinch from where they are.
    player.touchMove(2, 700, 300);
    player.tick();
    EXPECT_DOUBLE_EQ(body->scaleX(), 2);
    EXPECT_EQ(events.count("zoomingStoped"), 0);
}

TEST_F(Zoom, GoingToTheBackgroundForgetsTheFingersWithoutAnEvent) {
    registerBody();
    player.touchBegin(1, 300, 300);
    player.touchBegin(2, 400, 300);
    player.tick(2);
    events.seen.clear();
    rt::Event deactivate(rt::Event::DEACTIVATE);
    rt::NativeApplication::nativeApplication().dispatchEvent(deactivate);
    EXPECT_TRUE(events.seen.empty());
    // Moves of forgotten fingers are ignored; their ends still report fewer than two.
    player.touchMove(2, 800, 300);
    player.tick(2);
    EXPECT_EQ(body->scaleX(), 1);
    player.touchEnd(2, 800, 300);
    EXPECT_EQ(events.seen, std::vector<std::string>{"zoomingStoped"});
}

TEST_F(Zoom, AClipRegisteredAtHalfScaleIsWrittenAtOneWithoutAShift) {
    body->setScaleX(0.5);
    body->setScaleY(0.5);
    registerBody();
    EXPECT_EQ(body->scaleX(), 0.5);
    player.touchBegin(1, 100, 100);
    player.tick();
    EXPECT_EQ(body->scaleX(), 1);
    EXPECT_EQ(body->scaleY(), 1);
    EXPECT_EQ(body->x(), 0);
    EXPECT_EQ(body->y(), 0);
}

TEST_F(Zoom, EveryTickThatMovesTheBodyMoreThanOneUnitSendsZoomStarted) {
    registerBody();
    player.touchBegin(1, 300, 300);
    player.touchBegin(2, 400, 300);
    player.tick(2);
    player.touchMove(2, 600, 300);
    events.seen.clear();
    std::vector<double> xs;
    for (int i = 0; i < 12; ++i) {
        double before = body->x(), beforeY = body->y();
        size_t n = events.seen.size();
        player.tick();
        bool moved = std::abs(body->x() - before) > 1 || std::abs(body->y() - beforeY) > 1;
        EXPECT_EQ(events.seen.size() - n, moved ? 1u : 0u) << "tick " << i;
        xs.push_back(body->x());
    }
    EXPECT_GE(events.count("zoomStarted"), 3);
    EXPECT_EQ(xs.back(), xs[xs.size() - 2]);
}

TEST_F(Zoom, ALockedClipIsLeftAloneAndMissesTheGesture) {
    registerBody();
    player.touchBegin(1, 300, 300);
    player.touchBegin(2, 400, 300);
    player.tick(2);
    zoomer::LockTarget(body.get());
    player.touchMove(2, 600, 300);
    player.tick(3);
    EXPECT_EQ(body->scaleX(), 1);
    zoomer::unLockTarget(body.get());
    player.tick();
    EXPECT_EQ(body->scaleX(), 1);
    player.touchMove(2, 700, 300);
    player.tick();
    EXPECT_DOUBLE_EQ(body->scaleX(), 400.0 / 300);
    // Locks of clips never registered are ignored.
    auto stranger = box(10, 10);
    zoomer::LockTarget(stranger.get());
    zoomer::unLockTarget(stranger.get());
    zoomer::resetZoom(stranger.get());
}

TEST_F(Zoom, AxisSwitches) {
    registerBody();
    // Zoomed to 2 first so that there is room to move.
    player.touchBegin(1, 0, 0);
    player.touchBegin(2, 100, 0);
    player.tick(2);
    player.touchMove(2, 200, 0);
    player.tick(8);
    player.touchEnd(2, 200, 0);
    player.touchEnd(1, 0, 0);
    player.tick(2);
    player.touchBegin(3, 400, 1000);
    player.tick();
    double x = body->x(), y = body->y();
    // X off (and scaling off): a drag moves y only.
    zoomer::deactiveXMoving();
    player.touchMove(3, 200, 700);
    player.tick(6);
    EXPECT_EQ(body->x(), x);
    EXPECT_LT(body->y(), y - 100);
    // Both axes on again: scaling is on whatever its own switch says.
    zoomer::deactiveXMoving(true, false);
    player.touchBegin(4, 500, 700);
    player.tick();
    player.touchMove(4, 800, 700);
    player.tick();
    EXPECT_DOUBLE_EQ(body->scaleX(), 3);
    // One axis off with scaling allowed: the pinch still scales.
    zoomer::deactiveYMoving(false, true);
    player.touchMove(4, 650, 700);
    player.tick();
    EXPECT_DOUBLE_EQ(body->scaleX(), 3 * 450.0 / 600);
    // One axis off and scaling off: it does not.
    zoomer::deactiveYMoving(false, false);
    player.touchMove(4, 500, 700);
    player.tick();
    EXPECT_DOUBLE_EQ(body->scaleX(), 3 * 450.0 / 600);
}

TEST_F(Zoom, LeavingTheStageUnregistersAndForgetsTheFingers) {
    auto second = box(800, 600);
    area->addChild(second);
    registerBody();
    {
        rt::TraceCapture quiet;
        zoomer::zoomAct(second.get(), rt::Rectangle(0, 0, 800, 600));
    }
    player.touchBegin(1, 300, 300);
    player.touchBegin(2, 400, 300);
    player.tick(2);
    area->removeChild(body.get());
    // The fingers are gone: moving them pinches nothing.
    player.touchMove(2, 600, 300);
    player.tick(2);
    EXPECT_EQ(second->scaleX(), 1);
    // The clip behind took its place and still works.
    player.touchBegin(3, 300, 300);
    player.touchBegin(4, 400, 300);
    player.tick(2);
    player.touchMove(4, 500, 300);
    player.tick();
    EXPECT_EQ(second->scaleX(), 2);
    // Back on the stage the removed clip is not zoomed again without a new registration.
    area->addChild(body);
    player.touchMove(4, 600, 300);
    player.tick();
    EXPECT_EQ(body->scaleX(), 1);
    EXPECT_DOUBLE_EQ(second->scaleX(), 2 * 300.0 / 200);
    // The stage listeners stay for the run.
    EXPECT_EQ(player.stage().listenerCount(rt::TouchEvent::TOUCH_BEGIN), 1u);
    EXPECT_EQ(player.stage().listenerCount(rt::Event::ENTER_FRAME), 1u);
}

TEST_F(Zoom, RegisteringAgainKeepsThePlaceAndTakesThePresentState) {
    registerBody();
    body->setX(-40);
    body->setScaleX(2);
    registerBody();
    player.touchBegin(1, 100, 100);
    player.tick();
    // Registered at x -40: the written position adds that registration point.
    EXPECT_EQ(body->scaleX(), 2);
    EXPECT_EQ(body->x(), -80);
}

TEST_F(Zoom, FingersOnOnePointKeepEverythingFinite) {
    registerBody();
    player.touchBegin(1, 300, 300);
    player.touchBegin(2, 300, 300);
    player.tick(3);
    EXPECT_EQ(body->scaleX(), 1);
    player.touchMove(2, 400, 300);
    player.tick();
    // From a distance of 0: an infinite ratio, held at the maximum.
    EXPECT_EQ(body->scaleX(), 3);
    player.touchMove(2, 300, 300);
    player.tick();
    EXPECT_EQ(body->scaleX(), 1);
    player.tick(3);
    EXPECT_TRUE(std::isfinite(body->x()));
    EXPECT_TRUE(std::isfinite(body->y()));
    EXPECT_EQ(body->scaleX(), 1);
}
