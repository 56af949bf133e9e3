/*
 * Animates the title on every frame. While the wanted title is already shown, the timeline steps
 * forward. Otherwise it steps back, and on reaching frame 1 it writes the new title into the
 * field, or just forgets the old one when the new title is empty.
 */
#include "vorel/pageTitle/TextTitle.h"

#include "Obj.h"
#include "TextPutter.h"

namespace vorel::pageTitle {

TextTitle::TextTitle() : rt::MovieClip(u"TextTitle") {
    stop();
    title_txt = Obj::get<rt::MovieClip>(u"title_txt", this);
    titleTF = Obj::get<rt::TextField>(u"title_txt", title_txt);
    addEventListener(rt::Event::ENTER_FRAME, this, &TextTitle::anim);
}

void TextTitle::setUp(const rt::String& title) {
    currentTitle = title;
}

void TextTitle::anim(rt::Event&) {
    // An empty title never counts as shown, so an emptied title closes the clip and keeps it
    // closed.
    if (currentTitle == lastTitle && !currentTitle.empty()) {
        nextFrame();
        return;
    }
    prevFrame();
    if (currentFrame() == 1) {
        if (currentTitle.empty()) {
            lastTitle.clear();
        } else {
            TextPutter::OnButton(titleTF, currentTitle, true, true, false, true, 1);
            lastTitle = currentTitle;
        }
    }
}

}  // namespace vorel::pageTitle
