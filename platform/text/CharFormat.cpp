/*
 * Holds the fully specified format of a character and converts it to and from TextFormat, whose
 * properties may each be left unset.
 */
#include "platform/text/CharFormat.h"

namespace rt {

const String& CharFormat::defaultFamily() {
    static const String family = u"Noto Naskh Arabic";
    return family;
}

void CharFormat::apply(const TextFormat& f) {
    // An empty font name is ignored, like an absent one.
    if (f.font && !f.font->empty()) font = *f.font;
    if (f.size) size = *f.size;
    // Only the low 24 bits are kept: 0xFF123456 becomes 0x123456.
    if (f.color) color = *f.color & 0xFFFFFFu;
    if (f.bold) bold = *f.bold;
    if (f.italic) italic = *f.italic;
    if (f.underline) underline = *f.underline;
    if (f.align) {
        TextAlign a;
        // An alignment name that is not recognised leaves the current alignment as it is.
        if (parseAlign(*f.align, a)) align = a;
    }
    if (f.leading) leading = *f.leading;
}

TextFormat CharFormat::toTextFormat() const {
    return TextFormat(font, size, color, bold, italic, underline, alignName(align), leading);
}

const String& CharFormat::alignName(TextAlign a) {
    switch (a) {
        case TextAlign::Center:
            return TextFormatAlign::CENTER;
        case TextAlign::Right:
            return TextFormatAlign::RIGHT;
        case TextAlign::Justify:
            return TextFormatAlign::JUSTIFY;
        case TextAlign::Left:
            break;
    }
    return TextFormatAlign::LEFT;
}

bool CharFormat::parseAlign(const String& name, TextAlign& out) {
    // Lowercases ASCII only before comparing, so "CENTER" gives Center.
    String n = toLowerAscii(name);
    if (n == TextFormatAlign::LEFT)
        out = TextAlign::Left;
    else if (n == TextFormatAlign::CENTER)
        out = TextAlign::Center;
    else if (n == TextFormatAlign::RIGHT)
        out = TextAlign::Right;
    else if (n == TextFormatAlign::JUSTIFY)
        out = TextAlign::Justify;
    else
        return false;
    return true;
}

}  // namespace rt
