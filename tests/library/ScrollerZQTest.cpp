#include <gtest/gtest.h>

#include <cmath>

#include "ScrollerZQ.h"
#include "platform/art/ArtFile.h"
#include "platform/core/Trace.h"
#include "platform/display/ArtBuilder.h"
#include "platform/display/Stage.h"
#include "platform/player/Player.h"

namespace {

// Positions below were worked by hand from the vertical frame step, with F 10 and mu 0.6: the
// goal clamped to [bottom, top], then V = (V + (goal - y) / 10) * 0.6 and y += V, then a pin at
// the edge overshot with half the speed pointing back. In a 400-high window a 1000-high list
// has top 0 and bottom -600.

struct Events : rt::Trackable {
    std::vector<std::string> seen;
    void on(rt::Event& e) { seen.push_back(rt::toUtf8(e.type())); }
    int count(const std::string& type) const { return static_cast<int>(std::count(seen.begin(), seen.end(), type)); }
};

std::shared_ptr<rt::Sprite> rows(double w, double h) {
    auto list = rt::make<rt::Sprite>();
    list->setName(u"list");
    list->graphics().beginFill(0xeeeeee);
    list->graphics().drawRect(0, 0, w, h);
    return list;
}

// A page at (100, 50) on the stage holding a 400 by 400 scroller at its origin and a list.
struct Scroller : ::testing::Test {
    void build(double listW, double listH, bool horizontal = false, double W = 400, double H = 400) {
        doc = rt::make<rt::MovieClip>();
        doc->setName(u"root1");
        player.stage().addChild(doc);
        page = rt::make<rt::MovieClip>();
        page->setX(100);
        page->setY(50);
        doc->addChild(page);
        list = rows(listW, listH);
        page->addChild(list);
        {
            rt::TraceCapture cap;
            scroller = rt::make<ScrollerZQ>(W, H, -1, -1);
            construction = cap.traces();
        }
        page->addChild(scroller);
        for (const auto* t : {&ScrollerZQ::SCROLL_START_EV, &ScrollerZQ::SCROLL_STOP_EV, &ScrollerZQ::SCROLLING_EV})
            page->addEventListener(*t, &events, &Events::on);
        scroller->setUp(list.get(), horizontal, nullptr, nullptr, true);
    }
    // One frame; the list's y relative to the scroller.
    double frame() {
        player.tick();
        return list->y() - scroller->y();
    }
    // The same after each of n frames.
    std::vector<double> frames(int n) {
        std::vector<double> ys;
        for (int i = 0; i < n; ++i) ys.push_back(frame());
        return ys;
    }
    rt::Player player;
    std::shared_ptr<rt::MovieClip> doc, page;
    std::shared_ptr<rt::Sprite> list;
    std::shared_ptr<ScrollerZQ> scroller;
    std::vector<std::string> construction;
    Events events;
};

}  // namespace

TEST_F(Scroller, ConstructionMakesTheDefaultSkinAndSetUpMasksTheTarget) {
    rt::Player p;
    rt::TraceCapture cap;
    auto s = rt::make<ScrollerZQ>(300, 400);
    EXPECT_EQ(cap.traces(), std::vector<std::string>{"scroller height is : 400 vs 400"});
    EXPECT_FALSE(s->visible());
    EXPECT_EQ(s->numChildren(), 3);
    EXPECT_EQ(s->width(), 300);
    EXPECT_EQ(s->height(), 400);

    build(400, 1000);
    EXPECT_TRUE(scroller->visible());
    EXPECT_EQ(list->mask(), scroller.get());
    EXPECT_EQ(list->y(), scroller->y());
    ASSERT_TRUE(scroller->upBTN && scroller->dnBTN);
    EXPECT_EQ(scroller->upBTN->parent(), nullptr);
    EXPECT_FALSE(scroller->upBTN->visible());
    // The frame step shows the stand-ins once there is something to scroll.
    frame();
    EXPECT_TRUE(scroller->upBTN->visible());
    EXPECT_FALSE(scroller->dnBTN->visible());
}

