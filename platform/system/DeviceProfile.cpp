/*
 * Keeps one process-wide device profile, which starts as the phone preset, and tells an optional
 * follower whenever use() replaces it. The state lives in a function-local static, so it is built
 * on first use. resetStatics runs through the Runtime's reset hook and replaces the profile and
 * the chosen flag, but it leaves the follower in place.
 */
#include "platform/system/DeviceProfile.h"

#include "platform/core/Runtime.h"

namespace rt {

namespace {
// chosen stays false until use() runs, so callers can tell the default phone apart from a host's
// pick.
struct State {
    DeviceProfile profile = DeviceProfile::phone();
    bool chosen = false;
};
State& state() {
    static State s;
    return s;
}
// Set by the layer that follows the device (a player, when it is made): wiring, not state, so
// a reset keeps it.
DeviceProfile::Follower g_follower = nullptr;
}  // namespace

DeviceProfile DeviceProfile::phone() {
    DeviceProfile p;
    p.name = u"phone";
    p.screenWidth = 1136;
    p.screenHeight = 640;
    p.dpi = 326;
    p.os = u"iPhone OS 7.1";
    return p;
}

DeviceProfile DeviceProfile::tablet() {
    DeviceProfile p;
    p.name = u"tablet";
    p.screenWidth = 2048;
    p.screenHeight = 1536;
    p.dpi = 264;
    p.os = u"iPhone OS 7.1";
    p.maxTouchPoints = 11;
    return p;
}

DeviceProfile DeviceProfile::desktop() {
    DeviceProfile p;
    p.name = u"desktop";
    p.screenWidth = 1920;
    p.screenHeight = 1080;
    p.dpi = 96;
    p.os = u"Windows 7";
    return p;
}

std::optional<DeviceProfile> DeviceProfile::preset(std::string_view name) {
    if (name == "phone") return phone();
    if (name == "tablet") return tablet();
    if (name == "desktop") return desktop();
    return std::nullopt;
}

const DeviceProfile& DeviceProfile::current() {
    return state().profile;
}

bool DeviceProfile::chosen() {
    return state().chosen;
}

void DeviceProfile::use(const DeviceProfile& p) {
    state().profile = p;
    state().chosen = true;
    // The follower is told only after the state is updated, so a follower that reads current()
    // already sees p.
    if (g_follower) g_follower(p);
}

void DeviceProfile::setFollower(Follower follower) {
    g_follower = follower;
}

void DeviceProfile::resetStatics() {
    state() = State();
}

namespace {
const Runtime::OnReset kReset(&DeviceProfile::resetStatics);
}  // namespace

}  // namespace rt
