/*
 * Runs the system bar. It starts stopped, transparent and deaf to the pointer, and setUp fades it
 * in and turns input back on. From construction on, each frame steps the timeline back while mode
 * is 0 and forward otherwise, as set by mode0 and mode1.
 */
#include "systemMenu/SystemMenu.h"

#include "AnimData.h"
#include "DevicePrefrence.h"

namespace systemMenu {

SystemMenu::SystemMenu() : rt::MovieClip(u"SystemMenu") {
    stop();
    setAlpha(0);
    setMouseEnabled(false);
    setMouseChildren(false);
    backButtonDispatcher = dynamic_cast<rt::MovieClip*>(getChildByName(u"backButtonDispatcher"));
    addEventListener(rt::Event::ENTER_FRAME, this, &SystemMenu::anim);
    // Phones get the bar at one and a half times its authored size.
    if (!DevicePrefrence::isTablet()) {
        setScaleX(1.5);
        setScaleY(1.5);
    }
    ME = sharedAs<SystemMenu>();
}

void SystemMenu::setUp() {
    AnimData::fadeIn(this, nullptr, 0);
    setMouseEnabled(true);
    setMouseChildren(true);
}

void SystemMenu::mode0() {
    mode = 0;
}

void SystemMenu::mode1() {
    mode = 1;
}

void SystemMenu::anim(rt::Event&) {
    if (mode == 0)
        prevFrame();
    else
        nextFrame();
}

}  // namespace systemMenu
