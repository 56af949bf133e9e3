#pragma once
// Closes the application. Shown on desktop systems only; where it is hidden it takes no clicks.
#include "platform/display/MovieClip.h"

namespace contents::displayElements {

class ExitButton : public rt::MovieClip {
public:
    ExitButton();
};

}  // namespace contents::displayElements
