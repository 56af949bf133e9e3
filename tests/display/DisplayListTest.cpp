/*
 * Covers four things: the order and name lookup of children, the order of the added and removed
 * events, bounds and coordinate conversion under scaling, and which object the pointer hits. The
 * pointer tests run on a Player's stage, where hitTarget picks the object under a point and tap,
 * mouseDown and mouseUp send mouse events to it. Log records each event it hears as one line, so a
 * test can compare the whole sequence of events.
 */
#include <gtest/gtest.h>

#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/player/Player.h"

namespace {

// Each line is the event type, the target's name, "@", and the current target's name, then "on" or
// "off" for whether the target has a stage. "?" stands in where the target is not a display
// object.
struct Log : rt::Trackable {
    std::vector<std::string> lines;
    void on(rt::Event& e) {
        auto* t = e.target() ? e.target()->asDisplayObject() : nullptr;
        auto* c = e.currentTarget() ? e.currentTarget()->asDisplayObject() : nullptr;
        lines.push_back(rt::toUtf8(e.type()) + " " + (t ? rt::toUtf8(t->name()) : "?") + "@" +
                        (c ? rt::toUtf8(c->name()) : "?") + (t && t->stage() ? " on" : " off"));
    }
};

std::shared_ptr<rt::Sprite> named(const char* n) {
    auto s = rt::make<rt::Sprite>();
    s->setName(rt::u(n));
    return s;
}

}  // namespace

TEST(DisplayList, TreeOrderAndNames) {
    auto box = named("box");
    auto a = named("a"), b = named("b"), a2 = named("a");
    box->addChild(a);
    box->addChild(b);
    // a2 is put at index 0 with the same name as a, so it is the one getChildByName returns.
    box->addChildAt(a2, 0);
    EXPECT_EQ(box->getChildAt(0), a2.get());
    EXPECT_EQ(box->getChildByName(u"a"), a2.get());  // the lowest index wins
    EXPECT_EQ(box->getChildByName(u"zzz"), nullptr);
    // Adding a child that is already there moves it to the top and does not add it twice: the
    // count stays 3.
    box->addChild(a2);  // moves to the top
    EXPECT_EQ(box->getChildAt(2), a2.get());
    EXPECT_EQ(box->numChildren(), 3);
    EXPECT_THROW(box->addChild(nullptr), rt::TypeError);
    // Adding box into its own child a throws, and leaves a's parent as box.
    EXPECT_THROW(a->addChild(box), rt::ArgumentError);
    EXPECT_EQ(a->parent(), box.get());
    EXPECT_EQ(box->parent(), nullptr);
    EXPECT_EQ(box->stage(), nullptr);
}

// Listeners sit on the stage, on leaf and on inner, but not on box. The events show which ones
// bubble: added reaches the stage through box, while addedToStage is sent to leaf and to inner,
// each as its own target. Every event fires with the stage still set, shown as "on", and the stage
// is cleared only after removal.
TEST(DisplayList, AddAndRemoveEventsInOrderWithStageStillSet) {
    auto stage = rt::make<rt::Stage>();
    stage->setName(u"stage");
    auto box = named("box"), leaf = named("leaf"), inner = named("inner");
    leaf->addChild(inner);
    stage->addChild(box);
    Log log;
    for (auto* o : {static_cast<rt::DisplayObject*>(stage.get()), static_cast<rt::DisplayObject*>(leaf.get()),
                    static_cast<rt::DisplayObject*>(inner.get())}) {
        for (auto* t :
             {&rt::Event::ADDED, &rt::Event::REMOVED, &rt::Event::ADDED_TO_STAGE, &rt::Event::REMOVED_FROM_STAGE})
            o->addEventListener(*t, &log, &Log::on);
    }
    box->addChild(leaf);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"added leaf@leaf on", "added leaf@stage on",
                                                   "addedToStage leaf@leaf on", "addedToStage inner@inner on"}));
    log.lines.clear();
    box->removeChild(leaf.get());
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"removed leaf@leaf on", "removed leaf@stage on",
                                        "removedFromStage leaf@leaf on", "removedFromStage inner@inner on"}));
    EXPECT_EQ(leaf->parent(), nullptr);
    EXPECT_EQ(inner->stage(), nullptr);
}

