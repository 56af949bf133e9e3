#include "UnicodeLaCorrector.h"

#include <utility>

namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char16_t kAlefFinal = 0xFE8E;
constexpr char16_t kAlefHamzaAboveFinal = 0xFE84;
constexpr char16_t kAlefHamzaBelowFinal = 0xFE88;
constexpr char16_t kAlefMaddaFinal = 0xFE82;
constexpr char16_t kLamInitial = 0xFEDF;
constexpr char16_t kLamMedial = 0xFEE0;

// The ligature that replaces (alef form, lam form), or 0 for a pair that is not replaced
// after the no-break spaces are gone. The alef-final + lam-initial pair is deliberately
// absent: it is only replaced in the text as it stood before the spaces were removed.
char16_t ligatureAfterSpaces(char16_t alef, char16_t lam) {
    if (lam == kLamMedial) {
        switch (alef) {
            case kAlefHamzaAboveFinal:
                return 0xFEF8;
            case kAlefHamzaBelowFinal:
                return 0xFEFA;
            case kAlefMaddaFinal:
                return 0xFEF6;
            case kAlefFinal:
                return 0xFEFC;
            default:
                return 0;
        }
    }
    if (lam == kLamInitial) {
        switch (alef) {
            case kAlefHamzaAboveFinal:
                return 0xFEF7;
            case kAlefMaddaFinal:
                return 0xFEF5;
            case kAlefHamzaBelowFinal:
                return 0xFEF9;
            default:
                return 0;
        }
    }
    return 0;
}

}  // namespace

// The nine replacements run one after the other in the order above. Doing them as nine
// scans would be simplest, but two scans give exactly the same text: every pattern is an
// alef form followed by a lam form, so no two occurrences can overlap and no ligature can
// take part in a later pattern. The only interaction is the space removal, which can bring
// an alef and a lam together after the first replacement has already run; hence the first
// scan does the first replacement on the original text and drops the spaces, and the
// second does the other seven. Both only shorten the text, and each writes no further than
// it has read, so they run in the text's own storage.
rt::String UnicodeLaCorrector::laCorrection(const rt::String& str) {
    return laCorrection(rt::String(str));
}

rt::String UnicodeLaCorrector::laCorrection(rt::String&& str) {
    char16_t* const s = str.data();
    const size_t n = str.size();
    size_t m = 0;
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c == kAlefFinal && i + 1 < n && s[i + 1] == kLamInitial) {
            s[m++] = 0xFEFB;
            ++i;
        } else if (c != kNoBreakSpace) {
            s[m++] = c;
        }
    }
    size_t out = 0;
    for (size_t i = 0; i < m; ++i) {
        if (i + 1 < m) {
            const char16_t lig = ligatureAfterSpaces(s[i], s[i + 1]);
            if (lig != 0) {
                s[out++] = lig;
                ++i;
                continue;
            }
        }
        s[out++] = s[i];
    }
    str.resize(out);
    return std::move(str);
}
