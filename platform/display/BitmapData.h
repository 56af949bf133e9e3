#pragma once
// Pixels in premultiplied ARGB32 (native-endian 32-bit words), as the renderer draws them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>
#include "platform/geom/Geom.h"

namespace rt {

class DisplayObject;
class Bitmap;

#if defined(__SANITIZE_ADDRESS__)
#define VOREL_PIXELS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define VOREL_PIXELS_ON_HEAP 1
#endif
#endif

// Where pixel buffers live. The first touch of each page of new memory costs a kernel fault (on
// some virtual machines ~15 us a page, so the 50 text snapshots of a long menu, 8 MB, took tens
// of milliseconds in the frame that made them). Large buffers therefore come from memory the
// process keeps: freed ones are handed out again instead of going back to the system, new memory
// comes in runs advised for huge pages (one fault per run where the kernel has them), and
// prepare() maps memory ahead of need. Small buffers come from the heap. Thread-safe (images are
// decoded on a worker thread).
namespace pixel_memory {
#ifdef VOREL_PIXELS_ON_HEAP
// Sanitizer builds keep every buffer on the heap, where overruns are caught; prepare() does
// nothing there.
inline constexpr bool kPooled = false;
#else
inline constexpr bool kPooled = true;
#endif
void* take(size_t bytes);
void give(void* p, size_t bytes) noexcept;
// Maps and touches one more run of memory for large buffers (2 MB) if fewer than `bytes` are
// free; returns whether more runs are needed to get there. Meant for a frame with time to spare.
bool prepare(size_t bytes);
// Gives every free run back to the system (buffers in use stay where they are).
void release();
struct Stats {
    size_t held = 0;       // bytes the pool has from the system (own mappings of huge buffers aside)
    size_t free = 0;       // of those, bytes not in use
    size_t takenCold = 0;  // bytes mapped at the moment a buffer asked for them
};
Stats stats();
}  // namespace pixel_memory

template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(pixel_memory::take(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { pixel_memory::give(p, n * sizeof(T)); }
    // Growing leaves pixels unset: the bitmap fills them itself, in one pass.
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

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

    // Every pixel fully transparent.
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
    std::vector<uint32_t, PixelAllocator<uint32_t>> pixels_;  // the box's pixels, or none when
    std::vector<uint8_t> strengths_;                           // the box's strengths of ink_
    uint32_t ink_ = 0;
    std::vector<Bitmap*> shownBy_;
};

// Decodes PNG or JPEG bytes (by signature); null with a reason on failure.
std::shared_ptr<BitmapData> decodeImage(const std::vector<unsigned char>& bytes, std::string* error);

}  // namespace rt
