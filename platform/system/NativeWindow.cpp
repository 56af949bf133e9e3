/*
 * Each request updates the kept display state first and then calls the host's callback if one is
 * installed, so the state is right even without a host.
 */
#include "platform/system/NativeWindow.h"

namespace rt {

void NativeWindow::maximize() {
    displayState_ = NativeWindowDisplayState::MAXIMIZED;
    if (host_.maximize) host_.maximize();
}

void NativeWindow::minimize() {
    displayState_ = NativeWindowDisplayState::MINIMIZED;
    if (host_.minimize) host_.minimize();
}

void NativeWindow::restore() {
    displayState_ = NativeWindowDisplayState::NORMAL;
    if (host_.restore) host_.restore();
}

void NativeWindow::activate() {
    if (displayState_ == NativeWindowDisplayState::MINIMIZED) displayState_ = NativeWindowDisplayState::NORMAL;
    if (host_.activate) host_.activate();
    // ACTIVATE is sent only when the window was inactive, so activating a window that already has
    // focus sends no event.
    if (!active_) activated();
}

void NativeWindow::activated() {
    active_ = true;
    Event e(Event::ACTIVATE);
    dispatchEvent(e);
}

void NativeWindow::deactivated() {
    active_ = false;
    Event e(Event::DEACTIVATE);
    dispatchEvent(e);
}

}  // namespace rt
