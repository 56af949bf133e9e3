#pragma once
// The art's home_button symbol: a navigation button that acts by its instance name.
#include "contents/displayElements/NameDispatcher.h"

class home_button : public contents::displayElements::NameDispatcher {
public:
    home_button();
};
