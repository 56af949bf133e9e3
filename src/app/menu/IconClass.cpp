/*
 * Loads an icon image from the link's icon URL and turns the arrived bitmap into a centred,
 * clickable picture. A click dispatches a PageEvent for the icon's link. clone builds a second
 * icon from the same bitmap data without loading anything.
 */
#include "app/menu/IconClass.h"

#include "app/events/PageEvent.h"
#include "platform/core/Errors.h"
#include "platform/net/URLRequest.h"

namespace app::menu {

IconClass::IconClass(std::shared_ptr<contents::LinkData> linkData, std::function<void()> onImageLoaded)
    : rt::MovieClip(u"IconClass") {
    imageIsLoaded = std::move(onImageLoaded);
    if (linkData) {
        myLinkData = std::move(linkData);
        imageLoader = rt::make<rt::Loader>();
        imageLoader->contentLoaderInfo().addEventListener(rt::Event::COMPLETE, this, &IconClass::imageLoaded);
        // No error listener: an icon that cannot load stays silent.
        if (!myLinkData->iconURL) throw rt::TypeError("Parameter url must be non-null.");
        imageLoader->load(rt::URLRequest{*myLinkData->iconURL});
    }
}

void IconClass::imageLoaded(rt::Event&) {
    // Content that is not a raster image counts as a failed load: the icon never reports.
    auto* bit = rt::checked(dynamic_cast<rt::Bitmap*>(rt::checked(imageLoader, "imageLoader")->content()), "bitmap");
    generateMe(myLinkData, bit->bitmapData());
    if (imageIsLoaded) imageIsLoaded();
}

void IconClass::generateMe(std::shared_ptr<contents::LinkData> linkData, std::shared_ptr<rt::BitmapData> bitData) {
    bitmap = rt::make<rt::Bitmap>(std::move(bitData), u"auto", false);
    bitmap->setSmoothing(true);
    myLinkData = std::move(linkData);
    addChild(bitmap);
    // Shifting by half the size puts the image's centre on the icon's origin: a 64 by 48 image
    // lands at (-32, -24).
    bitmap->setX(-bitmap->width() / 2);
    bitmap->setY(-bitmap->height() / 2);
    setButtonMode(true);
    // With children ignoring the mouse, clicks on the bitmap reach this clip's own CLICK handler.
    setMouseChildren(false);
    addEventListener(rt::MouseEvent::CLICK, this, &IconClass::imSelected);
}

void IconClass::imSelected(rt::MouseEvent&) {
    app::events::PageEvent request(app::events::PageEvent::PAGE_CHANGED, myLinkData);
    dispatchEvent(request);
}

std::shared_ptr<IconClass> IconClass::clone() {
    auto copy = rt::make<IconClass>();
    copy->generateMe(myLinkData, rt::checked(bitmap, "bitmap")->bitmapData());
    return copy;
}

}  // namespace app::menu
