#pragma once
// A navigation button placed by the art, whose instance name says what it does: the back
// button steps back through the history, any other name is the id of the page it opens.
// Unnamed instances (the automatic names instance1, instance2, ...) do nothing.
#include "platform/display/MovieClip.h"
#include "platform/events/MouseEvent.h"

namespace contents::displayElements {

class NameDispatcher : public rt::MovieClip {
public:
    // The instance name that marks the back button.
    inline static const rt::String backButtonDispatcher = u"backButtonDispatcher";

    // The art's button symbols pass their own linkage name.
    explicit NameDispatcher(const rt::String& linkage = u"NameDispatcher");

private:
    void generateLink(rt::MouseEvent& e);
};

}  // namespace contents::displayElements
