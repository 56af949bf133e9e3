/*
 * Constructs the home_button symbol under its own linkage name.
 */
#include "home_button.h"

home_button::home_button() : contents::displayElements::NameDispatcher(u"home_button") {}
