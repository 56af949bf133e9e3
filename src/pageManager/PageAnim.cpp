/*
 * Runs the page area's frames on each ENTER_FRAME. While the requested page has the id of
 * PageManager::myPage, the area is visible and steps forward. Otherwise it steps back. Once it
 * reaches frame 1, it hands the requested page to PageManager and the titles, or hides when no
 * page was requested. setUp only stores the request in the shared currentPage.
 */
#include "pageManager/PageAnim.h"

#include "Obj.h"
#include "contents/Contents.h"
#include "pageManager/PageManager.h"
#include "platform/core/Trace.h"
#include "vorel/pageTitle/PageTitles.h"

namespace pageManager {

namespace {
// Two pages are the same page when both exist and their ids are equal.
bool samePage(const std::shared_ptr<contents::PageData>& a, const std::shared_ptr<contents::PageData>& b) {
    return a && b && a->id == b->id;
}
}  // namespace

PageAnim::PageAnim() : rt::MovieClip(u"PageAnim") {
    title = Obj::get<vorel::pageTitle::PageTitles>(u"title_mc", this);
    title_mc = title;
    ME = sharedAs<PageAnim>();
    gotoAndStop(1);
    setVisible(false);
    pageManagerMC = PageManager::ME.get();
    addEventListener(rt::Event::ENTER_FRAME, this, &PageAnim::anim);
}

void PageAnim::setUp(std::shared_ptr<contents::LinkData> linkedPage) {
    if (linkedPage) {
        rt::trace("change the page");
        currentPage = contents::Contents::getPage(linkedPage->id);
    } else {
        currentPage = nullptr;
    }
}

bool PageAnim::opensShownPage() {
    return samePage(currentPage, PageManager::myPage);
}

void PageAnim::anim(rt::Event&) {
    if (opensShownPage()) {
        setVisible(true);
        nextFrame();
        return;
    }
    // The swap at frame 1 makes PageManager::myPage the requested page. From the next step on,
    // opensShownPage holds and the area walks forward again.
    prevFrame();
    if (currentFrame() == 1) {
        if (currentPage) {
            rt::trace("switch the page");
            rt::checked(pageManagerMC, "page manager")->setUp(currentPage);
            rt::checked(title, "page titles")->setUp(currentPage);
        } else {
            setVisible(false);
        }
    }
}

}  // namespace pageManager
