#include "platform/core/String.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace rt {

namespace {

using Byte = unsigned char;

// One character of UTF-8 at `p` (p < end), its units written at `o`: U+FFFD and one byte
// for anything that is not a whole, shortest, non-surrogate sequence of at most U+10FFFF.
// Never more units than bytes.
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

char16_t* decodeScalar(const Byte* p, const Byte* end, char16_t* o) {
    while (p < end) p = decodeOne(p, end, o);
    return o;
}

// UTF-16 length of well-formed UTF-8: one unit per byte that is not a continuation byte, one
// more per four-byte lead. Malformed text may need more. Eight bytes at a time.
size_t utf16LengthScalar(const Byte* p, size_t n) {
    constexpr uint64_t high = 0x8080808080808080ull, ones = 0x0101010101010101ull;
    size_t units = 0, i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        // Bit 7 of each byte marks the byte's kind; one multiplication adds up the marks.
        const uint64_t continuation = (w & ~(w << 1) & high) >> 7;                       // 10xxxxxx
        const uint64_t fourByteLead = (w & (w << 1) & (w << 2) & (w << 3) & high) >> 7;  // 1111xxxx
        units +=
            8 - static_cast<size_t>((continuation * ones) >> 56) + static_cast<size_t>((fourByteLead * ones) >> 56);
    }
    for (; i < n; ++i) units += ((p[i] & 0xC0) != 0x80) + (p[i] >= 0xF0);
    return units;
}

#if defined(__x86_64__) || defined(__i386__)
#define RT_UTF8_SIMD 1

// Most text here is Persian and ASCII: one- and two-byte sequences. Sixteen bytes of those
// are decoded at once: every byte that starts a character gives one unit, computed from it
// and the byte after it, and a table of shuffles packs the units of each half together.
struct PackTable {
    alignas(16) uint8_t shuffle[256][16];
};

constexpr PackTable makePackTable() {
    PackTable t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int j = 0; j < 8; ++j)
            if (m >> j & 1) {
                t.shuffle[m][2 * k] = static_cast<uint8_t>(2 * j);
                t.shuffle[m][2 * k + 1] = static_cast<uint8_t>(2 * j + 1);
                ++k;
            }
        for (int b = 2 * k; b < 16; ++b) t.shuffle[m][b] = 0x80;
    }
    return t;
}

constexpr PackTable kPack = makePackTable();

#define RT_SIMD_TARGET __attribute__((target("ssse3,sse4.1,popcnt")))

// Read once at start-up (a function-local static would cost a guard check on every
// call, and these are called for every short text).
const bool kHaveSimd = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("popcnt");
}();

inline bool haveSimd() {
    return kHaveSimd;
}

// Decodes the 16 bytes at p (reading p[16] too) when they hold only whole one- and two-byte
// sequences, a last one allowed to end at p[16]. Writes up to 16 units at o (room needed for
// all 16) and returns the bytes used, or 0 when the bytes need the general path.
RT_SIMD_TARGET inline size_t decodeChunk(const Byte* p, char16_t*& o) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(x));
    const unsigned cont = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, _mm_set1_epi8(char(0xC0))), _mm_set1_epi8(char(0x80)))));
    const unsigned lead = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, _mm_set1_epi8(char(0xE0))), _mm_set1_epi8(char(0xC0)))));
    const unsigned overlong = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, _mm_set1_epi8(char(0xFE))), _mm_set1_epi8(char(0xC0)))));
    const unsigned last = (p[16] & 0xC0) == 0x80;
    // Every byte is ASCII, a continuation or a two-byte lead; every lead is followed by a
    // continuation and every continuation follows a lead.
    if ((high != (cont | lead)) | (overlong != 0) | ((cont | last << 16) != lead << 1)) return 0;

    const __m128i zero = _mm_setzero_si128();
    const __m128i low5 = _mm_set1_epi16(0x1F), low6 = _mm_set1_epi16(0x3F), ascii = _mm_set1_epi16(0x80);
    const __m128i xl = _mm_unpacklo_epi8(x, zero), xh = _mm_unpackhi_epi8(x, zero);
    const __m128i yl = _mm_unpacklo_epi8(y, zero), yh = _mm_unpackhi_epi8(y, zero);
    const __m128i twoL = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(xl, low5), 6), _mm_and_si128(yl, low6));
    const __m128i twoH = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(xh, low5), 6), _mm_and_si128(yh, low6));
    const __m128i vl = _mm_blendv_epi8(twoL, xl, _mm_cmplt_epi16(xl, ascii));
    const __m128i vh = _mm_blendv_epi8(twoH, xh, _mm_cmplt_epi16(xh, ascii));
    const unsigned keep = ~cont & 0xFFFF;
    const unsigned kl = keep & 0xFF, kh = keep >> 8;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                     _mm_shuffle_epi8(vl, _mm_load_si128(reinterpret_cast<const __m128i*>(kPack.shuffle[kl]))));
    o += _mm_popcnt_u32(kl);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                     _mm_shuffle_epi8(vh, _mm_load_si128(reinterpret_cast<const __m128i*>(kPack.shuffle[kh]))));
    o += _mm_popcnt_u32(kh);
    return 16 + last;
}

