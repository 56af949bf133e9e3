#pragma once
// What the device says about itself; every answer comes from the current DeviceProfile and is
// read anew at each call.
#include "platform/core/String.h"

namespace rt {

class Capabilities {
public:
    static String os();
    static double screenResolutionX();
    static double screenResolutionY();
    static double screenDPI();
};

}  // namespace rt
