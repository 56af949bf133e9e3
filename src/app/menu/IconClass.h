#pragma once
// One picture button of an icon bar: the link's icon image, centred on the icon's origin and
// smoothed; a click requests the link's page.
#include <functional>
#include <memory>

#include "contents/LinkData.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Loader.h"
#include "platform/display/MovieClip.h"
#include "platform/events/MouseEvent.h"

namespace app::menu {

class IconClass : public rt::MovieClip {
public:
    // With a link, starts loading its icon and calls onImageLoaded once it shows; an icon
    // whose image fails to load never reports. Without one, shows nothing (a copy in the
    // making).
    explicit IconClass(std::shared_ptr<contents::LinkData> linkData = nullptr,
                       std::function<void()> onImageLoaded = nullptr);

    // A new icon showing the same image data for the same link, answering clicks alike but
    // reporting no load. The image must have arrived.
    std::shared_ptr<IconClass> clone();

private:
    void imageLoaded(rt::Event& e);
    void generateMe(std::shared_ptr<contents::LinkData> linkData, std::shared_ptr<rt::BitmapData> bitData);
    void imSelected(rt::MouseEvent& e);

    std::shared_ptr<rt::Loader> imageLoader;
    std::function<void()> imageIsLoaded;
    std::shared_ptr<rt::Bitmap> bitmap;
    std::shared_ptr<contents::LinkData> myLinkData;
};

}  // namespace app::menu
