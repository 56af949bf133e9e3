#include "pageManager/pageTypes/TextPage.h"

#include "DevicePrefrence.h"
#include "Obj.h"
#include "contents/PageData.h"
#include "pageManager/PageAnim.h"
#include "platform/core/Errors.h"
#include "platform/core/Trace.h"
#include "platform/display/Stage.h"

namespace pageManager::pageTypes {

TextPage::TextPage() : rt::MovieClip(u"TextPage") {
    if (rt::MovieClip* area = Obj::get(u"scrollMC", this).movieClip()) AreaMC = area->sharedAs<rt::MovieClip>();
    scrollMC = AreaMC;
    rt::checked(AreaMC, "scrollMC")->setVisible(false);
}

rt::String TextPage::htmlDocument(const rt::String& content, bool tablet) {
    rt::String htlm = content;
    rt::String fontSize = tablet ? u"30" : u"20";
    // In this order: a carriage return and line feed pair becomes two breaks.
    htlm = rt::replaceAll(htlm, u"[[", u"<");
    htlm = rt::replaceAll(htlm, u"]]", u">");
    htlm = rt::replaceAll(htlm, u"\n", u"<br>");
    htlm = rt::replaceAll(htlm, u"\r", u"<br>");
    return u"<html class=\"no-js\" lang=\"fa\" dir=\"rtl\"><head><meta charset=\"UTF-8\"></head>"
           u"<body  style=\"text-align:justify; font-size:" +
           fontSize + u"px;\">" + htlm + u"</body></html>";
}

void TextPage::setUp(std::shared_ptr<contents::PageData> pageData) {
    const auto& page = *rt::checked(pageData, "pageData");
    rt::trace("load content: " + rt::printable(rt::toUtf8(page.content)));
    if (!stageWeb) {
        stageWeb = std::make_shared<rt::StageWebView>();
        stageWeb->setStage(stage());
    }
    // Taken once, while the page area stands on its first frame; not followed afterwards.
    viewPort_ = rt::checked(AreaMC, "scrollMC")->getBounds(stage());
    stageWeb->setViewPort(viewPort_);
    showing_ = true;
    stageWeb->loadString(htmlDocument(page.content, DevicePrefrence::isTablet()), u"text/html");
    addEventListener(rt::Event::REMOVED_FROM_STAGE, this, &TextPage::unLoad);
    addEventListener(rt::Event::ENTER_FRAME, this, &TextPage::followArea);
}

void TextPage::unLoad(rt::Event&) {
    // Frames reach bodies off the stage too; this one no longer has a say.
    removeEventListener(rt::Event::ENTER_FRAME, this, &TextPage::followArea);
    showing_ = false;
    rt::checked(stageWeb, "stageWeb")->setViewPort(std::nullopt);
}

bool TextPage::areaShowsPage() const {
    // A body outside the page area (built on its own) follows nothing.
    auto* area = PageAnim::ME.get();
    for (const rt::DisplayObject* p = parent(); p; p = p->parent())
        if (p == area) return PageAnim::opensShownPage();
    return true;
}

void TextPage::followArea(rt::Event&) {
    bool show = areaShowsPage();
    if (show == showing_) return;
    showing_ = show;
    rt::checked(stageWeb, "stageWeb")->setViewPort(show ? std::optional<rt::Rectangle>(viewPort_) : std::nullopt);
}

}  // namespace pageManager::pageTypes
