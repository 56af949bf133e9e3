#pragma once
// The touch input mode and what the device supports. Touch events (TouchEvent) are sent only
// while the mode is TOUCH_POINT; in every mode the first finger down also makes the mouse
// events, so content written for the mouse keeps working under the fingers.
#include "platform/core/String.h"
#include "platform/system/MultitouchInputMode.h"

namespace rt {

class Multitouch {
public:
    // GESTURE until the content chooses.
    static const String& inputMode();
    // One of the MultitouchInputMode values; anything else raises ArgumentError.
    static void setInputMode(const String& mode);
    // Back to the mode at start (gestures).
    static void resetStatics();
    static bool supportsGestureEvents();
    static bool supportsTouchEvents();
    static int maxTouchPoints();
};

}  // namespace rt
