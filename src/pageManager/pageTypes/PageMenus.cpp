#include "pageManager/pageTypes/PageMenus.h"

#include "MenuCreate.h"
#include "ScrollerZQ.h"
#include "app/events/PageEvent.h"
#include "pageManager/pageTypes/MenuElement.h"

namespace pageManager::pageTypes {

PageMenus::PageMenus() : rt::MovieClip(u"PageMenus") {
    // The authored content only gives the size of the menu area.
    W = width();
    H = height();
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
    if (pageData && pageData->links1)
        for (auto& link : *pageData->links1) names.emplace_back(link && link->name ? *link->name : rt::String());
    menuCreator->setUp(
        names, [this](int32_t index) { imSelected(static_cast<uint32_t>(index)); },
        MenuCreate::itemsClass<MenuElement>(), 0.8, MenuCreate::kInfinity, 0, 4, 0, 1, 0, 0, -1);
}

void PageMenus::imSelected(uint32_t index) {
    auto& links = *rt::checked(myPageData, "page")->links1;
    if (index >= links.size()) throw rt::RangeError("no link at that index");
    app::events::PageEvent e(app::events::PageEvent::PAGE_CHANGED, links[index]);
    dispatchEvent(e);
}

}  // namespace pageManager::pageTypes
