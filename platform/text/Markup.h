#pragma once
// Small pieces shared by the field's HTML and rich-text forms: entities, colours, escaping.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/String.h"

namespace rt::markup {

bool isAsciiLetter(char16_t c);
bool isAsciiDigit(char16_t c);
bool isSpace(char16_t c);
bool isNameChar(char16_t c);
int hexValue(char16_t c);
void appendCodePoint(String& out, char32_t cp);
// An entity at s[i] == '&' (&lt; &gt; &amp; &quot; &apos; &nbsp; &#n; &#xh;): its text and
// the index just past it; false when none begins there.
bool readEntity(std::u16string_view s, size_t i, String& text, size_t& next);
// "#RRGGBB", "#RGB" or "0xRRGGBB".
std::optional<uint32_t> parseColor(std::u16string_view v);
// "#RRGGBB", upper-case digits.
String colorText(uint32_t rgb);
// Escapes < > & (and " when quote is set).
void escapeInto(String& out, std::u16string_view s, bool quote);

}  // namespace rt::markup
