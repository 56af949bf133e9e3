/*
 * Pointer events. Mouse events carry local and stage coordinates plus a wheel delta; touch events
 * carry the same coordinates plus a touch point id and a flag for the primary point. Both default
 * to bubbling and not cancelable. Each clone copies the full derived object, so a re-dispatched
 * copy keeps its coordinates.
 */
#pragma once
#include "platform/events/Event.h"

namespace rt {

class MouseEvent : public Event {
public:
    explicit MouseEvent(String type, bool bubbles = true, bool cancelable = false, double localX = 0, double localY = 0,
                        double stageX = 0, double stageY = 0, int delta = 0)
        : Event(std::move(type), bubbles, cancelable),
          localX(localX),
          localY(localY),
          stageX(stageX),
          stageY(stageY),
          delta(delta) {}
    // Copying the derived type matters: dispatchEvent clones an already-dispatched event, and a
    // copy of only the base would fail a listener adapted to MouseEvent with a TypeError.
    std::unique_ptr<Event> clone() const override { return std::make_unique<MouseEvent>(*this); }

    double localX, localY, stageX, stageY;
    // Wheel: negative is one step toward the end of a list, anything else toward its start.
    int delta;

    inline static const String MOUSE_DOWN = u"mouseDown";
    inline static const String MOUSE_UP = u"mouseUp";
    inline static const String MOUSE_MOVE = u"mouseMove";
    inline static const String CLICK = u"click";
    inline static const String MOUSE_WHEEL = u"mouseWheel";
    inline static const String ROLL_OVER = u"rollOver";
    inline static const String ROLL_OUT = u"rollOut";
};

class TouchEvent : public Event {
public:
    explicit TouchEvent(String type, bool bubbles = true, bool cancelable = false, int touchPointID = 0,
                        bool isPrimaryTouchPoint = false, double localX = 0, double localY = 0, double stageX = 0,
                        double stageY = 0)
        : Event(std::move(type), bubbles, cancelable),
          touchPointID(touchPointID),
          isPrimaryTouchPoint(isPrimaryTouchPoint),
          localX(localX),
          localY(localY),
          stageX(stageX),
          stageY(stageY) {}
    // Like MouseEvent, the copy keeps its derived type, so listeners typed as TouchEvent still
    // accept a re-dispatched event.
    std::unique_ptr<Event> clone() const override { return std::make_unique<TouchEvent>(*this); }

    int touchPointID;
    bool isPrimaryTouchPoint;
    double localX, localY, stageX, stageY;

    inline static const String TOUCH_BEGIN = u"touchBegin";
    inline static const String TOUCH_MOVE = u"touchMove";
    inline static const String TOUCH_END = u"touchEnd";
};

}  // namespace rt
