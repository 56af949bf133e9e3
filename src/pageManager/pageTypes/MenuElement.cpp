#include "pageManager/pageTypes/MenuElement.h"

#include "Obj.h"
#include "TextPutter.h"

namespace pageManager::pageTypes {

MenuElement::MenuElement() : rt::MovieClip(u"MenuElement") {
    menu_txt = Obj::get<rt::MovieClip>(u"menu_txt", this);
    txt = Obj::get<rt::TextField>(u"menu_txt", menu_txt);
    backMC = Obj::get<rt::MovieClip>(u"back_mc", this);
    back_mc = backMC;
}

void MenuElement::setUp(const rt::String& name) {
    TextPutter::OnBigField(txt, name, true, true, 1);
    auto* field = rt::checked(txt, "menu_txt");
    rt::checked(backMC, "back_mc")->setHeight(field->height() + 2 * field->y());
}

}  // namespace pageManager::pageTypes
