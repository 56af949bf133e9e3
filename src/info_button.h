#pragma once
// The art's info_button symbol: a navigation button that acts by its instance name.
#include "contents/displayElements/NameDispatcher.h"

class info_button : public contents::displayElements::NameDispatcher {
public:
    info_button();
};
