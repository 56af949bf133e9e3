/*
 * Keeps the content's touch input mode in a function-local static, which the runtime's reset
 * returns to GESTURE; the support questions read the current DeviceProfile on each call.
 */
#include "platform/system/Multitouch.h"

#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/system/DeviceProfile.h"

namespace rt {

namespace {
String& mode() {
    static String m = MultitouchInputMode::GESTURE;
    return m;
}
}  // namespace

const String& Multitouch::inputMode() {
    return mode();
}

void Multitouch::setInputMode(const String& m) {
    // A rejected value throws before the assignment, so the previous mode stays.
    if (m != MultitouchInputMode::NONE && m != MultitouchInputMode::GESTURE && m != MultitouchInputMode::TOUCH_POINT)
        throw ArgumentError("Parameter inputMode must be one of the accepted values.");
    mode() = m;
}

void Multitouch::resetStatics() {
    mode() = MultitouchInputMode::GESTURE;
}

namespace {
const Runtime::OnReset kReset(&Multitouch::resetStatics);
}  // namespace

bool Multitouch::supportsGestureEvents() {
    return DeviceProfile::current().gestureEvents;
}
bool Multitouch::supportsTouchEvents() {
    return DeviceProfile::current().touchEvents;
}
int Multitouch::maxTouchPoints() {
    // Without touch events the count is zero, whatever maxTouchPoints says.
    return DeviceProfile::current().touchEvents ? DeviceProfile::current().maxTouchPoints : 0;
}

}  // namespace rt
