/*
 * Passes the symbol name back_button to NameDispatcher's constructor.
 */
#include "back_button.h"

back_button::back_button() : contents::displayElements::NameDispatcher(u"back_button") {}
