/*
 * Converts between text and the content's Number (a double) and its wrapping 32-bit integers.
 * toNumber trims white space, turns any non-ASCII unit into NaN, then reads hexadecimal,
 * "Infinity" or a decimal that it first checks against its own grammar before from_chars parses
 * it. numberToUtf8 prints integral values in fixed form and all others in the shortest form that
 * to_chars gives.
 */
#include "platform/core/Number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace rt {

namespace {
bool isWhite(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0xA0 ||
           c == 0xFEFF || c == 0x2028 || c == 0x2029 || (c >= 0x2000 && c <= 0x200A) || c == 0x3000 || c == 0x1680 ||
           c == 0x202F || c == 0x205F;
}
}  // namespace

double toNumber(const String& text) {
    size_t b = 0, e = text.size();
    while (b < e && isWhite(text[b])) ++b;
    while (e > b && isWhite(text[e - 1])) --e;
    if (b == e) return 0.0;
    std::string s;
    s.reserve(e - b);
    for (size_t i = b; i < e; ++i) {
        char16_t c = text[i];
        // One unit past ASCII makes the whole text NaN, so the narrowing cast below never drops
        // bits.
        if (c > 0x7F) return std::numeric_limits<double>::quiet_NaN();
        s.push_back(static_cast<char>(c));
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Hexadecimal: "0x" or "0X" followed by hex digits, no sign.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        double v = 0;
        for (size_t i = 2; i < s.size(); ++i) {
            char c = s[i];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return nan;
            // The value builds up in a double, so long hex text loses precision instead of
            // overflowing; "0x1F" gives 1*16+15 = 31.
            v = v * 16 + d;
        }
        return v;
    }
    size_t i = 0;
    bool neg = false;
    if (s[i] == '+' || s[i] == '-') {
        neg = s[i] == '-';
        ++i;
    }
    // Only "Infinity" with nothing after it matches; "Infinityx" fails here and then fails the
    // decimal grammar.
    if (s.compare(i, std::string::npos, "Infinity") == 0)
        return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    // Validate the decimal grammar ourselves: from_chars accepts forms (inf, nan) we must not.
    size_t j = i;
    // Counts digits on both sides of the point, so ".5" and "5." are read and "." alone is NaN.
    size_t digits = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++digits;
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++digits;
    }
    if (digits == 0) return nan;
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        size_t expDigits = 0;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k, ++expDigits;
        if (expDigits == 0) return nan;
        j = k;
    }
    if (j != s.size()) return nan;
    double v = 0;
    // Parsing starts after the sign, which is put back at the end.
    auto res = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity, underflow as zero, as a double literal would.
        bool bigExp = s.find_first_of("eE") != std::string::npos && s.find("e-") == std::string::npos &&
                      s.find("E-") == std::string::npos;
        // Without "e-" or "E-" an out-of-range value overflowed: "1e400" and "1e+400" give
        // Infinity, "1e-400" gives 0.
        v = bigExp || digits > 300 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (res.ec != std::errc()) {
        return nan;
    }
    return neg ? -v : v;
}

uint32_t toUint32(double v) {
    if (!std::isfinite(v)) return 0;
    double t = std::trunc(v);
    // -1 truncates to -1, fmod keeps -1, and adding 2^32 gives 4294967295.
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<uint32_t>(m);
}

int32_t toInt32(double v) {
    // 4294967295 becomes -1 through the two's-complement conversion.
    return static_cast<int32_t>(toUint32(v));
}

std::string numberToUtf8(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Negative zero prints as "0" too.
    if (v == 0) return "0";
    char buf[64];
    // 1e20 prints as "100000000000000000000", while 1e21 goes to the shortest form below.
    if (std::trunc(v) == v && std::fabs(v) < 1e21) {
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
        return std::string(buf, r.ptr);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

String numberToString(double v) {
    return fromUtf8(numberToUtf8(v));
}

double mathRound(double v) {
    if (!std::isfinite(v)) return v;
    // 2.5 gives 3 and -2.5 gives floor(-2.0) = -2.
    return std::floor(v + 0.5);
}

}  // namespace rt