TEST_F(Scroller, SpringFiguresFromRest) {
    build(400, 1000);
    // Take the list 300 units up and let it settle there.
    scroller->paiin();
    scroller->paiin();
    scroller->paiin();
    for (int i = 0; i < 400; ++i) frame();
    ASSERT_NEAR(frame(), -300, 1e-9);
    // The goal 100 units below: 6, then 9.24, then 10.6296 units per frame.
    scroller->bala();
    double before = list->y();
    std::vector<double> steps;
    for (int i = 0; i < 3; ++i) {
        frame();
        steps.push_back(list->y() - before);
        before = list->y();
    }
    EXPECT_NEAR(steps[0], 6, 1e-9);
    EXPECT_NEAR(steps[1], 9.24, 1e-9);
    EXPECT_NEAR(steps[2], 10.6296, 1e-9);
}

TEST_F(Scroller, DragFollowsTheFingerThenSpringsAndBouncesAtTheFarEdge) {
    build(400, 1000);
    events.seen.clear();
    player.mouseMove(150, 300);
    player.mouseDown(150, 300);
    EXPECT_TRUE(events.seen.empty());
    // The first move sends "scrolled", once per drag.
    player.mouseMove(150, 250);
    player.mouseMove(150, 200);
    EXPECT_EQ(events.seen, std::vector<std::string>{"scrolled"});

    // Frame by frame: the goal follows the pointer one to one from the press at 300 (-100,
    // -150), and is held at the bottom once the pointer takes it further (-700, -1200).
    const struct {
        double pointer, y;
    } drag[] = {{200, -6},           {150, -18.24},         {-400, -60.4896},
                {-900, -118.209984}, {-900, -181.74961536}, {-900, -244.9684172544}};
    for (const auto& f : drag) {
        player.mouseMove(150, f.pointer);
        EXPECT_NEAR(frame(), f.y, 1e-9) << f.pointer;
    }
    EXPECT_EQ(events.count("isScrolling"), 6);
    player.mouseUp(150, -900);
    EXPECT_EQ(events.seen.back(), "scrollStoped");
    EXPECT_EQ(events.count("scrolled"), 1);

    // After the release the list eases on toward the bottom; at the 21st frame it would pass
    // it and is pinned there, exactly, then moves back in with half its speed.
    const struct {
        int frame;
        double y;
    } settle[] = {{1, -304.2015933558},  {2, -357.4894034153}, {10, -568.8838252678}, {19, -599.5060851304},
                  {20, -599.9085502419}, {21, -600},           {22, -599.9259101843}, {23, -599.8859016838}};
    auto ys = frames(83);
    for (const auto& f : settle) EXPECT_NEAR(ys[f.frame - 1], f.y, 1e-9) << "frame " << f.frame;
    for (double y : ys) EXPECT_GE(y, -600);
    EXPECT_NEAR(list->y() - scroller->y(), -600, 1e-3);
    EXPECT_EQ(events.count("isScrolling"), 6);
}

TEST_F(Scroller, BounceAtTheStartEdgeHalvesTheSpeedInward) {
    build(400, 1000);
    scroller->paiin();
    scroller->paiin();
    for (int i = 0; i < 400; ++i) frame();
    ASSERT_NEAR(frame(), -200, 1e-9);
    // Goal back at the top, 200 above: the spring would pass it at the 25th frame (speed
    // 0.0972) and is pinned there with -0.0486, which takes it back in.
    scroller->bala();
    scroller->bala();
    const struct {
        int frame;
        double y;
    } bounce[] = {{1, -188}, {2, -169.52},           {3, -148.2608},        {24, -0.0641676584716},
                  {25, 0},   {26, -0.0291553492966}, {27, -0.0448992379168}};
    auto ys = frames(27);
    for (const auto& f : bounce) EXPECT_NEAR(ys[f.frame - 1], f.y, 1e-9) << "frame " << f.frame;
    for (double y : ys) EXPECT_LE(y, 0);
}

