#pragma once
#include "platform/core/String.h"

namespace rt {

// How touches reach the content: as gestures, as raw touch points, or only as mouse events.
struct MultitouchInputMode {
    inline static const String NONE = u"none";
    inline static const String GESTURE = u"gesture";
    inline static const String TOUCH_POINT = u"touchPoint";
};

}  // namespace rt
