/*
 * Scrolls a target behind a clip with easing. Input only moves a goal, Yn. Each ENTER_FRAME step
 * adds (Yn minus the target's position) / F to V, multiplies V by mu, and moves the target by V.
 * setUp picks vertical mode (doIt, down_fu, mov_fu) or horizontal mode (doIt2, down_fu2, mov_fu2)
 * and hooks the stage's mouse and wheel events plus optional buttons. A press over the target sets
 * mF and a release clears it; the wheel and buttons shift Yn by 100 through bala and paiin. pakon
 * undoes the listeners.
 */
#include "ScrollerZQ.h"

#include <algorithm>
#include <cmath>

#include "Obj.h"
#include "platform/core/Errors.h"
#include "platform/core/Number.h"
#include "platform/core/Trace.h"
#include "platform/display/Stage.h"

namespace {
std::shared_ptr<rt::MovieClip> skinPart(const rt::String& name, rt::DisplayObjectContainer* on) {
    rt::MovieClip* clip = Obj::get(name, on).as<rt::MovieClip>();
    return clip ? clip->sharedAs<rt::MovieClip>() : nullptr;
}
}  // namespace

ScrollerZQ::ScrollerZQ(double W, double H, double animF, double animMu) : rt::MovieClip(u"ScrollerZQ") {
    // -1 keeps the default F or mu; any other value, zero included, replaces it.
    if (animF != -1) F = animF;
    if (animMu != -1) mu = animMu;
    sMC = skinPart(u"s", this);
    suMC = skinPart(u"su", this);
    sdMC = skinPart(u"sd", this);
    // Without an "s" piece the scroller builds its own: a fully transparent W by H rectangle and
    // two empty end pieces. Example: W 300 and H 500, with ends of height 0, leave s 500 tall at y
    // 0 and sd at y 500.
    if (!sMC) {
        sMC = rt::make<rt::MovieClip>();
        sMC->graphics().beginFill(0, 0);
        sMC->graphics().drawRect(0, 0, W, H);
        addChild(sMC);
        rt::trace(u"scroller height is : " + rt::numberToString(sMC->height()) + u" vs " + rt::numberToString(H));
        suMC = rt::make<rt::MovieClip>();
        addChild(suMC);
        sdMC = rt::make<rt::MovieClip>();
        addChild(sdMC);
    }
    // A skin with "s" but without both end pieces cannot be used.
    rt::checked(sdMC.get(), "sd")->setAlpha(1);
    rt::checked(suMC.get(), "su")->setAlpha(1);
    sMC->setAlpha(1);
    // The end pieces keep their own size when the scroller is scaled.
    suMC->setScaleX(1 / scaleX());
    suMC->setScaleY(1 / scaleY());
    sdMC->setScaleX(1 / scaleX());
    sdMC->setScaleY(1 / scaleY());
    suMC->setX(0);
    suMC->setY(0);
    suMC->setWidth(sMC->width());
    // The body is shortened by both end pieces, so the body and the two ends keep the original
    // height.
    sMC->setHeight(sMC->height() - (suMC->height() + sdMC->height()));
    sdMC->setX(0);
    sdMC->setWidth(sMC->width());
    suMC->setY(suMC->y() + suMC->height());
    sMC->setY(sMC->y() + suMC->height());
    sdMC->setY(sdMC->y() + suMC->height());
    sdMC->setY(sMC->y() + sMC->height());
    setVisible(false);
}

rt::DisplayObject& ScrollerZQ::targetRef() const {
    return *rt::checked(target.get(), "target");
}
rt::DisplayObjectContainer& ScrollerZQ::parentRef() const {
    return *rt::checked(parent(), "parent");
}
rt::Stage& ScrollerZQ::stageRef() const {
    return *rt::checked(stage(), "stage");
}

