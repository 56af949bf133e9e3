#pragma once
#include <limits>
#include <memory>
#include <vector>

#include "myMultiTouch/TouchData.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/geom/Geom.h"

namespace myMultiTouch {

// Zooms and pans registered clips with the fingers. Two or more fingers pinch a clip about
// the point midway between the first two and move it with that point; one finger drags it.
// Touch points are recorded as they come and the gesture is measured once per frame tick;
// every registered clip under the gesture's centre then follows it: the target position moves
// with the fingers, the shown position eases halfway toward it each tick, the scale follows
// the pinch at once, and position and scale are clamped so that the clip keeps covering its
// monitor rectangle. The first registration starts the engine for the rest of the run.
class zoomer {
public:
    zoomer() = default;

    inline static const rt::String EVENT_ZOOM_STARTS = u"zoomStarted";
    inline static const rt::String EVENT_ZOOM_STOPED = u"zoomingStoped";
    static inline double maxZoom = 3;
    static inline double minZoom = 1;

    // A registered clip back to (0, 0), scale 1, unlocked; anything else is ignored.
    static void resetZoom(rt::MovieClip* target);
    static bool isSupport();
    // Registers target (or takes a registered one's present scale and position again) with the
    // rectangle it must keep covering, kept by reference. Without gesture support nothing is
    // registered.
    static void zoomAct(rt::MovieClip* target, std::shared_ptr<rt::Rectangle> monitorRectangle);
    static void zoomAct(rt::MovieClip* target, const rt::Rectangle& monitorRectangle);
    // The frame step.
    static void anim(rt::Event& e);
    // Forgets a registered clip (and every finger); the clip's REMOVED_FROM_STAGE listener.
    static void unLoaded(rt::Event& e);
    static void unLoaded(rt::MovieClip* e);
    static void LockTarget(rt::MovieClip* target);
    static void unLockTarget(rt::MovieClip* target);
    // Switch one axis (and, with the second argument, the pinch scaling) on or off for all
    // clips; scaling stays on while both axes are on.
    static void deactiveXMoving(bool activation = false, bool alowScale = false);
    static void deactiveYMoving(bool activation = false, bool alowScale = false);

    // Back to the state before the first registration: no clips, no fingers, every switch on.
    static void resetStatics();

private:
    static void removeAllTouches(rt::Event& e);
    static double manageDimentionsX(double num1, const rt::Rectangle& rectangle, double Xscale);
    static double manageDimentionsY(double num1, const rt::Rectangle& rectangle, double Yscale);
    static void begined(rt::TouchEvent& e);
    static void ended(rt::TouchEvent& e);
    static void moved(rt::TouchEvent& e);
    static int finedIndex(rt::MovieClip* target);
    static void lockTargetChange(rt::MovieClip* target, bool isLock);
    static int findeTouch(int32_t touchID);
    static void zoomEvent(rt::Stage* target);
    static void zoomEndedEvent(rt::Stage* target);
    static void removeEntry(size_t index);
    // The stage of the first registration while its player still has it, else null.
    static rt::Stage* keptStage() { return myStage.lock().get(); }

    // Parallel lists, one entry per registered clip; they exist from the first registration.
    static inline bool listsExist = false;
    static inline std::vector<std::shared_ptr<rt::MovieClip>> zoomAbles;
    static inline std::vector<double> currentScale;
    static inline std::vector<double> targetedScale;
    static inline std::vector<std::shared_ptr<rt::Rectangle>> stageRectangle;
    static inline std::vector<rt::Point> firstPoint;
    static inline std::vector<double> currentX;
    static inline std::vector<double> currentY;
    static inline std::vector<double> targetX;
    static inline std::vector<double> targetY;
    static inline std::vector<bool> lock;

    // The gesture, shared by every clip.
    static inline std::vector<TouchData> touchPoints;
    static inline rt::Point lastCenter{-1, -1};
    static inline double lastWidth = std::numeric_limits<double>::infinity();
    static inline int lastTouches = 0;
    static inline bool XmoveActive = true;
    static inline bool YmoveActive = true;
    static inline bool scaleActivate = true;
    static inline double animV = 2;
    // Held weakly: the stage belongs to its player and goes with it.
    static inline std::weak_ptr<rt::Stage> myStage;
};

}  // namespace myMultiTouch
