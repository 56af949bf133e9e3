/*
 * Builds a menu page. The constructor reads the menu area's size from the authored art, clears the
 * art, and makes a scroller of that size and a list centred across it. setUp adds the scroller,
 * hands it the list, and fills the list with the names of the page's first links. A tap on a row
 * dispatches a PAGE_CHANGED PageEvent that carries the link at that row's index.
 */
#include "pageManager/pageTypes/PageMenus.h"

#include <algorithm>
#include <string>

#include "MenuCreate.h"
#include "ScrollerZQ.h"
#include "app/events/PageEvent.h"
#include "pageManager/pageTypes/MenuElement.h"
#include "platform/core/String.h"
#include "platform/core/Trace.h"

namespace pageManager::pageTypes {

PageMenus::PageMenus() : rt::MovieClip(u"PageMenus") {
    // The authored content only gives the size of the menu area.
    W = width();
    H = height();
    // The size must be read before the children are removed, since the authored children are what
    // give it.
    removeChildren();
    scrollerMC = rt::make<ScrollerZQ>(W, H, -1, -1);
    menuCreator = rt::make<MenuCreate>();
    menuCreator->setX(W / 2);
    addChild(menuCreator);
}

void PageMenus::setUp(std::shared_ptr<contents::PageData> pageData) {
    addChild(scrollerMC);
    scrollerMC->setUp(menuCreator.get(), false, nullptr, nullptr, true);
    myPageData = pageData;
    MenuCreate::Array names;
    size_t text = 0;
    if (pageData && pageData->links1)
        for (auto& link : *pageData->links1) {
            rt::String name = link && link->name ? *link->name : rt::String();
            // A name counts only the part a row shows, so one name of millions of units uses 4096
            // of the 100000, not the whole budget.
            text += std::min(name.size(), MenuElement::kLongestName);
            if (text > kMostText) {
                rt::warn("page \"" + rt::printable(rt::toUtf8(pageData->id)) + "\": its menu's names pass " +
                         std::to_string(kMostText) + " UTF-16 units; the menu shows its first " +
                         std::to_string(names.size()) + " of " + std::to_string(pageData->links1->size()) + " rows");
                // The name that passes the limit is dropped too, so the rows end at the last name
                // that still fit.
                break;
            }
            names.emplace_back(std::move(name));
        }
    menuCreator->setUp(
        names, [this](int32_t index) { imSelected(static_cast<uint32_t>(index)); },
        MenuCreate::itemsClass<MenuElement>(), 0.8, MenuCreate::kInfinity, 0, 4, 0, 1, 0, 0, -1);
}

void PageMenus::imSelected(uint32_t index) {
    auto& links = *rt::checked(myPageData, "page")->links1;
    // The index comes from the list's tap callback; one at or past the end of the stored links
    // throws instead of reading past them.
    if (index >= links.size()) throw rt::RangeError("no link at that index");
    app::events::PageEvent e(app::events::PageEvent::PAGE_CHANGED, links[index]);
    dispatchEvent(e);
}

}  // namespace pageManager::pageTypes
