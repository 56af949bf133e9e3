#include "pageManager/pageTypes/TextPage.h"

#include "DevicePrefrence.h"
#include "Obj.h"
#include "contents/PageData.h"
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
    rt::trace(u"load content: " + page.content);
    if (!stageWeb) {
        stageWeb = std::make_shared<rt::StageWebView>();
        stageWeb->setStage(stage());
    }
    // Taken once, while the page area stands on its first frame; not followed afterwards.
    stageWeb->setViewPort(rt::checked(AreaMC, "scrollMC")->getBounds(stage()));
    stageWeb->loadString(htmlDocument(page.content, DevicePrefrence::isTablet()), u"text/html");
    addEventListener(rt::Event::REMOVED_FROM_STAGE, this, &TextPage::unLoad);
}

void TextPage::unLoad(rt::Event&) { rt::checked(stageWeb, "stageWeb")->setViewPort(std::nullopt); }

}  // namespace pageManager::pageTypes
