#pragma once
// The request to show a page, and the navigation state it moves. The state changes when a
// PageEvent is constructed, whether or not it is ever dispatched; dispatching only carries
// the request up the display list to the document class.
#include <memory>

#include "contents/LinkData.h"
#include "platform/core/String.h"
#include "platform/events/Event.h"

namespace app::events {

class PageEvent : public rt::Event {
public:
    inline static const rt::String PAGE_CHANGED = u"pageIsChanged";

    // The link most recently requested or stepped back to.
    inline static std::shared_ptr<contents::LinkData> currentLink;
    // The visited links, oldest first; made on first use as [home link] and never empty after.
    inline static std::shared_ptr<contents::LinkList> history;

    // Records the step in the history (unless skipHistory) and makes pageLink current.
    // Bubbles, not cancelable. pageLink must not be null when the step is recorded
    // (rt::TypeError otherwise).
    PageEvent(const rt::String& type, std::shared_ptr<contents::LinkData> pageLink, bool skipHistory = false);

    // Steps the history back one entry (never below one entry) and returns the event for the
    // page stepped back to, which records nothing further.
    static PageEvent lastPage();
    // The id of the current link, or "homePage" while there is none.
    static rt::String currentPage();
    // Forgets the current link and the history.
    static void resetStatics();

    std::shared_ptr<contents::LinkData> linkData;

    // A copy carries the same link and records nothing.
    std::unique_ptr<rt::Event> clone() const override { return std::make_unique<PageEvent>(*this); }

private:
    static void createHistory();
};

}  // namespace app::events
