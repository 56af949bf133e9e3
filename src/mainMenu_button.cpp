/*
 * Constructs the mainMenu_button symbol under its own linkage name.
 */
#include "mainMenu_button.h"

mainMenu_button::mainMenu_button() : contents::displayElements::NameDispatcher(u"mainMenu_button") {}
