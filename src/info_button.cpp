/*
 * Constructs the info_button symbol under its own linkage name.
 */
#include "info_button.h"

info_button::info_button() : contents::displayElements::NameDispatcher(u"info_button") {}
