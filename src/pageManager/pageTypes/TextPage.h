#pragma once
// A page of type "textPage": its content shown as a right-to-left Persian HTML document in the
// one web view that all text pages share, over the area that the hidden placeholder "scrollMC"
// marks. The web view lays the Persian text out itself; it is emptied when the body leaves
// the stage. The web view stands above the whole display list, so it is shown only while the
// page area that holds the body is open or opening on the body's page: hidden as soon as the
// area starts closing or switching, back at the same place when the same page opens again.
#include <memory>

#include "pageManager/pageTypes/ExternalPagesTypes.h"
#include "platform/display/MovieClip.h"
#include "platform/system/StageWebView.h"

namespace pageManager::pageTypes {

class TextPage : public rt::MovieClip, public ExternalPagesTypes {
public:
    TextPage();

    // Shows the page's content in the shared web view; the body must be on the stage.
    void setUp(std::shared_ptr<contents::PageData> pageData) override;
    // Leaving the stage empties the web view's area; the view itself stays for the next page.
    void unLoad(rt::Event& e);
    // Each frame: shows or hides the web view as the page area opens or leaves the page.
    void followArea(rt::Event& e);

    // The document of a content text: "[[" and "]]" become "<" and ">", line breaks "<br>",
    // inside a right-to-left, justified UTF-8 page of the given font size.
    static rt::String htmlDocument(const rt::String& content, bool tablet);

    // The shared web view; null until the first text page has been set up.
    static const std::shared_ptr<rt::StageWebView>& webView() { return stageWeb; }
    // Forgets the shared web view (the next text page makes a new one).
    static void resetStatics() { stageWeb = nullptr; }

    // The art's placeholder of the text area.
    std::shared_ptr<rt::MovieClip> scrollMC;

private:
    bool areaShowsPage() const;

    std::shared_ptr<rt::MovieClip> AreaMC;
    // Where the web view stands for this page, and whether it is shown there now.
    rt::Rectangle viewPort_;
    bool showing_ = false;
    inline static std::shared_ptr<rt::StageWebView> stageWeb;
};

}  // namespace pageManager::pageTypes
