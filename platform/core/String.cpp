#include "platform/core/String.h"

#include <algorithm>
#include <cstddef>

namespace rt {

namespace {

using Byte = unsigned char;

// One character of UTF-8 at `p` (p < end), its units written at `o`. A whole sequence by its
// lead byte that is overlong, a surrogate or beyond U+10FFFF gives one U+FFFD; any other
// malformed byte gives one U+FFFD alone. Never more units than bytes.
inline const Byte* decodeOne(const Byte* p, const Byte* end, char16_t*& o) {
    auto cont = [&](const Byte* q) { return q < end && (*q & 0xC0) == 0x80; };
    const unsigned c = *p;
    if (c < 0x80) {
        *o++ = static_cast<char16_t>(c);
        return p + 1;
    }
    if (c >= 0xC2 && c < 0xE0 && cont(p + 1)) {
        *o++ = static_cast<char16_t>(((c & 0x1Fu) << 6) | (p[1] & 0x3Fu));
        return p + 2;
    }
    if (c >= 0xE0 && c < 0xF0 && cont(p + 1) && cont(p + 2)) {
        char32_t cp = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        *o++ = static_cast<char16_t>(cp);
        return p + 3;
    }
    if (c >= 0xF0 && c < 0xF5 && cont(p + 1) && cont(p + 2) && cont(p + 3)) {
        char32_t cp = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
        if (cp < 0x10000 || cp > 0x10FFFF) {
            *o++ = 0xFFFD;
        } else {
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        return p + 4;
    }
    *o++ = 0xFFFD;
    return p + 1;
}

// Decodes [p, end) at `o`, which has room for one unit per byte; returns the end of the units.
char16_t* decode(const Byte* p, const Byte* end, char16_t* o) {
    while (p < end) p = decodeOne(p, end, o);
    return o;
}

// UTF-16 length of well-formed UTF-8: one unit per byte that is not a continuation byte, one
// more per four-byte lead. Malformed text may need more.
size_t utf16Length(const Byte* p, size_t n) {
    size_t units = 0;
    for (size_t i = 0; i < n; ++i) units += ((p[i] & 0xC0) != 0x80) + (p[i] >= 0xF0);
    return units;
}

}  // namespace

String fromUtf8(std::string_view in) {
    // Decoded through a buffer on the stack, so that the string is made at its size: long
    // texts of the content stay for the whole run.
    constexpr size_t kPiece = 2048;
    char16_t units[kPiece];
    const auto* p = reinterpret_cast<const Byte*>(in.data());
    const auto* end = p + in.size();
    if (in.size() <= kPiece) return String(units, static_cast<size_t>(decode(p, end, units) - units));
    // Long text goes through in pieces, each cut before a byte that starts a character,
    // or after four continuation bytes, which no character reaches across: a piece then
    // decodes as it would within the whole.
    String out;
    out.reserve(utf16Length(p, in.size()));
    while (p < end) {
        const Byte* cut = end - p > static_cast<std::ptrdiff_t>(kPiece) ? p + kPiece : end;
        if (cut < end) {
            const Byte* start = cut;
            while (start > cut - 4 && (*start & 0xC0) == 0x80) --start;
            if (start > cut - 4) cut = start;
        }
        out.append(units, static_cast<size_t>(decode(p, cut, units) - units));
        p = cut;
    }
    return out;
}

std::string lineAndColumn(std::string_view text, size_t offset) {
    const auto* begin = reinterpret_cast<const Byte*>(text.data());
    const Byte* end = begin + text.size();
    const Byte* stop = begin + std::min(offset, text.size());
    const Byte* p = text.substr(0, 3) == "\xEF\xBB\xBF" ? begin + 3 : begin;
    size_t line = 1, column = 1;
    char16_t units[2];
    while (p < stop) {
        if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'))) {
            ++line;
            column = 1;
            ++p;
            continue;
        }
        char16_t* o = units;
        p = decodeOne(p, end, o);
        ++column;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string toUtf8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size() * 2);
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

String charAt(const String& s, long long i) {
    if (i < 0 || i >= static_cast<long long>(s.size())) return String();
    return String(1, s[static_cast<size_t>(i)]);
}

long long indexOf(const String& s, const String& what, long long from) {
    if (from < 0) from = 0;
    if (from > static_cast<long long>(s.size())) return what.empty() ? static_cast<long long>(s.size()) : -1;
    auto p = s.find(what, static_cast<size_t>(from));
    return p == String::npos ? -1 : static_cast<long long>(p);
}

long long lastIndexOf(const String& s, const String& what) {
    auto p = s.rfind(what);
    return p == String::npos ? -1 : static_cast<long long>(p);
}

std::vector<String> split(const String& s, const String& sep) {
    std::vector<String> out;
    if (sep.empty()) {
        for (char16_t c : s) out.emplace_back(1, c);
        return out;
    }
    size_t start = 0;
    while (true) {
        size_t p = s.find(sep, start);
        if (p == String::npos) {
            out.push_back(s.substr(start));
            break;
        }
        out.push_back(s.substr(start, p - start));
        start = p + sep.size();
    }
    return out;
}

String join(const std::vector<String>& parts, const String& sep) {
    String out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

String replaceAll(const String& s, const String& from, const String& to) {
    if (from.empty()) return s;
    String out;
    out.reserve(s.size());
    size_t start = 0;
    while (true) {
        size_t p = s.find(from, start);
        if (p == String::npos) break;
        out.append(s, start, p - start);
        out += to;
        start = p + from.size();
    }
    out.append(s, start, String::npos);
    return out;
}

String toLowerAscii(String s) {
    for (auto& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return s;
}

String toUpperAscii(String s) {
    for (auto& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return s;
}

String trimXmlSpace(const String& s) {
    auto isSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}  // namespace rt

namespace rt {

std::string printable(std::string_view utf8) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(utf8.size());
    auto hexByte = [&](const char* prefix, unsigned b) {
        out += prefix;
        out += kHex[(b >> 4) & 0xF];
        out += kHex[b & 0xF];
    };
    const auto* p = reinterpret_cast<const Byte*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            if (c == '\\')
                out += "\\\\";
            else if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\t')
                out += "\\t";
            else if (c < 0x20 || c == 0x7F)
                hexByte("\\x", c);
            else
                out += static_cast<char>(c);
            ++p;
            continue;
        }
        // Only well-formed sequences pass through; decodeOne tells how long one is.
        char16_t units[2];
        char16_t* o = units;
        const Byte* next = decodeOne(p, end, o);
        const bool wellFormed =
            !(o - units == 1 && units[0] == 0xFFFD && !(next - p == 3 && p[0] == 0xEF && p[1] == 0xBF && p[2] == 0xBD));
        if (!wellFormed) {
            for (; p < next; ++p) hexByte("\\x", *p);
            continue;
        }
        if (o - units == 1 && units[0] >= 0x80 && units[0] <= 0x9F)
            hexByte("\\u00", units[0]);
        else
            out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(next - p));
        p = next;
    }
    return out;
}

}  // namespace rt
