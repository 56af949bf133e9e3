#include "contents/XmlText.h"

#include <cstdint>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace contents {

namespace {

// One unit (or a surrogate pair) of `p` as UTF-8 at `o`; an unpaired surrogate gives U+FFFD.
inline const char16_t* encodeOne(const char16_t* p, const char16_t* end, char*& o) {
    char32_t c = *p++;
    if (c < 0x80) {
        *o++ = static_cast<char>(c);
    } else if (c < 0x800) {
        o[0] = static_cast<char>(0xC0 | (c >> 6));
        o[1] = static_cast<char>(0x80 | (c & 0x3F));
        o += 2;
    } else if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
        o[0] = static_cast<char>(0xF0 | (c >> 18));
        o[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        o[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        o[3] = static_cast<char>(0x80 | (c & 0x3F));
        o += 4;
    } else {
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        o[0] = static_cast<char>(0xE0 | (c >> 12));
        o[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        o[2] = static_cast<char>(0x80 | (c & 0x3F));
        o += 3;
    }
    return p;
}

#if defined(__x86_64__) || defined(__i386__)
#define CONTENTS_UTF16_SIMD 1

// Eight units below U+0800 (ASCII and Arabic script) are encoded at once: each gives its
// lead byte and a continuation byte, and a table of shuffles drops the continuation bytes
// of the ASCII ones.
struct PackTable {
    alignas(16) uint8_t shuffle[256][16];
    uint8_t size[256];
};

constexpr PackTable makePackTable() {
    PackTable t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int j = 0; j < 8; ++j) {
            t.shuffle[m][k++] = static_cast<uint8_t>(2 * j);
            if (m >> j & 1) t.shuffle[m][k++] = static_cast<uint8_t>(2 * j + 1);
        }
        t.size[m] = static_cast<uint8_t>(k);
        for (int b = k; b < 16; ++b) t.shuffle[m][b] = 0x80;
    }
    return t;
}

constexpr PackTable kPack = makePackTable();

#define CONTENTS_SIMD_TARGET __attribute__((target("ssse3,sse4.1")))

bool haveSimd() {
    static const bool ok = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
    return ok;
}

// Encodes eight units at a time while they are all below U+0800, with room for 16 bytes.
CONTENTS_SIMD_TARGET const char16_t* encodeChunks(const char16_t* p, const char16_t* end, char*& o) {
    const __m128i above2 = _mm_set1_epi16(static_cast<short>(0xF800)), asciiLimit = _mm_set1_epi16(0x7F);
    const __m128i low6 = _mm_set1_epi16(0x3F), leadBits = _mm_set1_epi16(0xC0),
                  contBits = _mm_set1_epi16(static_cast<short>(0x8000));
    while (end - p >= 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (!_mm_testz_si128(x, above2)) break;
        const __m128i twoByte = _mm_cmpgt_epi16(x, asciiLimit);
        // Low byte: the unit itself (ASCII) or its lead byte; high byte: its continuation.
        const __m128i lead = _mm_blendv_epi8(x, _mm_or_si128(_mm_srli_epi16(x, 6), leadBits), twoByte);
        const __m128i cont = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(x, low6), 8), contBits);
        const __m128i pairs = _mm_or_si128(lead, cont);
        const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(twoByte, twoByte))) & 0xFF;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                         _mm_shuffle_epi8(pairs, _mm_load_si128(reinterpret_cast<const __m128i*>(kPack.shuffle[m]))));
        o += kPack.size[m];
        p += 8;
    }
    return p;
}
#endif

}  // namespace

rt::String XmlText::toString(std::string_view utf8) {
    return rt::fromUtf8(utf8);
}

std::unique_ptr<char[]> XmlText::toUtf8Buffer(std::u16string_view in, size_t& size) {
    // Three bytes per unit at most (a surrogate pair takes four bytes for two units), and
    // 16 to spare for the last block of eight units.
    auto buffer = std::make_unique_for_overwrite<char[]>(in.size() * 3 + 17);
    char* o = buffer.get();
    const char16_t* p = in.data();
    const char16_t* end = p + in.size();
#ifdef CONTENTS_UTF16_SIMD
    const bool simd = haveSimd();
#endif
    while (p < end) {
#ifdef CONTENTS_UTF16_SIMD
        if (simd) {
            p = encodeChunks(p, end, o);
            if (p == end) break;
        }
#endif
        // The general path for a stretch, then back to the fast one.
        const char16_t* stop = end - p > 8 ? p + 8 : end;
        while (p < stop) p = encodeOne(p, end, o);
    }
    size = static_cast<size_t>(o - buffer.get());
    return buffer;
}

}  // namespace contents
