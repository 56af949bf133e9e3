#pragma once
#include <cstdint>
#include <memory>

#include "platform/display/MovieClip.h"

namespace myMultiTouch {

// One finger that is down: its touch point id and its last stage position.
class TouchData {
public:
    TouchData(int32_t id, double X, double Y, std::shared_ptr<rt::MovieClip> DebugTarget = nullptr);

    int32_t ID;
    double x;
    double y;
    // True from the start of each frame tick until the finger's first move in that tick.
    bool updatePermition = false;
    // An optional marker clip that follows the finger.
    std::shared_ptr<rt::MovieClip> debugTarget;
};

}  // namespace myMultiTouch
