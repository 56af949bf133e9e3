/*
 * Character tests and conversions shared by the markup readers and writers. It decodes entities
 * into UTF-16, parses and prints colours, and escapes text for element content or double-quoted
 * attribute values.
 */
#include "platform/text/Markup.h"

namespace rt::markup {

bool isAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool isSpace(char16_t c) {
    // Only these five count; a non-breaking space is text.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}
bool isNameChar(char16_t c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == u'-' || c == u'_' || c == u':' || c == u'.';
}

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Code points from 0x10000 become a surrogate pair: 0x1F600 gives 0xD83D then 0xDE00.
void appendCodePoint(String& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

bool readEntity(std::u16string_view s, size_t i, String& text, size_t& next) {
    size_t j = i + 1;
    // The ';' is sought no further than index i + 11, so a body is at most 10 characters and a
    // lone '&' costs a bounded scan.
    size_t limit = std::min(s.size(), i + 12);
    size_t semi = j;
    while (semi < limit && s[semi] != u';') ++semi;
    // No ';' within reach, or an empty body as in "&;": no entity.
    if (semi >= limit || semi == j) return false;
    std::u16string_view body = s.substr(j, semi - j);
    text.clear();
    if (body[0] == u'#') {
        char32_t v = 0;
        bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        size_t k = hex ? 2 : 1;
        // "&#;" and "&#x;" have no digits.
        if (k >= body.size()) return false;
        for (; k < body.size(); ++k) {
            int d = hex ? hexValue(body[k]) : (isAsciiDigit(body[k]) ? body[k] - u'0' : -1);
            if (d < 0) return false;
            v = v * (hex ? 16 : 10) + d;
            // Checked after every digit, so a long digit string cannot overflow v.
            if (v > 0x10FFFF) return false;
        }
        // NUL and surrogate values are refused and the caller keeps the characters as they are.
        if (v == 0 || (v >= 0xD800 && v < 0xE000)) return false;
        appendCodePoint(text, v);
    } else {
        String name(body);
        // Names ignore case, so &LT; reads as '<'.
        for (auto& c : name)
            if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        if (name == u"lt")
            text = u"<";
        else if (name == u"gt")
            text = u">";
        else if (name == u"amp")
            text = u"&";
        else if (name == u"quot")
            text = u"\"";
        else if (name == u"apos")
            text = u"'";
        else if (name == u"nbsp")
            text = u"\u00A0";
        else
            return false;
    }
    next = semi + 1;
    return true;
}

std::optional<uint32_t> parseColor(std::u16string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    if (!s.empty() && s[0] == u'#')
        s.remove_prefix(1);
    else if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X'))
        s.remove_prefix(2);
    else
        return std::nullopt;
    if (s.size() != 6 && s.size() != 3) return std::nullopt;
    uint32_t c = 0;
    for (char16_t ch : s) {
        int d = hexValue(ch);
        if (d < 0) return std::nullopt;
        c = c * 16 + d;
        // Each of three digits is doubled: "#F80" gives 0xFF8800.
        if (s.size() == 3) c = c * 16 + d;
    }
    return c;
}

String colorText(uint32_t c) {
    static const char16_t* digits = u"0123456789ABCDEF";
    String s = u"#";
    // Only the low 24 bits are printed: 0x12ABCDEF gives "#ABCDEF".
    for (int shift = 20; shift >= 0; shift -= 4) s.push_back(digits[(c >> shift) & 0xF]);
    return s;
}

void escapeInto(String& out, std::u16string_view s, bool quote) {
    for (char16_t c : s) {
        switch (c) {
            case u'<':
                out += u"&lt;";
                break;
            case u'>':
                out += u"&gt;";
                break;
            case u'&':
                out += u"&amp;";
                break;
            case u'"':
                // Needed only inside double-quoted attribute values; single quotes are never
                // escaped.
                if (quote)
                    out += u"&quot;";
                else
                    out.push_back(c);
                break;
            default:
                out.push_back(c);
        }
    }
}

}  // namespace rt::markup