TEST_F(Scroller, TheFirstFingerDragsLikeThePointerAndASecondOneDoesNot) {
    build(400, 1000);
    player.touchBegin(7, 150, 300);
    player.touchBegin(8, 300, 300);
    player.touchMove(8, 300, 100);
    player.touchMove(7, 150, 250);
    // The goal 50 up: the first frame moves 50 / 10 * 0.6.
    EXPECT_NEAR(frame(), -3, 1e-9);
    player.touchEnd(8, 300, 100);
    EXPECT_EQ(events.count("scrollStoped"), 0);
    player.touchEnd(7, 150, 250);
    EXPECT_EQ(events.count("scrollStoped"), 1);
    EXPECT_EQ(events.count("scrolled"), 1);
}

TEST_F(Scroller, ADragPastTheStartKeepsTheGoalAtTheStart) {
    build(400, 1000);
    player.mouseMove(150, 100);
    player.mouseDown(150, 100);
    player.mouseMove(150, 300);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(frame(), 0);
    player.mouseUp(150, 300);
    EXPECT_EQ(frame(), 0);
}

TEST_F(Scroller, TargetsJustShorterAndShorterThanTheSlack) {
    // 10 shorter than the window: scrollable in principle, but bottom equals top.
    build(400, 390);
    player.mouseMove(150, 300);
    player.mouseDown(150, 300);
    player.mouseMove(150, 200);
    double y = frame();
    EXPECT_EQ(y, 0);
    EXPECT_EQ(events.count("isScrolling"), 1);
    EXPECT_TRUE(scroller->upBTN->visible() == false);
    player.mouseUp(150, 200);
}

TEST_F(Scroller, ATargetTooShortIsPinnedAndRefusesPresses) {
    build(400, 389.5);
    list->setY(-50);
    EXPECT_EQ(frame(), 0);
    EXPECT_FALSE(scroller->upBTN->visible());
    EXPECT_FALSE(scroller->dnBTN->visible());
    player.mouseMove(150, 300);
    player.mouseDown(150, 300);
    player.mouseMove(150, 100);
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(events.count("scrolled"), 0);
    EXPECT_EQ(events.count("isScrolling"), 0);
}

TEST_F(Scroller, PressesOutsideTheWindowOrBesideTheTargetStartNoDrag) {
    build(300, 1000);
    // Inside the list but below the window (the part the mask hides).
    player.mouseMove(150, 500);
    player.mouseDown(150, 500);
    player.mouseMove(150, 100);
    EXPECT_EQ(frame(), 0);
    player.mouseUp(150, 100);
    // Inside the window beside the list.
    player.mouseMove(450, 300);
    player.mouseDown(450, 300);
    player.mouseMove(450, 100);
    EXPECT_EQ(frame(), 0);
    player.mouseUp(450, 100);
    EXPECT_EQ(events.count("scrolled"), 0);
    EXPECT_EQ(events.count("scrollStoped"), 2);
}

TEST_F(Scroller, WheelStepsOverTheWindowOnly) {
    build(400, 1000);
    player.mouseWheel(150, 300, -3);
    EXPECT_EQ(events.seen, std::vector<std::string>{"isScrolling"});
    // 6, 9.24 and 10.6296 toward the goal 100 up.
    for (double y : {-6.0, -15.24, -25.8696}) EXPECT_NEAR(frame(), y, 1e-9);
    // Outside the window: nothing.
    player.mouseWheel(700, 300, -3);
    player.mouseWheel(150, 600, 5);
    EXPECT_EQ(events.count("isScrolling"), 1);
    // Delta 0 steps toward the start like a positive one; the step is 100 whatever the delta.
    player.mouseWheel(150, 300, -120);
    player.mouseWheel(150, 300, 0);
    player.mouseWheel(150, 300, 0);
    // Back toward the top while still moving up at 10.6296.
    for (double y : {-30.695184, -31.74882336, -30.4760775744}) EXPECT_NEAR(frame(), y, 1e-9);
    EXPECT_EQ(events.count("isScrolling"), 4);
}

