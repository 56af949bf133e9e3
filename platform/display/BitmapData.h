#pragma once
// Pixels in premultiplied ARGB32 (native-endian 32-bit words), as the renderer draws them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/geom/Geom.h"

namespace rt {

class DisplayObject;
class Bitmap;

// Every change of the pixels is told to the Bitmaps that show them (as the changed rectangle), so
// that what shows them is drawn again, and counted (version()), so that what was made of them can
// be checked.
//
// How the pixels are kept: a bitmap filled with nothing (fully transparent) keeps none. After a
// drawing into it, only the box around the pixels that show something is kept, and when those
// pixels are all one colour at different strengths (a snapshot of one-colour text), one byte each
// for the strength. Any other change keeps every pixel again. Reading and drawing them gives the
// very same values either way.
class BitmapData {
public:
    // Sizes are truncated to integers; below 1 or above 8191 (or 16,777,215 pixels) raises
    // ArgumentError.
    BitmapData(double width, double height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
    ~BitmapData();
    BitmapData(const BitmapData&) = delete;
    BitmapData& operator=(const BitmapData&) = delete;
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

    // What draw() draws with: the renderer, which this layer does not know, sets it when it is
    // linked into the program. It draws source over premultiplied ARGB32 pixels of width by
    // height (rows of width words).
    using Drawer = void (*)(uint32_t* pixels, int width, int height, const DisplayObject& source, const Matrix& matrix,
                            bool smoothing);
    static void setDrawer(Drawer drawer);

    // Every pixel fully transparent; a decoded picture's pixels go back to the budget.
    void dispose();

    // The kept pixels: every pixel outside box() is fully transparent.
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
        bool empty() const { return width <= 0 || height <= 0; }
    };
    const Box& box() const { return box_; }
    // All the pixels, premultiplied, in rows of width() words: those kept when every one is, or
    // worked out into `scratch`.
    const uint32_t* pixels(std::vector<uint32_t>& scratch) const;
    // The memory the pixels take.
    size_t bytesKept() const;

    // All the pixels, for writing them directly (image decoders); counts as a change of all.
    uint32_t* pixelsForWriting();
    // Names the pixels as they are now: a new number after every change, never the number of
    // other pixels (of this bitmap or any other).
    uint64_t version() const { return version_; }
    // How many bitmaps' pixels exist now (a check that nothing keeps them past their use).
    static size_t liveCount();

    // A bitmap for a decoded picture, filled with nothing, whose width * height * 4 bytes of
    // pixels are taken from the pictures' budget until it is disposed or destroyed; null with
    // the reason when the budget has no room left for it.
    static std::shared_ptr<BitmapData> forPicture(int width, int height, bool transparent, std::string* error);

private:
    friend class Bitmap;
    void changed(const Rectangle& area);
    // Every pixel kept, box() the whole bitmap.
    void keepAll();
    // Keeps only what shows, as compactly as it goes.
    void keepLess();
    uint32_t kept(int x, int y) const;

    int width_, height_;
    bool transparent_;
    uint64_t version_;
    Box box_;
    std::vector<uint32_t> pixels_;    // the box's pixels, or none when
    std::vector<uint8_t> strengths_;  // the box's strengths of ink_
    uint32_t ink_ = 0;
    std::vector<Bitmap*> shownBy_;
    size_t pictureBytes_ = 0;  // taken from the pictures' budget
};

// The pixels of every decoded picture held at once (a book's art bitmaps, its title images and
// icons) share one budget, so that a book naming many large pictures, each within the size
// limits, cannot exhaust the program's memory: past it a picture is refused like a bad one.
// 1 GiB holds 16 pictures of the largest size a bitmap may have, and some 350 times what the
// bundled book decodes (3 MB).
constexpr size_t kDecodedPictureBudget = size_t(1) << 30;
// The bytes of decoded pictures' pixels held now.
size_t decodedPictureBytes();
// A smaller budget, for tests; the runtime's reset puts back kDecodedPictureBudget.
void setDecodedPictureBudget(size_t bytes);

// Decodes PNG or JPEG bytes (by signature) into a picture of the budget above; null with a
// reason on failure: bad data, too large, past the budget or out of memory.
std::shared_ptr<BitmapData> decodeImage(const std::vector<unsigned char>& bytes, std::string* error);

}  // namespace rt
