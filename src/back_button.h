#pragma once
// The art's back_button symbol: a navigation button that acts by its instance name.
#include "contents/displayElements/NameDispatcher.h"

class back_button : public contents::displayElements::NameDispatcher {
public:
    back_button();
};
