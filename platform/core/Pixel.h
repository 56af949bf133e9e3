#pragma once
// ARGB colours in 32-bit words, with and without the colour multiplied by the alpha (the form
// cairo draws in and bitmaps keep).
#include <algorithm>
#include <cstdint>

namespace rt {

inline uint32_t premultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    auto ch = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (ch((argb >> 16) & 0xFF) << 16) | (ch((argb >> 8) & 0xFF) << 8) | ch(argb & 0xFF);
}

inline uint32_t unpremultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    auto ch = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (ch((p >> 16) & 0xFF) << 16) | (ch((p >> 8) & 0xFF) << 8) | ch(p & 0xFF);
}

// An opaque colour laid at strength `a` over nothing, rounded as cairo (pixman) rounds it: the
// pixels of one-colour text drawn onto a transparent bitmap.
inline uint32_t atStrength(uint32_t opaque, uint32_t a) {
    auto mul = [a](uint32_t c) {
        const uint32_t t = c * a + 0x80;
        return ((t >> 8) + t) >> 8;
    };
    return (a << 24) | (mul((opaque >> 16) & 0xFF) << 16) | (mul((opaque >> 8) & 0xFF) << 8) | mul(opaque & 0xFF);
}

}  // namespace rt
