#pragma once
// A menu page: the page's first links as a touch-scrolled list of rows of shaped text; a tap
// on a row requests the page its link names.
#include <cstddef>
#include <memory>

#include "pageManager/pageTypes/ExternalPagesTypes.h"
#include "platform/display/MovieClip.h"

class MenuCreate;
class ScrollerZQ;

namespace pageManager::pageTypes {

class PageMenus : public rt::MovieClip, public ExternalPagesTypes {
public:
    // The most text a menu page shapes into rows when it opens, in UTF-16 units, each name
    // counted up to the part a row shows (MenuElement::kLongestName). The rows are all built
    // in one step on opening: the names of a list as long as a list may be (PageData::kMostRows)
    // at 50 units each, or 24 rows of the longest names, open in a fraction of a second. Rows
    // whose names pass it are left out, with one line on stderr.
    static constexpr size_t kMostText = 100000;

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
