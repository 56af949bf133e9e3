/*
 * Builds and reads premultiplied pixel buffers, converting at the boundary so callers see
 * unpremultiplied ARGB.
 */
#include "platform/render/Image.h"

#include <algorithm>

#include "platform/core/Pixel.h"

namespace rt::render {

// Negative sizes clamp to zero, which gives an empty buffer.
Image::Image(int w, int h, uint32_t argb)
    : width(std::max(0, w)), height(std::max(0, h)), pixels(static_cast<size_t>(width) * height, premultiply(argb)) {}

uint32_t Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return unpremultiply(pixels[static_cast<size_t>(y) * width + x]);
}

}  // namespace rt::render
