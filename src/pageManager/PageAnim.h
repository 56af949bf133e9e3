#pragma once
// The page area: walks back to its first frame to swap the page body and titles, and forward
// to its last frame to show them; closes by walking back and hiding.
#include <memory>

#include "contents/LinkData.h"
#include "contents/PageData.h"
#include "platform/display/MovieClip.h"

namespace vorel::pageTitle {
class PageTitles;
}

namespace pageManager {

class PageManager;

class PageAnim : public rt::MovieClip {
public:
    PageAnim();

    // Records the request; the area acts on it at its next step.
    void setUp(std::shared_ptr<contents::LinkData> linkedPage = nullptr);

    // Whether the area is open or opening: the requested page is the one it shows. Closing and
    // switching are not.
    static bool opensShownPage();

    rt::MovieClip* title_mc = nullptr;

    inline static std::shared_ptr<PageAnim> ME;
    inline static std::shared_ptr<contents::PageData> currentPage;
    static void resetStatics() {
        ME = nullptr;
        currentPage = nullptr;
    }

private:
    void anim(rt::Event& e);

    vorel::pageTitle::PageTitles* title = nullptr;
    PageManager* pageManagerMC = nullptr;
};

}  // namespace pageManager
