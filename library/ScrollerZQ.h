#pragma once
#include <limits>
#include <memory>

#include "platform/display/MovieClip.h"
#include "platform/events/MouseEvent.h"

// A clip that scrolls another display object, its target, inside a window: it masks the
// target with its own drawn area and moves it with the finger, the wheel and two optional
// buttons, easing it every frame toward a goal with a damped spring. The vertical mode pins
// the target at the window's edges with a small bounce back; the horizontal mode has softer
// bounds and no bounce. The target shares the scroller's parent (its coordinates are compared
// with the scroller's directly).
class ScrollerZQ : public rt::MovieClip {
public:
    inline static const rt::String SCROLL_START_EV = u"scrolled";
    inline static const rt::String SCROLL_STOP_EV = u"scrollStoped";
    inline static const rt::String SCROLLING_EV = u"isScrolling";

    // W by H is the default scroll area (used when the art gives no "s" child); animF and
    // animMu replace the spring divisor and the damping unless they are -1. Hidden until setUp.
    ScrollerZQ(double W, double H, double animF = -1, double animMu = -1);

    // Attaches the target (which must not be null) and, when both are given, the buttons that
    // scroll toward the end (nextBTN) and toward the start (prevBTN); masks the target when
    // asked. The scroller must be on the stage.
    void setUp(rt::DisplayObject* targ, bool leftToRightFlag = false, rt::DisplayObject* nextBTN = nullptr,
               rt::DisplayObject* prevBTN = nullptr, bool maskIt = true);
    // The target stops where it is, and nothing moves it until unlock.
    void lock();
    void unlock();
    // The target back to the start, at rest.
    void reset();
    // One step of 100 units toward the start (bala) or toward the end (paiin).
    void bala();
    void bala(rt::Event& e);
    void paiin();
    void paiin(rt::Event& e);
    // Lets go of the buttons.
    void pakkCh();
    void pakkCh2(rt::Event& e);

    // The buttons toward the end and toward the start, or hidden stand-ins.
    std::shared_ptr<rt::DisplayObject> upBTN;
    std::shared_ptr<rt::DisplayObject> dnBTN;

private:
    void doIt(rt::Event& e);
    void doIt2(rt::Event& e);
    void down_fu(rt::MouseEvent& e);
    void down_fu2(rt::MouseEvent& e);
    void mov_fu(rt::MouseEvent& e);
    void mov_fu2(rt::MouseEvent& e);
    void up_fu(rt::MouseEvent& e);
    void removeMouseMoves(rt::MouseEvent& e);
    void manageDirection(rt::MouseEvent& e);
    void pakon(rt::Event& e);

    rt::DisplayObject& targetRef() const;
    rt::DisplayObjectContainer& parentRef() const;
    rt::Stage& stageRef() const;
    // Whether a bubbling event of this type sent from here would reach any listener.
    bool heardAlongPath(const rt::String& type) const;
    // The goal's step clamp shared by bala and paiin.
    void clampStep();

    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    bool isLocked = false;
    double DeltaD = 10;
    double V = 0;
    double F = 10;
    double mu = 0.6;
    double Yn = NaN;
    bool mF = false;
    double lastMY = NaN;
    double lastMX = NaN;
    std::shared_ptr<rt::DisplayObject> target;
    rt::Event ev1{SCROLL_START_EV, true, false};
    rt::Event ev2{SCROLL_STOP_EV, true, false};
    rt::Event ev3{SCROLLING_EV, true, false};
    bool movingFlag = false;
    std::shared_ptr<rt::MovieClip> sMC;
    std::shared_ptr<rt::MovieClip> suMC;
    std::shared_ptr<rt::MovieClip> sdMC;
};
