#pragma once
// The animated title: closes to its first frame, takes the new title there, opens again.
#include "platform/display/MovieClip.h"
#include "platform/text/TextField.h"

namespace vorel::pageTitle {

class TextTitle : public rt::MovieClip {
public:
    TextTitle();
    void setUp(const rt::String& title = rt::String());

    rt::MovieClip* title_txt = nullptr;

private:
    void anim(rt::Event& e);

    rt::TextField* titleTF = nullptr;
    rt::String lastTitle;
    rt::String currentTitle;
};

}  // namespace vorel::pageTitle
