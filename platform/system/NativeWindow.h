#pragma once
// The desktop window that shows the stage. The content asks it to maximize or minimize; the
// host does the real work through the callbacks it installs, and reports focus changes with
// activated() and deactivated(), which send ACTIVATE and DEACTIVATE to the content. Without a
// host the window only keeps its state, so tests and headless runs can read it.
#include <functional>

#include "platform/events/EventDispatcher.h"

namespace rt {

struct NativeWindowDisplayState {
    inline static const String NORMAL = u"normal";
    inline static const String MAXIMIZED = u"maximized";
    inline static const String MINIMIZED = u"minimized";
};

class NativeWindow : public EventDispatcher {
public:
    struct Host {
        std::function<void()> maximize;
        std::function<void()> minimize;
        std::function<void()> restore;
        std::function<void()> activate;
    };
    void setHost(Host host) { host_ = std::move(host); }

    void maximize();
    void minimize();
    void restore();
    // Brings the window to the front and gives it focus.
    void activate();

    const String& displayState() const { return displayState_; }
    bool active() const { return active_; }

    // Host side: the window gained or lost focus.
    void activated();
    void deactivated();

private:
    Host host_;
    String displayState_ = NativeWindowDisplayState::NORMAL;
    bool active_ = true;
};

}  // namespace rt
