#include "app/events/PageEvent.h"

#include <algorithm>
#include <cstdint>

#include "contents/Contents.h"
#include "platform/core/Errors.h"

namespace app::events {

void PageEvent::createHistory() {
    history = std::make_shared<contents::LinkList>();
    history->push_back(contents::Contents::homeLink());
}

PageEvent::PageEvent(const rt::String& type, std::shared_ptr<contents::LinkData> pageLink, bool skipHistory)
    : rt::Event(type, true, false), linkData(pageLink) {
    currentLink = std::move(pageLink);
    if (!history) createHistory();
    if (skipHistory) return;

    const int64_t level = rt::checked(currentLink.get(), "pageLink")->level;
    if (level != -1) {
        // Drop the entries from `level` to the end: a start below zero counts from the end
        // (never before the first entry), a start at or past the end drops nothing.
        const int64_t length = static_cast<int64_t>(history->size());
        int64_t start = level < 0 ? std::max<int64_t>(0, length + level) : level;
        if (start < length) history->erase(history->begin() + start, history->end());
    }
    history->push_back(currentLink);
}

PageEvent PageEvent::lastPage() {
    if (!history) createHistory();
    if (history->size() > 1) history->pop_back();
    return PageEvent(PAGE_CHANGED, history->back(), true);
}

void PageEvent::resetStatics() {
    currentLink = nullptr;
    history = nullptr;
}

rt::String PageEvent::currentPage() {
    if (!currentLink) return contents::Contents::homeID;
    return currentLink->id.value_or(rt::String());
}

}  // namespace app::events
