/*
 * Passes a page's image target and title to the strip's two children, which are found by name in
 * the art. setUp needs a non-null page.
 */
#include "vorel/pageTitle/PageTitles.h"

#include "Obj.h"
#include "platform/core/Trace.h"
#include "vorel/pageTitle/ImageTitle.h"
#include "vorel/pageTitle/TextTitle.h"

namespace vorel::pageTitle {

PageTitles::PageTitles() : rt::MovieClip(u"PageTitles") {
    image = Obj::get<ImageTitle>(u"image_mc", this);
    text = Obj::get<TextTitle>(u"title_mc", this);
    image_mc = image;
    title_mc = text;
}

void PageTitles::setUp(std::shared_ptr<contents::PageData> pageData) {
    auto& page = *rt::checked(pageData, "page");
    rt::trace("page title is : " + rt::printable(rt::toUtf8(page.type + u" " + page.title)));
    rt::checked(image, "image_mc")->setUp(page.imageTarget);
    rt::checked(text, "title_mc")->setUp(page.title);
}

}  // namespace vorel::pageTitle
