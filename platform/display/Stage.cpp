#include "platform/display/Stage.h"

#include <algorithm>

namespace rt {

Stage::Stage() { setName(u""); }

void Stage::setDisplayState(const String& s) {
    displayState_ = s;
    Event e(Event::RESIZE);
    dispatchEvent(e);
}

double Stage::showAllScale() const {
    if (stageWidth_ <= 0 || stageHeight_ <= 0) return 1;
    return std::min(screenWidth_ / stageWidth_, screenHeight_ / stageHeight_);
}

Point Stage::showAllOffset() const {
    double s = showAllScale();
    return Point((screenWidth_ - stageWidth_ * s) / 2, (screenHeight_ - stageHeight_ * s) / 2);
}

}  // namespace rt
