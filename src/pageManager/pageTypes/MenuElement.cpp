/*
 * Builds one menu row from its art: the text field inside the "menu_txt" clip and the "back_mc"
 * background are found by name once, then setUp shapes the name into the field and sizes the
 * background to the text.
 */
#include "pageManager/pageTypes/MenuElement.h"

#include <string>

#include "Obj.h"
#include "TextPutter.h"
#include "platform/core/Trace.h"

namespace pageManager::pageTypes {

MenuElement::MenuElement() : rt::MovieClip(u"MenuElement") {
    menu_txt = Obj::get<rt::MovieClip>(u"menu_txt", this);
    txt = Obj::get<rt::TextField>(u"menu_txt", menu_txt);
    backMC = Obj::get<rt::MovieClip>(u"back_mc", this);
    back_mc = backMC;
}

void MenuElement::setUp(const rt::String& name) {
    rt::String shown = name;
    if (shown.size() > kLongestName) {
        // The cut keeps a surrogate pair whole.
        size_t keep = kLongestName;
        // A high surrogate (0xD800..0xDBFF) as the last kept unit would lose its low half to the
        // cut, so 4096 units ending in one keep 4095.
        if (shown[keep - 1] >= 0xD800 && shown[keep - 1] <= 0xDBFF) --keep;
        shown.resize(keep);
        rt::warn("a menu row's name of " + std::to_string(name.size()) + " UTF-16 units is cut to its first " +
                 std::to_string(keep));
    }
    TextPutter::OnBigField(txt, shown, true, true, 1);
    auto* field = rt::checked(txt, "menu_txt");
    // The field's y offset is added twice so the gap above the text repeats below it: a field at y
    // 5 that is 40 high gives a background 50 high.
    rt::checked(backMC, "back_mc")->setHeight(field->height() + 2 * field->y());
}

}  // namespace pageManager::pageTypes
