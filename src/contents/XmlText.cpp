#include "contents/XmlText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace contents {

namespace {

// UTF-16 length of well-formed UTF-8: one unit per byte that is not a continuation byte, one
// more per four-byte lead. Eight bytes at a time.
size_t utf16Length(const unsigned char* p, size_t n) {
    constexpr uint64_t high = 0x8080808080808080ull;
    size_t units = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        // Bit 7 of each byte marks the byte's kind; the sum of the marks is taken by one
        // multiplication, which gathers all eight bytes into the top one.
        const uint64_t continuation = (w & ~(w << 1) & high) >> 7;                       // 10xxxxxx
        const uint64_t fourByteLead = (w & (w << 1) & (w << 2) & (w << 3) & high) >> 7;  // 1111xxxx
        constexpr uint64_t ones = 0x0101010101010101ull;
        units +=
            8 - static_cast<size_t>((continuation * ones) >> 56) + static_cast<size_t>((fourByteLead * ones) >> 56);
    }
    for (; i < n; ++i) units += ((p[i] & 0xC0) != 0x80) + (p[i] >= 0xF0);
    return units;
}

}  // namespace

rt::String XmlText::toString(std::string_view in) {
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const auto* end = p + in.size();
    // Short ASCII texts (ids, URLs, types) are the most frequent: one allocation, no checks.
    if (in.size() <= 64 && std::all_of(p, end, [](unsigned char c) { return c < 0x80; })) return rt::String(p, end);
    rt::String out;
    // Exact for well-formed text; malformed text may need more, and the buffer then grows.
    out.resize(utf16Length(p, in.size()));
    char16_t* o = out.data();
    char16_t* oend = o + out.size();
    auto cont = [&](const unsigned char* q) { return q < end && (*q & 0xC0) == 0x80; };
    while (p < end) {
        // The common case, ASCII and two-byte sequences (Arabic script), without branching
        // between the two.
        while (end - p >= 2 && o < oend) {
            const uint32_t c0 = p[0], c1 = p[1];
            const uint32_t ascii = c0 < 0x80;
            const uint32_t two = (c0 - 0xC2 < 0x1E) & ((c1 & 0xC0) == 0x80);
            if (!(ascii | two)) break;
            const uint32_t pair = ((c0 & 0x1Fu) << 6) | (c1 & 0x3Fu);
            *o++ = static_cast<char16_t>(pair ^ ((pair ^ c0) & (0u - ascii)));
            p += 2 - ascii;
        }
        if (p >= end) break;
        const unsigned c = *p;
        // Only malformed text can run out of room.
        if (oend - o < (c >= 0xF0 ? 2 : 1)) {
            const size_t at = static_cast<size_t>(o - out.data());
            out.resize(at + 2 + static_cast<size_t>(end - p));
            o = out.data() + at;
            oend = out.data() + out.size();
        }
        if (c < 0x80) {
            *o++ = static_cast<char16_t>(c);
            ++p;
        } else if (c >= 0xC2 && c < 0xE0 && cont(p + 1)) {
            *o++ = static_cast<char16_t>(((c & 0x1Fu) << 6) | (p[1] & 0x3Fu));
            p += 2;
        } else if (c >= 0xE0 && c < 0xF0 && cont(p + 1) && cont(p + 2)) {
            char32_t cp = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
            *o++ = static_cast<char16_t>(cp);
            p += 3;
        } else if (c >= 0xF0 && c < 0xF5 && cont(p + 1) && cont(p + 2) && cont(p + 3)) {
            char32_t cp = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
            p += 4;
            if (cp < 0x10000 || cp > 0x10FFFF) {
                *o++ = 0xFFFD;
            } else {
                cp -= 0x10000;
                *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
                *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            }
        } else {
            *o++ = 0xFFFD;
            ++p;
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::unique_ptr<char[]> XmlText::toUtf8Buffer(std::u16string_view in, size_t& size) {
    // Three bytes per unit at most (a surrogate pair takes four bytes for two units).
    auto buffer = std::make_unique_for_overwrite<char[]>(in.size() * 3 + 1);
    char* o = buffer.get();
    const char16_t* p = in.data();
    const char16_t* end = p + in.size();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
        } else if (c < 0x800) {
            o[0] = static_cast<char>(0xC0 | (c >> 6));
            o[1] = static_cast<char>(0x80 | (c & 0x3F));
            o += 2;
        } else {
            if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
                o[0] = static_cast<char>(0xF0 | (c >> 18));
                o[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                o[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                o[3] = static_cast<char>(0x80 | (c & 0x3F));
                o += 4;
                continue;
            }
            if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
            o[0] = static_cast<char>(0xE0 | (c >> 12));
            o[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            o[2] = static_cast<char>(0x80 | (c & 0x3F));
            o += 3;
        }
    }
    size = static_cast<size_t>(o - buffer.get());
    return buffer;
}

}  // namespace contents
