#pragma once
// A page of type "textPage": its content shown as a right-to-left Persian HTML document in the
// one web view that all text pages share, over the area that the hidden placeholder "scrollMC"
// marks. The web view lays the Persian text out itself; it is emptied when the body leaves
// the stage.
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

    // The document of a content text: "[[" and "]]" become "<" and ">", line breaks "<br>",
    // inside a right-to-left, justified UTF-8 page of the given font size.
    static rt::String htmlDocument(const rt::String& content, bool tablet);

    // The shared web view; null until the first text page has been set up.
    static const std::shared_ptr<rt::StageWebView>& webView() { return stageWeb; }

    // The art's placeholder of the text area.
    std::shared_ptr<rt::MovieClip> scrollMC;

private:
    std::shared_ptr<rt::MovieClip> AreaMC;
    inline static std::shared_ptr<rt::StageWebView> stageWeb;
};

}  // namespace pageManager::pageTypes