void ScrollerZQ::setUp(rt::DisplayObject* targ, bool leftToRightFlag, rt::DisplayObject* nextBTN,
                       rt::DisplayObject* prevBTN, bool maskIt) {
    setVisible(true);
    rt::DisplayObject& t = *rt::checked(targ, "target");
    if (maskIt) t.setMask(sharedFromThis());
    // Both buttons are needed. Next moves the goal with paiin and previous with bala; if either is
    // missing, two new empty clips take their place so the visibility changes in doIt still have
    // objects.
    if (nextBTN && prevBTN) {
        nextBTN->addEventListener(rt::MouseEvent::MOUSE_DOWN, this,
                                  static_cast<void (ScrollerZQ::*)(rt::Event&)>(&ScrollerZQ::paiin));
        prevBTN->addEventListener(rt::MouseEvent::MOUSE_DOWN, this,
                                  static_cast<void (ScrollerZQ::*)(rt::Event&)>(&ScrollerZQ::bala));
        upBTN = nextBTN->sharedFromThis();
        dnBTN = prevBTN->sharedFromThis();
    } else {
        upBTN = rt::make<rt::MovieClip>();
        dnBTN = rt::make<rt::MovieClip>();
    }
    upBTN->setVisible(false);
    dnBTN->setVisible(false);
    // Horizontal mode: mu is forced to 0.7, s takes back the end pieces' height, the scroller
    // rises by the top piece's scaled height, and both ends turn 90 degrees. Yn then follows the
    // target's x.
    if (leftToRightFlag) {
        mu = 0.7;
        sMC->setHeight(sMC->height() + (suMC->height() + sdMC->height()));
        setY(y() - suMC->height() * scaleY());
        sdMC->setX(0);
        sdMC->setY(0);
        sdMC->setWidth(sMC->height());
        sdMC->setRotation(90);
        suMC->setWidth(sMC->height());
        suMC->setRotation(90);
        suMC->setX(sMC->width());
        suMC->setY(0);
        t.setY(y());
        Yn = t.x();
        addEventListener(rt::Event::ENTER_FRAME, this, &ScrollerZQ::doIt2);
        stageRef().addEventListener(rt::MouseEvent::MOUSE_DOWN, this, &ScrollerZQ::down_fu2);
    } else {
        // Sets the target's y to the scroller's y, which lines them up on screen when both share a
        // parent.
        t.setY(y());
        Yn = t.y();
        removeEventListener(rt::Event::ENTER_FRAME, this, &ScrollerZQ::doIt);
        addEventListener(rt::Event::ENTER_FRAME, this, &ScrollerZQ::doIt);
        stageRef().removeEventListener(rt::MouseEvent::MOUSE_DOWN, this, &ScrollerZQ::down_fu);
        stageRef().addEventListener(rt::MouseEvent::MOUSE_DOWN, this, &ScrollerZQ::down_fu);
    }
    // stageRef fails when the scroller is off the stage, so setUp needs the scroller to be on the
    // stage.
    stageRef().addEventListener(rt::MouseEvent::MOUSE_UP, this, &ScrollerZQ::removeMouseMoves);
    target = t.sharedFromThis();
    addEventListener(rt::Event::REMOVED, this, &ScrollerZQ::pakon);
    addEventListener(rt::Event::REMOVED_FROM_STAGE, this, &ScrollerZQ::pakon);
    stageRef().addEventListener(rt::MouseEvent::MOUSE_UP, this, &ScrollerZQ::up_fu);
    stageRef().addEventListener(rt::MouseEvent::MOUSE_WHEEL, this, &ScrollerZQ::manageDirection);
}

void ScrollerZQ::lock() {
    // The goal is pinned where the target stands and V is cleared, so unlock resumes without a
    // jump.
    Yn = targetRef().y();
    V = 0;
    isLocked = true;
}

void ScrollerZQ::unlock() {
    isLocked = false;
}

void ScrollerZQ::reset() {
    targetRef().setY(y());
    Yn = targetRef().y();
    V = 0;
}

bool ScrollerZQ::heardAlongPath(const rt::String& type) const {
    for (const rt::DisplayObject* o = this; o; o = o->parent())
        if (o->hasEventListener(type)) return true;
    return false;
}

