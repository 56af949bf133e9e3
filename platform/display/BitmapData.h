#pragma once
// Pixels in premultiplied ARGB32 (native-endian 32-bit words), as the renderer draws them.
#include <cstdint>
#include <memory>
#include <vector>
#include "platform/geom/Geom.h"

namespace rt {

class DisplayObject;

class BitmapData {
public:
    // Sizes are truncated to integers; below 1 or above 8191 (or 16,777,215 pixels) raises
    // ArgumentError.
    BitmapData(double width, double height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
    int width() const { return width_; }
    int height() const { return height_; }
    bool transparent() const { return transparent_; }
    Rectangle rect() const { return Rectangle(0, 0, width_, height_); }

    // Unpremultiplied ARGB.
    uint32_t getPixel32(int x, int y) const;
    void setPixel32(int x, int y, uint32_t argb);
    void fillRect(const Rectangle& r, uint32_t argb);

    // Renders source and its visible children in source's own coordinates (its own transform
    // ignored) through matrix, clipped to the bitmap.
    void draw(const DisplayObject& source, const Matrix* matrix = nullptr, bool smoothing = false);

    uint32_t* data() { return pixels_.data(); }
    const uint32_t* data() const { return pixels_.data(); }
    int stride() const { return width_ * 4; }
    void dispose() { pixels_.assign(pixels_.size(), 0); }

private:
    int width_, height_;
    bool transparent_;
    std::vector<uint32_t> pixels_;
};

// Decodes PNG or JPEG bytes (by signature); null with a reason on failure.
std::shared_ptr<BitmapData> decodeImage(const std::vector<unsigned char>& bytes, std::string* error);

}  // namespace rt