TEST_F(Scroller, StepsBeyondTheEndAreClampedByTheStepRuleThenByTheFrame) {
    build(400, 1000);
    for (int i = 0; i < 9; ++i) scroller->paiin();
    // The step rule stops at top - max(h) + h / 2 = -800 and sets top - list height + 200,
    // -800; the frame step then holds the goal at the bottom, -600.
    for (double y : {-36.0, -91.44, -155.2176, -220.171104}) EXPECT_NEAR(frame(), y, 1e-9);
    for (int i = 0; i < 76; ++i) EXPECT_GE(frame(), -600);
    EXPECT_NEAR(frame(), -600, 1e-6);
}

TEST_F(Scroller, AReleaseAnywhereSendsScrollStopedAlsoWithoutADrag) {
    build(400, 1000);
    player.mouseMove(900, 700);
    player.mouseDown(900, 700);
    player.mouseUp(900, 700);
    player.tap(5, 5);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"scrollStoped", "scrollStoped"}));
}

TEST_F(Scroller, LockHoldsTheTargetAndUnlockAddsThePointerMovementSinceThePress) {
    build(400, 1000);
    scroller->lock();
    scroller->paiin();
    EXPECT_TRUE(events.seen.empty());
    player.mouseMove(150, 300);
    player.mouseDown(150, 300);
    player.mouseMove(150, 250);
    EXPECT_EQ(frame(), 0);
    player.mouseMove(150, 200);
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(events.count("isScrolling"), 0);
    scroller->unlock();
    // The whole 100 since the press at once: the first frame moves 6.
    EXPECT_NEAR(frame(), -6, 1e-9);
    player.mouseUp(150, 200);
    scroller->reset();
    EXPECT_EQ(list->y(), scroller->y());
}

TEST_F(Scroller, ButtonsScrollWhenBothAreGiven) {
    doc = rt::make<rt::MovieClip>();
    player.stage().addChild(doc);
    list = rows(400, 1000);
    doc->addChild(list);
    scroller = rt::make<ScrollerZQ>(400, 400);
    doc->addChild(scroller);
    auto next = rt::make<rt::Sprite>();
    next->graphics().beginFill(0);
    next->graphics().drawRect(500, 0, 20, 20);
    auto prev = rt::make<rt::Sprite>();
    prev->graphics().beginFill(0);
    prev->graphics().drawRect(500, 100, 20, 20);
    doc->addChild(next);
    doc->addChild(prev);
    scroller->setUp(list.get(), false, next.get(), prev.get(), true);
    EXPECT_EQ(scroller->upBTN.get(), next.get());
    EXPECT_FALSE(next->visible());
    player.tick();
    // At the start: the button toward the start hides, the one toward the end shows.
    EXPECT_TRUE(next->visible());
    EXPECT_FALSE(prev->visible());
    player.tap(510, 10);
    player.tick();
    EXPECT_NEAR(list->y(), -6, 1e-9);
    EXPECT_TRUE(prev->visible());
    // Back to the top: V = (-6 + 6 / 10) * 0.6.
    player.tap(510, 110);
    player.tick();
    EXPECT_NEAR(list->y(), -9.24, 1e-9);

    // Removal lets go of the buttons.
    doc->removeChild(scroller.get());
    EXPECT_FALSE(next->hasEventListener(rt::MouseEvent::MOUSE_DOWN));
    EXPECT_FALSE(prev->hasEventListener(rt::MouseEvent::MOUSE_DOWN));
}

TEST_F(Scroller, OneButtonAloneIsNotUsed) {
    doc = rt::make<rt::MovieClip>();
    player.stage().addChild(doc);
    list = rows(400, 1000);
    doc->addChild(list);
    scroller = rt::make<ScrollerZQ>(400, 400);
    doc->addChild(scroller);
    auto next = rt::make<rt::Sprite>();
    doc->addChild(next);
    scroller->setUp(list.get(), false, next.get(), nullptr, true);
    EXPECT_FALSE(next->hasEventListener(rt::MouseEvent::MOUSE_DOWN));
    EXPECT_NE(scroller->upBTN.get(), next.get());
    EXPECT_EQ(scroller->upBTN->parent(), nullptr);
    EXPECT_EQ(scroller->dnBTN->parent(), nullptr);
    EXPECT_FALSE(scroller->upBTN->visible());
}

