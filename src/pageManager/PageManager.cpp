/*
 * Holds the shown page body. setUp resets the zoom and drops the previous body. It then records
 * the data as myPage and builds a TextPage or a PageMenus from its type, adding the body to the
 * stage before calling the body's own setUp. Any other type leaves the area empty, while myPage
 * still changes.
 */
#include "pageManager/PageManager.h"

#include "myMultiTouch/zoomer.h"
#include "pageManager/pageTypes/PageMenus.h"
#include "pageManager/pageTypes/TextPage.h"
#include "platform/core/Trace.h"

namespace pageManager {

PageManager::PageManager() : rt::MovieClip(u"PageManager") {
    myMultiTouch::zoomer::zoomAct(this, rt::Rectangle(0, 0, width(), height()));
    ME = sharedAs<PageManager>();
    stop();
}

void PageManager::setUp(std::shared_ptr<contents::PageData> pageData) {
    myMultiTouch::zoomer::resetZoom(this);
    if (currentPageMC) {
        // Leaving the stage lets the body clean up after itself.
        if (currentPageMC->parent() == this) removeChild(currentPageMC.get());
        currentPageMC.reset();
    }
    if (!pageData) {
        rt::trace("no page available");
        return;
    }
    myPage = pageData;
    rt::trace("set up the page : " + rt::printable(rt::toUtf8(pageData->type)));
    std::shared_ptr<rt::DisplayObject> body;
    pageTypes::ExternalPagesTypes* page = nullptr;
    if (pageData->type == u"textPage") {
        auto p = rt::make<pageTypes::TextPage>();
        page = p.get();
        body = p;
    } else if (pageData->type == u"menu") {
        auto p = rt::make<pageTypes::PageMenus>();
        page = p.get();
        body = p;
    }
    // page is non-null exactly when body is, since the same branch sets both.
    if (body) {
        addChild(body);
        currentPageMC = body;
        page->setUp(pageData);
    }
}

}  // namespace pageManager
