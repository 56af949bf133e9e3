/*
 * Builds a touch record from its id, stage position and optional marker clip.
 */
#include "myMultiTouch/TouchData.h"

namespace myMultiTouch {

TouchData::TouchData(int32_t id, double X, double Y, std::shared_ptr<rt::MovieClip> DebugTarget)
    : ID(id), x(X), y(Y), debugTarget(std::move(DebugTarget)) {}

}  // namespace myMultiTouch
