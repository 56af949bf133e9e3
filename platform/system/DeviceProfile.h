#pragma once
// The device the program pretends to run on: what the device services (Capabilities,
// Multitouch) answer and how large the screen under the stage is. A host picks one of the
// presets (or a profile of its own) before or after making its player; the current player's
// stage takes the screen size at once, and a player made later takes it when it is made.
// Until a host chooses, the device is the phone.
#include <optional>
#include <string_view>

#include "platform/core/String.h"

namespace rt {

struct DeviceProfile {
    String name;
    // The whole screen in device pixels, as the stage and Capabilities see it.
    double screenWidth = 0;
    double screenHeight = 0;
    // Dots per inch.
    double dpi = 0;
    // The operating system's own text ("iPhone OS 7.1", "Windows 7", ...).
    String os;
    bool touchEvents = true;
    bool gestureEvents = true;
    int maxTouchPoints = 5;

    // A landscape phone: 1136 by 640 pixels at 326 dpi (about 3.5 by 2 inches).
    static DeviceProfile phone();
    // A landscape tablet: 2048 by 1536 pixels at 264 dpi (about 7.8 by 5.8 inches).
    static DeviceProfile tablet();
    // A desktop monitor: 1920 by 1080 pixels at 96 dpi.
    static DeviceProfile desktop();
    // "phone", "tablet" or "desktop"; nothing for any other name.
    static std::optional<DeviceProfile> preset(std::string_view name);

    static const DeviceProfile& current();
    // Makes p the device; the current player's stage takes its screen size.
    static void use(const DeviceProfile& p);
    // Whether a host has chosen a device (a new player's stage then follows it).
    static bool chosen();
    // Back to the phone, as if no host had chosen.
    static void resetStatics();

    // Told of every device use() makes current. The player, which this layer does not know,
    // sets it so that its stage takes the new screen size at once.
    using Follower = void (*)(const DeviceProfile& p);
    static void setFollower(Follower follower);
};

}  // namespace rt
