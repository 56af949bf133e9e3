#pragma once
// The title strip above every inner page: a title image and an animated title text.
#include <memory>

#include "contents/PageData.h"
#include "platform/display/MovieClip.h"

namespace vorel::pageTitle {

class ImageTitle;
class TextTitle;

class PageTitles : public rt::MovieClip {
public:
    PageTitles();
    void setUp(std::shared_ptr<contents::PageData> pageData);

    TextTitle* title_mc = nullptr;
    ImageTitle* image_mc = nullptr;

private:
    ImageTitle* image = nullptr;
    TextTitle* text = nullptr;
};

}  // namespace vorel::pageTitle
