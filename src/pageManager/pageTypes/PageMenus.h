#pragma once
// A menu page: the page's first links as a touch-scrolled list of rows of shaped text; a tap
// on a row requests the page its link names.
#include <memory>

#include "pageManager/pageTypes/ExternalPagesTypes.h"
#include "platform/display/MovieClip.h"

class MenuCreate;
class ScrollerZQ;

namespace pageManager::pageTypes {

class PageMenus : public rt::MovieClip, public ExternalPagesTypes {
public:
    PageMenus();
    void setUp(std::shared_ptr<contents::PageData> pageData) override;

    MenuCreate* list() const { return menuCreator.get(); }
    ScrollerZQ* scroller() const { return scrollerMC.get(); }

private:
    void imSelected(uint32_t index);

    double W;
    double H;
    std::shared_ptr<ScrollerZQ> scrollerMC;
    std::shared_ptr<MenuCreate> menuCreator;
    std::shared_ptr<contents::PageData> myPageData;
};

}  // namespace pageManager::pageTypes
