#pragma once
// One row of a menu page: the link's name as shaped text on a background that grows with it.
#include "platform/display/MovieClip.h"
#include "platform/text/TextField.h"

namespace pageManager::pageTypes {

class MenuElement : public rt::MovieClip {
public:
    MenuElement();
    void setUp(const rt::String& name);

    rt::MovieClip* back_mc = nullptr;
    rt::MovieClip* menu_txt = nullptr;

private:
    rt::TextField* txt = nullptr;
    rt::MovieClip* backMC = nullptr;
};

}  // namespace pageManager::pageTypes
