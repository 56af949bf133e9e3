#pragma once
// Holds the current page body, builds a new one by the page's type, and is the pinch zoomer's
// target so the reader can zoom and pan the body.
#include <memory>

#include "contents/PageData.h"
#include "platform/display/MovieClip.h"

namespace pageManager {

namespace pageTypes {
class ExternalPagesTypes;
}

class PageManager : public rt::MovieClip {
public:
    PageManager();

    void setUp(std::shared_ptr<contents::PageData> pageData = nullptr);

    // The current body (a display object that is also a page body), if any.
    rt::DisplayObject* currentBody() const { return currentPageMC.get(); }

    inline static std::shared_ptr<contents::PageData> myPage;
    inline static std::shared_ptr<PageManager> ME;
    static void resetStatics() {
        myPage = nullptr;
        ME = nullptr;
    }

private:
    std::shared_ptr<rt::DisplayObject> currentPageMC;
};

}  // namespace pageManager
