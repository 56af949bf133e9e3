#pragma once
// The complete format of one character as the field stores it: nothing is left open.
// Alignment and leading belong to paragraphs; the field keeps them equal across a paragraph.
#include <cstdint>

#include "platform/core/String.h"
#include "platform/text/TextFormat.h"

namespace rt {

enum class TextAlign : uint8_t { Left, Center, Right, Justify };

struct CharFormat {
    String font = defaultFamily();
    double size = 12;
    uint32_t color = 0x000000;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    TextAlign align = TextAlign::Left;
    double leading = 0;

    bool operator==(const CharFormat&) const = default;

    // The family the runtime uses when a field names none (or one that is not installed).
    static const String& defaultFamily();

    // Takes the properties the format holds; the others stay.
    void apply(const TextFormat& f);
    // Every property set.
    TextFormat toTextFormat() const;

    static const String& alignName(TextAlign a);
    // Case-insensitive "left", "center", "right", "justify"; false for anything else.
    static bool parseAlign(const String& name, TextAlign& out);
};

}  // namespace rt
