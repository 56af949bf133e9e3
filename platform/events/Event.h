/*
 * Events with a type, bubbling and cancel flags, plus delivery fields that the befriended
 * EventDispatcher fills in. clone is virtual so that a copy keeps its dynamic type. IOErrorEvent
 * adds a message text, and TimerEvent adds only its type names. The type strings are shared inline
 * constants.
 */
#pragma once
#include <memory>

#include "platform/core/String.h"

namespace rt {

class EventDispatcher;

class Event {
public:
    explicit Event(String type, bool bubbles = false, bool cancelable = false)
        : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;
    virtual ~Event() = default;

    const String& type() const { return type_; }
    bool bubbles() const { return bubbles_; }
    bool cancelable() const { return cancelable_; }
    EventDispatcher* target() const { return target_; }
    EventDispatcher* currentTarget() const { return currentTarget_; }
    void preventDefault() {
        // Has no effect on an event that is not cancelable, so isDefaultPrevented stays false.
        if (cancelable_) prevented_ = true;
    }
    bool isDefaultPrevented() const { return prevented_; }
    // Stops delivery to ancestors after the current object.
    void stopPropagation() { stopped_ = true; }

    // A copy of the event's own data; delivery state (target, prevented) starts fresh.
    virtual std::unique_ptr<Event> clone() const { return std::make_unique<Event>(*this); }
    virtual String toString() const;

    inline static const String ENTER_FRAME = u"enterFrame";
    inline static const String ADDED = u"added";
    inline static const String REMOVED = u"removed";
    inline static const String ADDED_TO_STAGE = u"addedToStage";
    inline static const String REMOVED_FROM_STAGE = u"removedFromStage";
    inline static const String COMPLETE = u"complete";
    inline static const String ACTIVATE = u"activate";
    inline static const String DEACTIVATE = u"deactivate";
    inline static const String SOUND_COMPLETE = u"soundComplete";
    inline static const String RESIZE = u"resize";
    inline static const String OPEN = u"open";
    inline static const String CHANGE = u"change";

private:
    friend class EventDispatcher;
    String type_;
    bool bubbles_;
    bool cancelable_;
    bool prevented_ = false;
    bool stopped_ = false;
    bool dispatched_ = false;
    EventDispatcher* target_ = nullptr;
    EventDispatcher* currentTarget_ = nullptr;
};

class IOErrorEvent : public Event {
public:
    // text is empty unless given.
    explicit IOErrorEvent(String type, bool bubbles = false, bool cancelable = false, String text = String())
        : Event(std::move(type), bubbles, cancelable), text_(std::move(text)) {}
    const String& text() const { return text_; }
    // Overridden so that a copy stays an IOErrorEvent and keeps its text.
    std::unique_ptr<Event> clone() const override { return std::make_unique<IOErrorEvent>(*this); }
    String toString() const override;
    inline static const String IO_ERROR = u"ioError";

private:
    String text_;
};

class TimerEvent : public Event {
public:
    using Event::Event;
    std::unique_ptr<Event> clone() const override { return std::make_unique<TimerEvent>(*this); }
    inline static const String TIMER = u"timer";
    inline static const String TIMER_COMPLETE = u"timerComplete";
};

}  // namespace rt