TEST_F(Scroller, TakingItOutRunsTheRemovalTwiceAndLeavesNothingListening) {
    build(400, 1000);
    scroller->paiin();
    events.seen.clear();
    auto& stage = player.stage();
    // The scroller's "scrollStoped" bubbles from the scroller: listen on it directly.
    Events own;
    scroller->addEventListener(ScrollerZQ::SCROLL_STOP_EV, &own, &Events::on);
    page->removeChild(scroller.get());
    EXPECT_EQ(own.count("scrollStoped"), 2);
    for (const auto* t : {&rt::MouseEvent::MOUSE_DOWN, &rt::MouseEvent::MOUSE_UP, &rt::MouseEvent::MOUSE_MOVE,
                          &rt::MouseEvent::MOUSE_WHEEL})
        EXPECT_EQ(stage.listenerCount(*t), 0u) << rt::toUtf8(*t);
    EXPECT_FALSE(scroller->hasEventListener(rt::Event::ENTER_FRAME));
    double y = list->y();
    player.tick(5);
    EXPECT_EQ(list->y(), y);
    EXPECT_EQ(list->mask(), scroller.get());
}

TEST_F(Scroller, LeavingTheStageWithItsContainerRunsTheRemovalOnce) {
    build(400, 1000);
    Events own;
    scroller->addEventListener(ScrollerZQ::SCROLL_STOP_EV, &own, &Events::on);
    doc->removeChild(page.get());
    EXPECT_EQ(own.count("scrollStoped"), 1);
    EXPECT_EQ(player.stage().listenerCount(rt::MouseEvent::MOUSE_DOWN), 0u);
    // Off the stage, taking a child out of the scroller still runs the removal, without a stage.
    scroller->removeChildAt(0);
    EXPECT_EQ(own.count("scrollStoped"), 2);
}

TEST_F(Scroller, UseBeforeSetUpFailsOnTheMissingTarget) {
    auto s = rt::make<ScrollerZQ>(100, 100);
    EXPECT_THROW(s->lock(), rt::TypeError);
    EXPECT_THROW(s->reset(), rt::TypeError);
    EXPECT_THROW(s->bala(), rt::TypeError);
    EXPECT_THROW(s->paiin(), rt::TypeError);
    // Off the stage, setUp fails part-way on the stage.
    auto t = rows(100, 300);
    EXPECT_THROW(s->setUp(t.get()), rt::TypeError);
    EXPECT_THROW(s->setUp(nullptr), rt::TypeError);
}

TEST_F(Scroller, HorizontalRestingSendsScrollStopedEveryFrame) {
    build(1000, 400, true);
    events.seen.clear();
    player.tick(3);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"scrollStoped", "scrollStoped", "scrollStoped"}));
}

TEST_F(Scroller, HorizontalDragPastTheStartSpringsBackWithoutPinning) {
    build(1000, 400, true);
    EXPECT_EQ(list->x(), 0);
    player.mouseMove(200, 200);
    player.mouseDown(200, 200);
    player.mouseMove(300, 200);
    events.seen.clear();
    // Worked by hand: mu is 0.7 in this mode, the goal follows the pointer 100 to the right
    // with no clamp during the drag, and goes back to the scroller's x (0) at the release; the
    // motion events follow the speed: "scrolled" when it reaches 2, "scrollStoped" below.
    const struct {
        int frame;
        double x;
    } path[] = {{1, 7},
                {2, 18.41},
                {3, 32.1083},
                {4, 46.449529},
                {5, 53.23692227},
                {6, 54.2615130001},
                {15, 1.500143007687306},
                {16, -1.251917221751898},
                {19, -4.619802548532838},
                {20, -4.617200165996272},
                {30, 0.14889518012475633},
                {44, -0.01600167567105666}};
    int n = 0;
    for (const auto& f : path) {
        while (n < f.frame) {
            if (n == 4) player.mouseUp(300, 200);
            player.tick();
            ++n;
        }
        EXPECT_NEAR(list->x(), f.x, 1e-9) << "frame " << f.frame;
    }
    // Dragging: 7, 11.41, 13.6983, 14.3412 units a frame; released: 6.7874, then 1.0246 (at
    // rest), -3.0811 (moving again) and slower each frame, under 2 from the 17th frame on.
    std::vector<std::string> expected = {"isScrolling", "scrolled",     "isScrolling",  "isScrolling",
                                         "isScrolling", "scrollStoped", "scrollStoped", "scrolled"};
    expected.insert(expected.end(), 44 - 16, "scrollStoped");
    EXPECT_EQ(events.seen, expected);
}

