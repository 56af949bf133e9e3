/*
 * Defines the static engine behind zoomer. The stage's touch handlers keep touchPoints current,
 * and anim reads it once per frame and writes each unlocked clip's position and scale.
 * Registration, locking and removal edit the ten parallel per-clip lists in step at one index. A
 * zoom start goes out when a second finger lands or a clip visibly moves, and a zoom end whenever
 * fewer than two fingers remain. Nothing runs until zoomAct has registered a clip that stands on a
 * stage, since only that call attaches the listeners.
 */
#include "myMultiTouch/zoomer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Errors.h"
#include "platform/core/Number.h"
#include "platform/core/Trace.h"
#include "platform/system/Multitouch.h"
#include "platform/system/NativeApplication.h"

namespace myMultiTouch {

// Looks the clip up first, so an unregistered clip is left untouched. Zeroing current and target
// together leaves anim nothing to ease on the next frame.
void zoomer::resetZoom(rt::MovieClip* target) {
    int index = finedIndex(target);
    if (index == -1) return;
    auto i = static_cast<size_t>(index);
    target->setX(0);
    target->setY(0);
    currentX[i] = currentY[i] = targetX[i] = targetY[i] = 0;
    lock[i] = false;
    targetedScale[i] = 1;
    target->setScaleX(1);
    target->setScaleY(1);
    currentScale[i] = 1;
}

// Reports touch-event support only, while zoomAct checks gesture support instead.
bool zoomer::isSupport() {
    return rt::Multitouch::supportsTouchEvents();
}

// Dropping every finger when the application deactivates keeps records whose TOUCH_END may not
// arrive from lingering into the next gesture.
void zoomer::removeAllTouches(rt::Event&) {
    touchPoints.clear();
}

// Copies the rectangle into a new shared one, so later changes to the caller's rectangle do not
// reach the clamp.
void zoomer::zoomAct(rt::MovieClip* target, const rt::Rectangle& monitorRectangle) {
    zoomAct(target, std::make_shared<rt::Rectangle>(monitorRectangle));
}

void zoomer::zoomAct(rt::MovieClip* target, std::shared_ptr<rt::Rectangle> monitorRectangle) {
    rt::trace(std::string_view("Beta version of zoomer is activated"));
    if (!rt::Multitouch::supportsGestureEvents()) {
        rt::trace(std::string_view("gesture is not supporting"));
        return;
    }
    rt::checked(target, "target");
    rt::checked(monitorRectangle.get(), "monitorRectangle");
    // Only the first registration attaches listeners, and only to that clip's stage. The clip must
    // be on a stage then, which the check requires.
    if (!listsExist) {
        rt::NativeApplication::nativeApplication().addEventListener(rt::Event::DEACTIVATE, &zoomer::removeAllTouches);
        listsExist = true;
        touchPoints.clear();
        // Raw touch points are asked for because pinch and pan are computed here from the fingers.
        rt::Multitouch::setInputMode(rt::MultitouchInputMode::TOUCH_POINT);
        rt::Stage* stage = rt::checked(target->stage(), "stage");
        stage->addEventListener(rt::TouchEvent::TOUCH_BEGIN, &zoomer::begined);
        stage->addEventListener(rt::TouchEvent::TOUCH_END, &zoomer::ended);
        stage->addEventListener(rt::TouchEvent::TOUCH_MOVE, &zoomer::moved);
        stage->addEventListener(rt::Event::ENTER_FRAME, &zoomer::anim);
        myStage = stage->sharedAs<rt::Stage>();
    }
    // A clip already registered keeps its index and only has its values retaken. A new one grows
    // all ten lists together, so one index keeps addressing one clip in each.
    int found = finedIndex(target);
    size_t i = found == -1 ? zoomAbles.size() : static_cast<size_t>(found);
    if (i == zoomAbles.size()) {
        zoomAbles.emplace_back();
        currentScale.push_back(0);
        targetedScale.push_back(0);
        stageRectangle.emplace_back();
        firstPoint.emplace_back();
        currentX.push_back(0);
        currentY.push_back(0);
        targetX.push_back(0);
        targetY.push_back(0);
        lock.push_back(false);
    }
    zoomAbles[i] = target->sharedAs<rt::MovieClip>();
    // Current and targeted scale both start at the clip's present horizontal scale, so the first
    // frame shows no scale jump.
    currentScale[i] = targetedScale[i] = target->scaleX();
    lock[i] = false;
    stageRectangle[i] = std::move(monitorRectangle);
    // firstPoint and the current and target values all start from the clip's present position.
    firstPoint[i] = rt::Point(target->x(), target->y());
    currentX[i] = targetX[i] = target->x();
    currentY[i] = targetY[i] = target->y();
    // The cast picks the Event overload of unLoaded. Removing it before adding keeps a second
    // registration from attaching it twice.
    auto listener = static_cast<void (*)(rt::Event&)>(&zoomer::unLoaded);
    target->removeEventListener(rt::Event::REMOVED_FROM_STAGE, listener);
    target->addEventListener(rt::Event::REMOVED_FROM_STAGE, listener);
}

void zoomer::anim(rt::Event&) {
    // A. The gesture, measured once for every clip.
    double dx = 0, dy = 0, ds = 1;
    // Reopens each finger's marker for its first move in this tick.
    for (auto& t : touchPoints) t.updatePermition = true;
    int n = static_cast<int>(touchPoints.size());
    // Only the first two fingers in arrival order measure the pinch and centre; further fingers
    // only count toward n.
    if (n >= 2) {
        const TouchData& p1 = touchPoints[0];
        const TouchData& p2 = touchPoints[1];
        double distance = std::sqrt((p1.x - p2.x) * (p1.x - p2.x) + (p1.y - p2.y) * (p1.y - p2.y));
        // The ratio needs a baseline from the previous tick with the same finger count, so a
        // change in count restarts it without a jump. For example, fingers 100 apart and then 150
        // apart give ds = 1.5. A previous width of 0 gives an infinite ratio.
        if (lastWidth != std::numeric_limits<double>::infinity() && lastTouches == n) ds = distance / lastWidth;
        // Two fingers on one point twice running give no ratio at all: the scale stays.
        if (std::isnan(ds)) ds = 1;
        lastWidth = distance;
        rt::Point center((p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
        // The pan, like the ratio, counts only when the previous tick had the same finger count. A
        // lastCenter.x of -1 marks that there is no previous centre.
        if (lastCenter.x != -1 && lastTouches == n) {
            dx = center.x - lastCenter.x;
            dy = center.y - lastCenter.y;
        }
        lastCenter = center;
    } else if (n == 1) {
        // One finger pans only: ds stays 1, so the scale is left as it is.
        rt::Point center(touchPoints[0].x, touchPoints[0].y);
        if (lastCenter.x != -1 && lastTouches == 1) {
            dx = center.x - lastCenter.x;
            dy = center.y - lastCenter.y;
        }
        lastCenter = center;
    } else {
        // With no fingers both baselines are cleared, so the next touch starts fresh.
        lastWidth = std::numeric_limits<double>::infinity();
        lastCenter.x = -1;
    }
    lastTouches = n;

    // B. Every clip under the centre follows.
    for (size_t i = 0; i < zoomAbles.size(); ++i) {
        std::shared_ptr<rt::MovieClip> clip = zoomAbles[i];
        // Locked clips, and clips that the hit test does not place under the centre, are skipped
        // entirely, with no pan, scale, clamp or easing.
        if (lock[i] || !clip->hitTestPoint(lastCenter.x, lastCenter.y, false)) continue;
        if (XmoveActive) targetX[i] += dx;
        if (YmoveActive) targetY[i] += dy;
        // Scaling runs whenever both axes move, whatever scaleActivate says. For example,
        // targetedScale 1 and ds 1.5 want 1.5, while a wanted 4 is clamped to maxZoom 3.
        if ((XmoveActive && YmoveActive) || scaleActivate) {
            double wanted = targetedScale[i] * ds;
            // A clip at scale 0 under an infinite ratio keeps its scale for the clamp.
            if (std::isnan(wanted)) wanted = targetedScale[i];
            targetedScale[i] = std::max(minZoom, std::min(maxZoom, wanted));
        }
        if (ds != 1 && targetedScale[i] != currentScale[i]) {
            // Keep the gesture centre fixed on the clip while the scale changes.
            double changedDs = targetedScale[i] / currentScale[i];
            if (std::isfinite(changedDs)) {
                // The clip must have a MovieClip parent to map its target into stage coordinates.
                auto* par = rt::checked(dynamic_cast<rt::MovieClip*>(clip->parent()), "parent");
                rt::Point pos = par->localToGlobal(rt::Point(targetX[i], targetY[i]));
                // Scaling about the centre moves a point by its distance from the centre times the
                // growth. For example, pos.x 0, centre x 200 and changedDs 1.5 give cdx = -100.
                // Current and target shift alike, so the easing gap is unchanged.
                double cdx = (pos.x - lastCenter.x) * (changedDs - 1);
                double cdy = (pos.y - lastCenter.y) * (changedDs - 1);
                currentX[i] += cdx;
                currentY[i] += cdy;
                targetX[i] += cdx;
                targetY[i] += cdy;
            }
        }
        // Both current and target are clamped with the new scale before easing, so neither can
        // drift outside the covering range.
        const rt::Rectangle& rect = *stageRectangle[i];
        currentX[i] = manageDimentionsX(currentX[i], rect, targetedScale[i]);
        targetX[i] = manageDimentionsX(targetX[i], rect, targetedScale[i]);
        currentY[i] = manageDimentionsY(currentY[i], rect, targetedScale[i]);
        targetY[i] = manageDimentionsY(targetY[i], rect, targetedScale[i]);
        // animV 2 closes half the remaining gap each tick: with target 100, current goes from 0 to
        // 50, 75, then 87.5.
        currentX[i] += (targetX[i] - currentX[i]) / animV;
        currentY[i] += (targetY[i] - currentY[i]) / animV;
        // A change of more than one pixel between the rounded value and the clip's coordinate
        // reports a zoom start, which can repeat on every tick of a long ease.
        if (std::abs(rt::mathRound(currentX[i]) - clip->x()) > 1 ||
            std::abs(rt::mathRound(currentY[i]) - clip->y()) > 1) {
            zoomEvent(keptStage());
            // A listener may have unregistered clips: the lists then no longer line up.
            if (i >= zoomAbles.size() || zoomAbles[i] != clip) break;
        }
        // The shown position is firstPoint plus the rounded eased value. The scale is written at
        // once, and currentScale records it as the next tick's base for changedDs.
        clip->setX(firstPoint[i].x + rt::mathRound(currentX[i]));
        clip->setY(firstPoint[i].y + rt::mathRound(currentY[i]));
        clip->setScaleX(targetedScale[i]);
        clip->setScaleY(targetedScale[i]);
        currentScale[i] = targetedScale[i];
    }
}

// Keeps the value within [rect.x - width*scale + width, rect.x]. For example, rect.x 0, width 800
// and scale 2 give [-800, 0]. At scale 1 both bounds meet at rect.x; below 1 the lower bound is
// larger and, being applied second, wins.
double zoomer::manageDimentionsX(double num1, const rt::Rectangle& rectangle, double Xscale) {
    if (num1 > rectangle.x) num1 = rectangle.x;
    double low = rectangle.x - rectangle.width * Xscale + rectangle.width;
    if (num1 < low) num1 = low;
    return num1;
}

// The same clamp on the vertical axis, using y and height.
double zoomer::manageDimentionsY(double num1, const rt::Rectangle& rectangle, double Yscale) {
    if (num1 > rectangle.y) num1 = rectangle.y;
    double low = rectangle.y - rectangle.height * Yscale + rectangle.height;
    if (num1 < low) num1 = low;
    return num1;
}

// A new finger is appended with no marker. A second or later finger reports a zoom start.
void zoomer::begined(rt::TouchEvent& e) {
    touchPoints.emplace_back(e.touchPointID, e.stageX, e.stageY);
    if (touchPoints.size() > 1) zoomEvent(keptStage());
}

void zoomer::ended(rt::TouchEvent& e) {
    // An unknown id skips the removal but still reaches the end check.
    int index = findeTouch(e.touchPointID);
    if (index != -1) {
        auto at = touchPoints.begin() + index;
        // A marker is taken off the stage only when it stands there.
        rt::Stage* kept = keptStage();
        if (at->debugTarget && kept && at->debugTarget->parent() == kept) kept->removeChild(at->debugTarget.get());
        touchPoints.erase(touchPoints.begin() + index);
    }
    // The zoom end goes out whenever fewer than two fingers remain, so lifting a lone finger
    // reports it too.
    if (touchPoints.size() < 2) zoomEndedEvent(keptStage());
}

// Moves for unknown ids are ignored. The position always updates, but the marker follows only on
// the first move in each frame tick, because anim reopens the permission.
void zoomer::moved(rt::TouchEvent& e) {
    int index = findeTouch(e.touchPointID);
    if (index == -1) return;
    TouchData& t = touchPoints[static_cast<size_t>(index)];
    t.x = e.stageX;
    t.y = e.stageY;
    if (t.debugTarget && t.updatePermition) {
        t.debugTarget->setX(e.stageX);
        t.debugTarget->setY(e.stageY);
    }
    t.updatePermition = false;
}

void zoomer::unLoaded(rt::Event& e) {
    // The listener's current target is the clip that left the stage, and it goes through the
    // pointer overload.
    unLoaded(dynamic_cast<rt::MovieClip*>(e.currentTarget()));
}

void zoomer::unLoaded(rt::MovieClip* e) {
    int index = finedIndex(e);
    if (index == -1) return;
    // Every finger is dropped, not only those over this clip. The next frame then finds none and
    // clears the baselines.
    touchPoints.clear();
    removeEntry(static_cast<size_t>(index));
}

// Erases index i from all ten lists, so later entries shift down one and stay aligned; i must be
// in range.
void zoomer::removeEntry(size_t i) {
    auto at = [i](auto& list) { list.erase(list.begin() + static_cast<long>(i)); };
    at(zoomAbles);
    at(lock);
    at(currentScale);
    at(targetedScale);
    at(stageRectangle);
    at(firstPoint);
    at(currentX);
    at(currentY);
    at(targetX);
    at(targetY);
}

// Returns -1 before the first registration or for an unregistered clip. Matching is by pointer
// identity.
int zoomer::finedIndex(rt::MovieClip* target) {
    if (!listsExist) return -1;
    for (size_t i = 0; i < zoomAbles.size(); ++i)
        if (zoomAbles[i].get() == target) return static_cast<int>(i);
    return -1;
}

void zoomer::lockTargetChange(rt::MovieClip* target, bool isLock) {
    int ind = finedIndex(target);
    if (ind != -1) lock[static_cast<size_t>(ind)] = isLock;
}

void zoomer::LockTarget(rt::MovieClip* target) {
    lockTargetChange(target, true);
}

void zoomer::unLockTarget(rt::MovieClip* target) {
    lockTargetChange(target, false);
}

int zoomer::findeTouch(int32_t touchID) {
    for (size_t i = 0; i < touchPoints.size(); ++i)
        if (touchPoints[i].ID == touchID) return static_cast<int>(i);
    return -1;
}

// Both setters share the one scaleActivate flag, so the last call's second argument decides it.
// For example, deactiveXMoving() followed by deactiveYMoving(true, true) leaves scaling on.
void zoomer::deactiveXMoving(bool activation, bool alowScale) {
    scaleActivate = alowScale;
    XmoveActive = activation;
}

void zoomer::deactiveYMoving(bool activation, bool alowScale) {
    scaleActivate = alowScale;
    YmoveActive = activation;
}

// Dispatched on the kept stage, which must still exist for the check to pass.
void zoomer::zoomEvent(rt::Stage* target) {
    rt::Event e(EVENT_ZOOM_STARTS, true, false);
    rt::checked(target, "stage")->dispatchEvent(e);
}

void zoomer::zoomEndedEvent(rt::Stage* target) {
    rt::Event e(EVENT_ZOOM_STOPED, true, false);
    rt::checked(target, "stage")->dispatchEvent(e);
}

void zoomer::resetStatics() {
    maxZoom = 3;
    minZoom = 1;
    // With listsExist false, the next zoomAct attaches its listeners again and clears the fingers.
    listsExist = false;
    zoomAbles.clear();
    currentScale.clear();
    targetedScale.clear();
    stageRectangle.clear();
    firstPoint.clear();
    currentX.clear();
    currentY.clear();
    targetX.clear();
    targetY.clear();
    lock.clear();
    touchPoints.clear();
    lastCenter = rt::Point(-1, -1);
    lastWidth = std::numeric_limits<double>::infinity();
    lastTouches = 0;
    XmoveActive = true;
    YmoveActive = true;
    scaleActivate = true;
    animV = 2;
    myStage.reset();
}

}  // namespace myMultiTouch