void ScrollerZQ::doIt(rt::Event&) {
    if (isLocked) return;
    rt::DisplayObject& t = targetRef();
    // Sizes are measured once per step and again after anything that can change them: the
    // "isScrolling" listeners, and moving a target that lies inside the scroller. Measuring a
    // long list walks all its rows, so the step does not measure more often than that.
    double tallness = t.height();
    double windowHeight = height();
    const bool inside = contains(&t);
    auto top = [this] { return y(); };
    // Example: y 0, a window 500 tall and content 1200 tall give a bottom of -700, so Yn is kept
    // between -700 and 0.
    auto bottom = [&] { return y() + windowHeight - std::max(tallness, windowHeight); };
    // Example: content 300 tall in a 500-tall window fits once 300 plus DeltaD is under 500; it is
    // then pinned at the top with both buttons hidden.
    if (tallness + DeltaD < windowHeight) {
        t.setY(top());
        Yn = top();
        if (upBTN) {
            upBTN->setVisible(false);
            dnBTN->setVisible(false);
        }
        return;
    }
    if (upBTN) {
        upBTN->setVisible(true);
        dnBTN->setVisible(true);
    }
    if (mF) {
        // Only a listener of the event could have changed a size meanwhile.
        bool heard = heardAlongPath(SCROLLING_EV);
        dispatchEvent(ev3);
        if (heard) {
            tallness = t.height();
            windowHeight = height();
        }
        // While dragging, the goal moves by the change in the pointer's y in the parent since the
        // last step.
        Yn = Yn + (parentRef().mouseY() - lastMY);
        lastMY = parentRef().mouseY();
    }
    if (Yn >= top()) {
        Yn = top();
        if (dnBTN) dnBTN->setVisible(false);
    } else if (Yn <= bottom()) {
        Yn = bottom();
        if (upBTN) upBTN->setVisible(false);
    }
    // Example: V 0, the target at 0 and Yn at -100 give V = -100 / F * mu; the pull shrinks as the
    // target nears the goal.
    V = V + (Yn - t.y()) / F;
    V = V * mu;
    t.setY(t.y() + V);
    if (inside) windowHeight = height();
    // Past the top, the target is put back at the top and V points upward at half its size; past
    // the bottom, V points downward.
    if (t.y() > top()) {
        t.setY(top());
        V = -std::abs(V) * 0.5;
        if (inside) windowHeight = height();
    }
    if (t.y() < bottom()) {
        t.setY(bottom());
        V = std::abs(V) * 0.5;
    }
}

void ScrollerZQ::doIt2(rt::Event&) {
    if (isLocked) return;
    rt::DisplayObject& t = targetRef();
    double wide = t.width();
    double windowWidth = width();
    if (wide + DeltaD < windowWidth) return;
    double left = x();
    // Example: x 0, a window 500 wide and content 1500 wide give far = 500 - 1500 - 10 = -1010.
    double far = left + windowWidth - std::max(wide, windowWidth) - windowWidth / 50;
    // The ends are enforced only while not dragging, so a drag can go past them and the goal
    // returns to left or far after release.
    if (mF) {
        dispatchEvent(ev3);
        Yn = Yn + (parentRef().mouseX() - lastMX);
        lastMX = parentRef().mouseX();
    } else if (left < Yn) {
        Yn = left;
    } else if (Yn < far) {
        Yn = left - wide + windowWidth - windowWidth / 50;
    }
    V = V + (Yn - t.x()) / F;
    V = V * mu;
    t.setX(t.x() + V);
    // Below a fifth of DeltaD the target counts as still, and ev2 goes out on every such step; ev1
    // goes out once, when motion begins.
    if (std::abs(V) < DeltaD / 5) {
        movingFlag = false;
        dispatchEvent(ev2);
    } else if (!movingFlag) {
        movingFlag = true;
        dispatchEvent(ev1);
    }
}

void ScrollerZQ::down_fu(rt::MouseEvent&) {
    rt::DisplayObject* r = root();
    double px = r->mouseX(), py = r->mouseY();
    rt::DisplayObject& t = targetRef();
    // A drag starts only when the pointer is over the target and inside the scroller's bounding
    // box, and the content is tall enough to scroll. The press point becomes the base for the
    // first pointer change.
    if (t.hitTestPoint(px, py) && hitTestPoint(px, py, false) && t.height() + DeltaD >= height()) {
        // mov_fu removes itself after the first move, so ev1 goes out once per drag;
        // removeMouseMoves drops it if no move ever comes.
        stageRef().addEventListener(rt::MouseEvent::MOUSE_MOVE, this, &ScrollerZQ::mov_fu);
        mF = true;
        lastMY = parentRef().mouseY();
        lastMX = parentRef().mouseX();
    }
}

void ScrollerZQ::down_fu2(rt::MouseEvent&) {
    rt::DisplayObject* r = root();
    double px = r->mouseX(), py = r->mouseY();
    rt::DisplayObject& t = targetRef();
    if (t.hitTestPoint(px, py) && hitTestPoint(px, py, false) && t.width() + DeltaD >= width()) {
        stageRef().addEventListener(rt::MouseEvent::MOUSE_MOVE, this, &ScrollerZQ::mov_fu2);
        mF = true;
        lastMY = parentRef().mouseY();
        lastMX = parentRef().mouseX();
    }
}

