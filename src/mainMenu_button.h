#pragma once
// The art's mainMenu_button symbol: a navigation button that acts by its instance name.
#include "contents/displayElements/NameDispatcher.h"

class mainMenu_button : public contents::displayElements::NameDispatcher {
public:
    mainMenu_button();
};
