/*
 * Moves the background clip toward a target frame. goHome and goInternalPage set the target, and
 * the per-frame handler steps one frame toward it. MAIN_ANIM_READY is sent when one step remains,
 * or at once if the clip already stands on the target.
 */
#include "app/MainAnim.h"

#include "app/events/AppEvents.h"

namespace app {

MainAnim::MainAnim() : rt::MovieClip(u"MainAnim") {
    ME = sharedAs<MainAnim>();
    MainMenu = dynamic_cast<rt::MovieClip*>(getChildByName(u"MainMenu"));
    auto labels = currentLabels();
    // The art must give the home and inner frames as its first two labels; without them the
    // clip cannot be built.
    if (labels.size() < 2) throw rt::RangeError("the background clip needs two frame labels (home, inner)");
    frame_home = static_cast<uint32_t>(labels[0].frame);
    frame_internal = static_cast<uint32_t>(labels[1].frame);
    addEventListener(rt::Event::ENTER_FRAME, this, &MainAnim::anim);
}

void MainAnim::sendReady() {
    events::AppEvents ready(events::AppEvents::MAIN_ANIM_READY);
    dispatchEvent(ready);
}

void MainAnim::anim(rt::Event&) {
    uint32_t f = static_cast<uint32_t>(currentFrame());
    uint32_t t = currentPage;
    // With the clip on frame 3 and target 5, frame 3 just steps on, frame 4 sends ready and then
    // steps to 5, and frame 5 does nothing, so each trip sends ready once.
    if (f < t) {
        if (f == t - 1) sendReady();
        nextFrame();
    } else if (f > t) {
        if (f == t + 1) sendReady();
        prevFrame();
    }
}

void MainAnim::goHome() {
    currentPage = frame_home;
    if (static_cast<uint32_t>(currentFrame()) == currentPage) sendReady();
}

void MainAnim::goInternalPage() {
    currentPage = frame_internal;
    if (static_cast<uint32_t>(currentFrame()) == currentPage) sendReady();
}

}  // namespace app