void ScrollerZQ::mov_fu(rt::MouseEvent&) {
    dispatchEvent(ev1);
    stageRef().removeEventListener(rt::MouseEvent::MOUSE_MOVE, this, &ScrollerZQ::mov_fu);
}

void ScrollerZQ::mov_fu2(rt::MouseEvent&) {
    dispatchEvent(ev1);
    stageRef().removeEventListener(rt::MouseEvent::MOUSE_MOVE, this, &ScrollerZQ::mov_fu2);
}

void ScrollerZQ::removeMouseMoves(rt::MouseEvent&) {
    rt::Stage& s = stageRef();
    s.removeEventListener(rt::MouseEvent::MOUSE_MOVE, this, &ScrollerZQ::mov_fu);
    s.removeEventListener(rt::MouseEvent::MOUSE_MOVE, this, &ScrollerZQ::mov_fu2);
}

void ScrollerZQ::up_fu(rt::MouseEvent&) {
    dispatchEvent(ev2);
    mF = false;
}

void ScrollerZQ::manageDirection(rt::MouseEvent& e) {
    rt::DisplayObject* r = root();
    // Only a wheel turn over the scroller's bounding box counts; a negative delta calls paiin,
    // which lowers Yn by 100.
    if (hitTestPoint(r->mouseX(), r->mouseY(), false)) {
        if (e.delta < 0)
            paiin();
        else
            bala();
    }
}

void ScrollerZQ::clampStep() {
    double top = y();
    double tall = targetRef().height();
    // Example: y 0, a window 500 tall and content 1200 tall. A goal above 0 returns to 0, and one
    // below -950 becomes -950, half a window past the -700 that doIt clamps it to on the next
    // step.
    if (top < Yn)
        Yn = top;
    else if (Yn < top - std::max(tall, height()) + height() / 2)
        Yn = top - tall + height() / 2;
}

void ScrollerZQ::bala() {
    if (isLocked) return;
    Yn = Yn + 100;
    dispatchEvent(ev3);
    clampStep();
}

void ScrollerZQ::bala(rt::Event&) {
    bala();
}

void ScrollerZQ::paiin() {
    if (isLocked) return;
    dispatchEvent(ev3);
    Yn = Yn - 100;
    clampStep();
}

void ScrollerZQ::paiin(rt::Event&) {
    paiin();
}

void ScrollerZQ::pakkCh() {
    if (upBTN) {
        upBTN->removeEventListener(rt::MouseEvent::MOUSE_DOWN, this,
                                   static_cast<void (ScrollerZQ::*)(rt::Event&)>(&ScrollerZQ::paiin));
        dnBTN->removeEventListener(rt::MouseEvent::MOUSE_DOWN, this,
                                   static_cast<void (ScrollerZQ::*)(rt::Event&)>(&ScrollerZQ::bala));
    }
}

void ScrollerZQ::pakkCh2(rt::Event&) {}

void ScrollerZQ::pakon(rt::Event&) {
    pakkCh();
    // A scroller already off the stage (its listeners there went at REMOVED_FROM_STAGE) has
    // nothing to drop from a stage.
    rt::Stage* s = stage();
    if (s) s->removeEventListener(rt::MouseEvent::MOUSE_WHEEL, this, &ScrollerZQ::manageDirection);
    // The stage is read again after ev2, since a listener of ev2 may take the scroller off the
    // stage.
    dispatchEvent(ev2);
    removeEventListener(rt::Event::ENTER_FRAME, this, &ScrollerZQ::doIt);
    removeEventListener(rt::Event::ENTER_FRAME, this, &ScrollerZQ::doIt2);
    s = stage();
    if (s) {
        s->removeEventListener(rt::MouseEvent::MOUSE_DOWN, this, &ScrollerZQ::down_fu);
        s->removeEventListener(rt::MouseEvent::MOUSE_DOWN, this, &ScrollerZQ::down_fu2);
        s->removeEventListener(rt::MouseEvent::MOUSE_UP, this, &ScrollerZQ::up_fu);
        s->removeEventListener(rt::MouseEvent::MOUSE_MOVE, this, &ScrollerZQ::mov_fu);
        s->removeEventListener(rt::MouseEvent::MOUSE_MOVE, this, &ScrollerZQ::mov_fu2);
        s->removeEventListener(rt::MouseEvent::MOUSE_UP, this, &ScrollerZQ::removeMouseMoves);
    }
}