TEST(DisplayList, BoundsCountInvisibleAndAlphaZeroAndWidthRescales) {
    auto stage = rt::make<rt::Stage>();
    auto s = rt::make<rt::Sprite>();
    stage->addChild(s);
    // The fill alpha is 0, yet the circle of radius 10 still gives a width of 20.
    s->graphics().beginFill(0, 0);
    s->graphics().drawCircle(0, 0, 10);
    s->graphics().endFill();
    EXPECT_DOUBLE_EQ(s->width(), 20);
    auto hidden = rt::make<rt::Shape>();
    hidden->graphics().beginFill(0xFF0000);
    hidden->graphics().drawRect(0, 0, 100, 40);
    hidden->setVisible(false);
    hidden->setX(50);
    s->addChild(hidden);
    // The hidden shape is at x 50 and 100 wide, and it still counts. Together with the circle's x
    // of -10, the width becomes 160.
    EXPECT_DOUBLE_EQ(s->width(), 160);  // -10 .. 150
    s->setX(100);
    s->setY(10);
    // 320 over a width of 160 gives scaleX 2. The y scale is left alone.
    s->setWidth(320);
    EXPECT_DOUBLE_EQ(s->scaleX(), 2);
    EXPECT_DOUBLE_EQ(s->scaleY(), 1);
    rt::Rectangle b = hidden->getBounds(stage.get());
    // x = 100 + 50 x 2 = 200, and the width is 100 x 2. The y of 10 is the sprite's, and the
    // height of 40 is unscaled.
    EXPECT_EQ(b, rt::Rectangle(200, 10, 200, 40));
    EXPECT_EQ(s->localToGlobal(rt::Point(0, 0)), rt::Point(100, 10));
    // (120 - 100) / 2 = 10.
    EXPECT_EQ(s->globalToLocal(rt::Point(120, 10)), rt::Point(10, 0));
    // With the shape flag false, the test uses bounds only, so the hidden shape at stage 200..400
    // across is hit at 250 and not at 150.
    EXPECT_TRUE(hidden->hitTestPoint(250, 30, false));
    EXPECT_FALSE(hidden->hitTestPoint(150, 30, false));
    // Alpha is kept as given, above 1 or below 0.
    s->setAlpha(1.25);
    EXPECT_EQ(s->alpha(), 1.25);
    s->setAlpha(-0.05);
    EXPECT_EQ(s->alpha(), -0.05);
    auto empty = rt::make<rt::Sprite>();
    empty->setWidth(50);  // nothing to scale: stays as it was
    EXPECT_EQ(empty->width(), 0);
    EXPECT_EQ(empty->scaleX(), 1);
}

TEST(DisplayList, PointerRoutingRespectsVisibilityMouseFlagsAndMasks) {
    rt::Player player;
    auto& stage = player.stage();
    auto button = named("button");
    button->graphics().beginFill(0x00FF00, 0);  // invisible fill still hits
    button->graphics().drawRect(0, 0, 100, 100);
    auto icon = rt::make<rt::Shape>();
    icon->graphics().beginFill(0);
    icon->graphics().drawRect(10, 10, 20, 20);
    button->addChild(icon);
    auto child = named("child");
    child->graphics().beginFill(0);
    child->graphics().drawRect(50, 50, 20, 20);
    button->addChild(child);
    stage.addChild(button);

    // The icon is a Shape under (15, 15), so the hit goes to the sprite that holds it. At (55,
    // 55), the child sprite is a target of its own.
    EXPECT_EQ(player.hitTarget(15, 15), button.get());  // a shape is not a target: its sprite is
    EXPECT_EQ(player.hitTarget(55, 55), child.get());
    // Turning off mouseChildren on the button, or mouseEnabled on the child, sends the hit to the
    // button. A hidden button lets the hit fall through to the stage.
    button->setMouseChildren(false);
    EXPECT_EQ(player.hitTarget(55, 55), button.get());
    button->setMouseChildren(true);
    child->setMouseEnabled(false);
    EXPECT_EQ(player.hitTarget(55, 55), button.get());
    child->setMouseEnabled(true);
    button->setVisible(false);
    EXPECT_EQ(player.hitTarget(55, 55), &stage);
    button->setVisible(true);

    auto mask = rt::make<rt::Shape>();
    mask->graphics().beginFill(0, 0);  // alpha 0 masks like an opaque fill
    mask->graphics().drawRect(0, 0, 40, 40);
    stage.addChild(mask);
    // The mask covers (0, 0, 40, 40), so (55, 55) falls through to the stage and (15, 15) still
    // hits the button.
    button->setMask(mask);
    EXPECT_EQ(player.hitTarget(55, 55), &stage);
    EXPECT_EQ(player.hitTarget(15, 15), button.get());
    EXPECT_TRUE(button->hitTestPoint(55, 55, false));  // masks do not change bounds

    Log log;
    button->addEventListener(rt::MouseEvent::CLICK, &log, &Log::on);
    stage.addEventListener(rt::MouseEvent::MOUSE_UP, &log, &Log::on);
    player.tap(15, 15);
    // The stage has no name here, hence "button@ ". mouseUp bubbles from the button to the stage
    // listener, and the click follows, sent to the button.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"mouseUp button@ on", "click button@button on"}));
    log.lines.clear();
    player.mouseDown(15, 15);
    // The press starts on the button and ends elsewhere. Only the stage's mouseUp is logged, and
    // no click.
    player.mouseUp(300, 300);  // released elsewhere: no click
    EXPECT_EQ(log.lines.size(), 1u);
}
