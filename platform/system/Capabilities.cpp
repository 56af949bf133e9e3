/*
 * Each answer reads the current DeviceProfile at call time, so a host's later use() of another
 * profile changes what these return.
 */
#include "platform/system/Capabilities.h"

#include "platform/system/DeviceProfile.h"

namespace rt {

String Capabilities::os() {
    return DeviceProfile::current().os;
}
double Capabilities::screenResolutionX() {
    return DeviceProfile::current().screenWidth;
}
double Capabilities::screenResolutionY() {
    return DeviceProfile::current().screenHeight;
}
double Capabilities::screenDPI() {
    return DeviceProfile::current().dpi;
}

}  // namespace rt
