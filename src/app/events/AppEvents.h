#pragma once
#include <memory>

#include "platform/core/String.h"
#include "platform/events/Event.h"

namespace app::events {

// The background clip's signal that it is about to stand, or already stands, on the frame
// it was sent to. Bubbles, not cancelable.
class AppEvents : public rt::Event {
public:
    inline static const rt::String MAIN_ANIM_READY = u"mainAnimationIsReady";

    explicit AppEvents(const rt::String& type);

    std::unique_ptr<rt::Event> clone() const override { return std::make_unique<AppEvents>(*this); }
};

}  // namespace app::events
