#pragma once
// One row of a menu page: the link's name as shaped text on a background that grows with it.
#include "platform/display/MovieClip.h"
#include "platform/text/TextField.h"

namespace pageManager::pageTypes {

class MenuElement : public rt::MovieClip {
public:
    // The longest name a row shows, in UTF-16 units; a longer one is cut to it, with a warning.
    // A row of this many characters already fills many screens, and breaking it into lines
    // takes a few milliseconds: the limit only keeps a name of millions of characters from
    // holding the menu up.
    static constexpr size_t kLongestName = 4096;

    MenuElement();
    void setUp(const rt::String& name);

    rt::MovieClip* back_mc = nullptr;
    rt::MovieClip* menu_txt = nullptr;

private:
    rt::TextField* txt = nullptr;
    rt::MovieClip* backMC = nullptr;
};

}  // namespace pageManager::pageTypes
