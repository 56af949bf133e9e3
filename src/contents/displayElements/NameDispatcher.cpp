#include "contents/displayElements/NameDispatcher.h"

#include <memory>

#include "app/events/PageEvent.h"
#include "contents/LinkData.h"
#include "platform/core/Trace.h"

namespace contents::displayElements {

NameDispatcher::NameDispatcher(const rt::String& linkage) : rt::MovieClip(linkage) {
    setButtonMode(true);
    // Every click on the button's art reaches the button itself, which knows its name.
    setMouseChildren(false);
    addEventListener(rt::MouseEvent::CLICK, this, &NameDispatcher::generateLink);
}

void NameDispatcher::generateLink(rt::MouseEvent&) {
    using app::events::PageEvent;
    if (name() == backButtonDispatcher) {
        PageEvent back = PageEvent::lastPage();
        dispatchEvent(back);
    } else if (rt::indexOf(name(), u"instanc") != -1) {
        // Left unnamed in the art: not a navigation button.
    } else {
        auto link = std::make_shared<LinkData>();
        link->level = 0;
        link->id = name();
        rt::trace("selected page is : " + rt::printable(rt::toUtf8(name())));
        // A level-0 link leaves this page alone in the history.
        PageEvent request(PageEvent::PAGE_CHANGED, link);
        dispatchEvent(request);
    }
}

}  // namespace contents::displayElements
