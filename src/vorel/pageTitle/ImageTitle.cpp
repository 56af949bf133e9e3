#include "vorel/pageTitle/ImageTitle.h"

#include "platform/display/Bitmap.h"

namespace vorel::pageTitle {

ImageTitle::ImageTitle() : rt::MovieClip(u"ImageTitle") {
    W = width();
    H = height();
}

void ImageTitle::setUp(const rt::String& imageTarget) {
    currentImage = imageTarget;
    if (currentImage.empty()) return;
    removeChildren();
    loader = rt::make<rt::Loader>();
    loader->contentLoaderInfo().addEventListener(rt::Event::COMPLETE, this, &ImageTitle::loaded);
    loader->contentLoaderInfo().addEventListener(rt::IOErrorEvent::IO_ERROR, this, &ImageTitle::failed);
    loader->load(rt::URLRequest{currentImage});
}

void ImageTitle::failed(rt::Event&) {}

void ImageTitle::loaded(rt::Event&) {
    // Only the latest loader's content counts: a replaced load has no content yet, and adding
    // nothing fails, so an old completion changes nothing.
    auto content = rt::checked(loader, "loader")->contentShared();
    addChild(content);
    if (auto* bitmap = dynamic_cast<rt::Bitmap*>(content.get())) {
        bitmap->setSmoothing(true);
        content->setWidth(W);
        content->setHeight(H);
    }
    lastImage = currentImage;
}

}  // namespace vorel::pageTitle
