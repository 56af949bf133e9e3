#pragma once
// The application object: ACTIVATE and DEACTIVATE when the application comes to the
// foreground or goes to the background, KEY_DOWN for keys the application receives (the back
// key), and exit. The host installs what exit really does; without one the code is only
// recorded, so tests and headless runs can see it.
#include <functional>
#include <optional>

#include "platform/events/EventDispatcher.h"

namespace rt {

class NativeApplication : public EventDispatcher {
public:
    static NativeApplication& nativeApplication();

    void exit(int code = 0);
    // The code of the last exit() call, if any.
    std::optional<int> exitCode() const { return exitCode_; }

    using ExitHandler = std::function<void(int code)>;
    void setExitHandler(ExitHandler handler) { exitHandler_ = std::move(handler); }
    bool hasExitHandler() const { return static_cast<bool>(exitHandler_); }

    // Back to the state at start: no listeners, no exit handler, no exit recorded.
    static void resetStatics();

private:
    NativeApplication() = default;
    std::optional<int> exitCode_;
    ExitHandler exitHandler_;
};

}  // namespace rt
