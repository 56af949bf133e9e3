#include "contents/LinkData.h"

#include "platform/core/Number.h"

namespace contents {

LinkData::LinkData(pugi::xml_node linkXML) {
    if (!linkXML) return;
    name = rt::fromUtf8(linkXML.attribute("name").value());
    id = rt::fromUtf8(linkXML.attribute("id").value());
    iconURL = rt::fromUtf8(linkXML.attribute("icon").value());
    level = levelFromText(rt::fromUtf8(linkXML.attribute("level").value()));
}

int32_t LinkData::levelFromText(const rt::String& text) {
    // Only the truly empty text means "append"; blanks read as the number 0.
    if (text.empty()) return -1;
    return static_cast<int32_t>(rt::toUint32(rt::toNumber(text)));
}

}  // namespace contents
