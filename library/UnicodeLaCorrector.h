#pragma once
// Lam-alef ligatures for text that is already shaped and in visual order: a lam followed by
// an alef in reading order stands there as the alef's form followed by the lam's form.
#include "platform/core/String.h"

class UnicodeLaCorrector {
public:
    UnicodeLaCorrector() = default;

    // Nine replacements, each over the whole text, in a fixed order: lam-alef isolated, then
    // every no-break space removed, then the hamza, madda and plain alef ligatures.
    static rt::String laCorrection(const rt::String& str);
    // The same on a text the caller gives up: the replacements only ever shorten it, so they
    // are made in its own storage.
    static rt::String laCorrection(rt::String&& str);
};