TEST_F(Scroller, HorizontalMotionEventsByTheSpeed) {
    build(1000, 400, true);
    player.mouseMove(200, 200);
    player.mouseDown(200, 200);
    events.seen.clear();
    player.tick();
    // Dragging but not moving: at rest.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"isScrolling", "scrollStoped"}));
    events.seen.clear();
    player.mouseMove(50, 200);
    EXPECT_EQ(events.seen, std::vector<std::string>{"scrolled"});
    // A goal 150 to the left: the first frame's speed is 10.5, so the motion starts.
    events.seen.clear();
    player.tick();
    EXPECT_NEAR(list->x(), -10.5, 1e-9);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"isScrolling", "scrolled"}));
    events.seen.clear();
    player.tick();
    EXPECT_EQ(events.seen, std::vector<std::string>{"isScrolling"});
}

namespace {
const char* kSkinArt = R"(<art width="800" height="600" fps="10" document="Doc">
  <symbol name="Doc"/>
  <symbol name="Skin" class="ScrollerZQ">
    <child name="s" symbol="Area" y="0"/>
    <child name="su" symbol="Cap"/>
    <child name="sd" symbol="Cap"/>
  </symbol>
  <symbol name="Area"><rect width="200" height="300" fill="#000000" alpha="0"/></symbol>
  <symbol name="Cap"><rect width="50" height="10" fill="#ff0000"/></symbol>
</art>)";
}

TEST_F(Scroller, AnArtSkinFramesTheAreaBetweenItsEndPieces) {
    std::string err;
    auto art = rt::ArtFile::parse(kSkinArt, &err);
    ASSERT_TRUE(art) << err;
    player.useArt(std::move(*art));
    rt::TraceCapture cap;
    auto s = rt::make<ScrollerZQ>(999, 999);
    EXPECT_TRUE(cap.traces().empty());
    auto* area = s->getChildByName(u"s");
    auto* up = s->getChildByName(u"su");
    auto* down = s->getChildByName(u"sd");
    ASSERT_TRUE(area && up && down);
    EXPECT_EQ(up->width(), 200);
    EXPECT_EQ(up->y(), 10);
    EXPECT_EQ(area->y(), 10);
    EXPECT_EQ(area->height(), 280);
    EXPECT_EQ(down->y(), 290);
    EXPECT_EQ(down->width(), 200);
    // From the top of the moved start piece to the end of the far one.
    EXPECT_EQ(s->height(), 290);
}

TEST_F(Scroller, AnArtSkinWithoutItsEndPiecesCannotBeBuilt) {
    std::string err;
    auto text = std::string(kSkinArt);
    // The same area under the scroller's own linkage, without "su" and "sd".
    text.replace(text.find("<child name=\"su\" symbol=\"Cap\"/>"), 31, "");
    text.replace(text.find("<child name=\"sd\" symbol=\"Cap\"/>"), 31, "");
    auto art = rt::ArtFile::parse(text, &err);
    ASSERT_TRUE(art) << err;
    player.useArt(std::move(*art));
    EXPECT_THROW(rt::make<ScrollerZQ>(10, 10), rt::TypeError);
}
