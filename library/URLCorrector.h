#pragma once
#include "platform/core/String.h"

// Cleans a path or URL taken from content before it is loaded.
class URLCorrector {
public:
    URLCorrector() = default;
    // Strips the blanks (U+0020 only) at both ends and turns every backslash into a slash.
    // Nothing else changes: tabs and line breaks at the ends and blanks inside stay.
    static rt::String correct(const rt::String& url);
};
