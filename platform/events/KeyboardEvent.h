/*
 * A keyboard event that carries a character code and a key code besides the base fields. By
 * default it bubbles and is not cancelable, and clone copies the whole object, so a re-dispatched
 * copy keeps both codes.
 */
#pragma once
#include <cstdint>

#include "platform/events/Event.h"

namespace rt {

class KeyboardEvent : public Event {
public:
    explicit KeyboardEvent(String type, bool bubbles = true, bool cancelable = false, uint32_t charCode = 0,
                           uint32_t keyCode = 0)
        : Event(std::move(type), bubbles, cancelable), charCode(charCode), keyCode(keyCode) {}
    std::unique_ptr<Event> clone() const override { return std::make_unique<KeyboardEvent>(*this); }

    uint32_t charCode;
    uint32_t keyCode;

    inline static const String KEY_DOWN = u"keyDown";
    inline static const String KEY_UP = u"keyUp";
};

}  // namespace rt
