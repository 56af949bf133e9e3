/*
 * Answers device questions from rt::Capabilities. The operating system's text, lowercased in
 * ASCII, is searched for short markers. The tablet answer is measured once into bigScreen and kept
 * until resetStatics clears it.
 */
#include "DevicePrefrence.h"

#include "platform/core/String.h"
#include "platform/system/Capabilities.h"

namespace {
bool osContains(const char16_t* part) {
    return rt::indexOf(rt::toLowerAscii(rt::Capabilities::os()), part) != -1;
}
}  // namespace

bool DevicePrefrence::isTablet() {
    if (fake_its_not_tablet) return false;
    if (bigScreen == -1) {
        // Pixels over dots per inch give inches. Example: 1024 by 768 at 160 dpi is 6.4 by 4.8, a
        // tablet, while 800 by 480 at 240 dpi is about 3.3 by 2, not one.
        double Width = rt::Capabilities::screenResolutionX() / rt::Capabilities::screenDPI();
        double Height = rt::Capabilities::screenResolutionY() / rt::Capabilities::screenDPI();
        // A density of 0 gives sizes that compare false with everything: such a screen counts
        // as a tablet.
        if (Width < tabletMinimomWidth || Height < tabletMinimomHeight)
            bigScreen = 0;
        else
            bigScreen = 1;
    }
    return bigScreen != 0;
}

bool DevicePrefrence::isItPC() {
    return osContains(u"win") || osContains(u"mac");
}

bool DevicePrefrence::isAndroid() {
    return osContains(u"lin");
}

bool DevicePrefrence::isIOS() {
    if (fake_not_ios) return false;
    return osContains(u"iph");
}

void DevicePrefrence::itIsNotIOS() {
    fake_not_ios = true;
}

void DevicePrefrence::resetStatics() {
    tabletMinimomWidth = 5;
    tabletMinimomHeight = 4;
    fake_not_ios = false;
    fake_its_not_tablet = false;
    bigScreen = -1;
}
