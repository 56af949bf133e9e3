#pragma once
// The title image, stretched to the size of the art's placeholder.
#include <memory>

#include "platform/display/Loader.h"
#include "platform/display/MovieClip.h"

namespace vorel::pageTitle {

class ImageTitle : public rt::MovieClip {
public:
    ImageTitle();
    void setUp(const rt::String& imageTarget = rt::String());

    const rt::String& shownImage() const { return lastImage; }

private:
    void loaded(rt::Event& e);
    void failed(rt::Event& e);

    rt::String lastImage;
    rt::String currentImage;
    std::shared_ptr<rt::Loader> loader;
    double W;
    double H;
};

}  // namespace vorel::pageTitle