constexpr size_t kShort = 64;

// Decodes the last bytes (at most kShort) through a padded copy. The padding is NUL bytes,
// one unit each, dropped again afterwards. Returns the units written to `out` (room for
// kShort + 16 needed), or SIZE_MAX when the bytes need the general path.
RT_SIMD_TARGET size_t decodeShort(const Byte* p, size_t n, char16_t* out) {
    alignas(16) Byte padded[kShort + 32];
    if (n) std::memcpy(padded, p, n);
    std::memset(padded + n, 0, 17);
    const Byte* q = padded;
    char16_t* o = out;
    while (q < padded + n) {
        const size_t used = decodeChunk(q, o);
        if (used == 0) return SIZE_MAX;
        q += used;
    }
    return static_cast<size_t>(o - out) - static_cast<size_t>(q - (padded + n));
}

// The output never runs ahead of the input (no more units than bytes so far), so a buffer
// of one unit per byte always has room for the 16 units a chunk writes while 17 bytes are
// left.
RT_SIMD_TARGET char16_t* decodeSse(const Byte* p, const Byte* end, char16_t* o) {
    while (p < end) {
        while (end - p >= 17) {
            const size_t used = decodeChunk(p, o);
            if (used == 0) break;
            p += used;
        }
        if (p == end) break;
        if (end - p <= static_cast<std::ptrdiff_t>(kShort)) {
            char16_t units[kShort + 16];
            const size_t n = decodeShort(p, static_cast<size_t>(end - p), units);
            if (n != SIZE_MAX) {
                std::memcpy(o, units, n * sizeof(char16_t));
                return o + n;
            }
        }
        // The general path for a stretch, then back to the fast one.
        const Byte* stop = end - p > 16 ? p + 16 : end;
        while (p < stop) p = decodeOne(p, end, o);
    }
    return o;
}

#endif

size_t utf16Length(const Byte* p, size_t n) {
    return utf16LengthScalar(p, n);
}

char16_t* decode(const Byte* p, const Byte* end, char16_t* o) {
#ifdef RT_UTF8_SIMD
    if (haveSimd()) return decodeSse(p, end, o);
#endif
    return decodeScalar(p, end, o);
}

}  // namespace

size_t fromUtf8(std::string_view in, char16_t* out) {
    const auto* p = reinterpret_cast<const Byte*>(in.data());
    return static_cast<size_t>(decode(p, p + in.size(), out) - out);
}

String fromUtf8(std::string_view in) {
    constexpr size_t kPiece = 2048;
    char16_t units[kPiece];
    if (in.size() <= kPiece) return String(units, fromUtf8(in, units));
    // Long text goes through in pieces, each cut before a byte that starts a character,
    // or after four continuation bytes, which no character reaches across: a piece then
    // decodes as it would within the whole.
    const auto* p = reinterpret_cast<const Byte*>(in.data());
    const auto* end = p + in.size();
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
