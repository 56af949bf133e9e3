#pragma once
// A rendered picture: premultiplied ARGB32 in native-endian words, rows of `width` words, the
// layout cairo draws into.
#include <cstdint>
#include <vector>

namespace rt::render {

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    Image() = default;
    // Filled with an unpremultiplied ARGB colour.
    Image(int w, int h, uint32_t argb = 0);
    // Unpremultiplied ARGB; 0 outside.
    uint32_t pixel(int x, int y) const;
    int stride() const { return width * 4; }
};

}  // namespace rt::render
