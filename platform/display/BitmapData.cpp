#include "platform/display/BitmapData.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/core/Errors.h"
#include "platform/core/Pixel.h"
#include "platform/core/Runtime.h"
#include "platform/display/Bitmap.h"

namespace rt {

namespace {
// Bitmaps are made on the decoding thread too.
std::atomic<uint64_t> g_pixelVersions{0};
std::atomic<size_t> g_live{0};
// A plain pointer: set before any constructor runs, whatever order the files start in.
BitmapData::Drawer g_drawer = nullptr;
constexpr int kMaxSide = 8191;
constexpr long kMaxPixels = 16777215;
// Decoded on the worker (title images, icons) and on the main thread (art) at once.
std::atomic<size_t> g_pictureBytes{0};
std::atomic<size_t> g_pictureBudget{kDecodedPictureBudget};

bool takeFromPictureBudget(size_t bytes) {
    size_t held = g_pictureBytes.load();
    do {
        if (bytes > g_pictureBudget.load() || held > g_pictureBudget.load() - bytes) return false;
    } while (!g_pictureBytes.compare_exchange_weak(held, held + bytes));
    return true;
}

const Runtime::OnReset kReset([] { g_pictureBudget = kDecodedPictureBudget; });

struct PngReader {
    const std::vector<unsigned char>* bytes;
    size_t pos = 0;
};

void pngRead(png_structp png, png_bytep out, png_size_t len) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (r->pos + len > r->bytes->size()) png_error(png, "truncated PNG data");
    std::memcpy(out, r->bytes->data() + r->pos, len);
    r->pos += len;
}

void pngErrorFn(png_structp png, png_const_charp msg) {
    auto* err = static_cast<std::string*>(png_get_error_ptr(png));
    if (err) *err = msg;
    png_longjmp(png, 1);
}
void pngWarnFn(png_structp, png_const_charp) {}

// libpng leaves a failing call with a long jump back to the last setjmp. Each step that can
// fail sets its own, in a frame that changes no object of its own after it, so that the jump
// skips no destructor and finds no variable it cannot trust; the structures are freed by the
// owner below, on every way out.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngRead() = default;
    PngRead(const PngRead&) = delete;
    PngRead& operator=(const PngRead&) = delete;
    ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Reads the header and sets the transformations to 8-bit RGBA.
bool readPngInfo(png_structp png, png_infop info, png_uint_32& width, png_uint_32& height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info), colorType = png_get_color_type(png, info);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (static_cast<long>(w) * h > kMaxPixels) png_error(png, "image too large");
    width = w, height = h;
    return true;
}

// Reads the rows into `rows` (set before the jump point, so never touched after it).
bool readPngRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

std::shared_ptr<BitmapData> decodePng(const std::vector<unsigned char>& bytes, std::string* error) {
    std::string msg;
    PngRead read;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &msg, pngErrorFn, pngWarnFn);
    if (read.png) read.info = png_create_info_struct(read.png);
    if (!read.info) {
        *error = "out of memory";
        return nullptr;
    }
    PngReader reader{&bytes, 0};
    png_set_read_fn(read.png, &reader, pngRead);
    png_uint_32 w = 0, h = 0;
    if (!readPngInfo(read.png, read.info, w, h)) {
        *error = "bad PNG data: " + msg;
        return nullptr;
    }
    auto result = BitmapData::forPicture(static_cast<int>(w), static_cast<int>(h), true, error);
    if (!result) return nullptr;
    // Decoded straight into the bitmap's words as RGBA bytes, then made premultiplied ARGB in
    // place: the picture never takes its memory twice.
    uint32_t* px = result->pixelsForWriting();
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(px + static_cast<size_t>(y) * w);
    if (!readPngRows(read.png, rows.data())) {
        *error = "bad PNG data: " + msg;
        return nullptr;
    }
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(px + i);
        px[i] = premultiply((uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
    }
    return result;
}

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    longjmp(e->jump, 1);
}
void jpegOutput(j_common_ptr) {}

// As for PNG: each step that can fail sets its own jump point; the owner frees the decoder.
struct JpegRead {
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegRead() {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&err, 0, sizeof err);
        cinfo.err = jpeg_std_error(&err.mgr);
        err.mgr.error_exit = jpegErrorExit;
        err.mgr.output_message = jpegOutput;
    }
    JpegRead(const JpegRead&) = delete;
    JpegRead& operator=(const JpegRead&) = delete;
    ~JpegRead() { jpeg_destroy_decompress(&cinfo); }
};

enum class JpegStart { Started, Bad, TooLarge };

JpegStart startJpeg(JpegRead& read, const std::vector<unsigned char>& bytes) {
    jpeg_decompress_struct& cinfo = read.cinfo;
    if (setjmp(read.err.jump)) return JpegStart::Bad;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Checked before decompression starts: a progressive image gets buffers for all its
    // coefficients there, so a few hundred bytes that claim a huge size would allocate
    // gigabytes before the output size could be refused.
    if (cinfo.image_width > kMaxSide || cinfo.image_height > kMaxSide ||
        static_cast<long>(cinfo.image_width) * cinfo.image_height > kMaxPixels)
        return JpegStart::TooLarge;
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const unsigned w = cinfo.output_width, h = cinfo.output_height;
    if (w > kMaxSide || h > kMaxSide || static_cast<long>(w) * h > kMaxPixels) return JpegStart::TooLarge;
    return JpegStart::Started;
}

// Reads the rows into px through `row` (both set before the jump point).
bool readJpegRows(JpegRead& read, uint32_t* px, unsigned char* row) {
    jpeg_decompress_struct& cinfo = read.cinfo;
    if (setjmp(read.err.jump)) return false;
    const unsigned w = cinfo.output_width, h = cinfo.output_height;
    while (cinfo.output_scanline < h) {
        const unsigned y = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
        for (unsigned x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] =
                0xFF000000u | (uint32_t(row[x * 3]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3 + 2];
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

std::shared_ptr<BitmapData> decodeJpeg(const std::vector<unsigned char>& bytes, std::string* error) {
    JpegRead read;
    switch (startJpeg(read, bytes)) {
        case JpegStart::Started:
            break;
        case JpegStart::Bad:
            *error = std::string("bad JPEG data: ") + read.err.message;
            return nullptr;
        case JpegStart::TooLarge:
            *error = "image too large";
            return nullptr;
    }
    const unsigned w = read.cinfo.output_width, h = read.cinfo.output_height;
    auto result = BitmapData::forPicture(static_cast<int>(w), static_cast<int>(h), false, error);
    if (!result) return nullptr;
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    if (!readJpegRows(read, result->pixelsForWriting(), row.data())) {
        *error = std::string("bad JPEG data: ") + read.err.message;
        return nullptr;
    }
    return result;
}

// A side is judged while it is still a double: converting one outside int's range (a huge
// width, an infinity, NaN) is undefined.
int checkedSide(double side) {
    if (!(side >= 1 && side < kMaxSide + 1)) throw ArgumentError("Invalid BitmapData.");
    return static_cast<int>(side);
}

// Scans of a row of pixels, eight at a time where they can be (a fixed count the compiler turns
// into vector instructions), for keeping only what a drawing left showing.
constexpr int kScanStep = 8;

// The first pixel of the n that is not clear, or n.
int firstShown(const uint32_t* row, int n) {
    int i = 0;
    for (; i + kScanStep <= n; i += kScanStep) {
        uint32_t any = 0;
        for (int k = 0; k < kScanStep; ++k) any |= row[i + k];
        if (any) break;
    }
    while (i < n && row[i] == 0) ++i;
    return i;
}

// The last pixel of the n that is not clear; one must be.
int lastShown(const uint32_t* row, int n) {
    int i = n;
    for (; i >= kScanStep; i -= kScanStep) {
        uint32_t any = 0;
        for (int k = 1; k <= kScanStep; ++k) any |= row[i - k];
        if (any) break;
    }
    while (row[i - 1] == 0) --i;
    return i - 1;
}

// The greatest of the n pixels' words.
uint32_t greatest(const uint32_t* p, int n) {
    uint32_t most[kScanStep] = {};
    int i = 0;
    for (; i + kScanStep <= n; i += kScanStep)
        for (int k = 0; k < kScanStep; ++k) most[k] = std::max(most[k], p[i + k]);
    uint32_t m = 0;
    for (; i < n; ++i) m = std::max(m, p[i]);
    for (uint32_t v : most) m = std::max(m, v);
    return m;
}
}  // namespace

BitmapData::BitmapData(double width, double height, bool transparent, uint32_t fillColor)
    : width_(checkedSide(width)), height_(checkedSide(height)), transparent_(transparent), version_(++g_pixelVersions) {
    if (static_cast<long>(width_) * height_ > kMaxPixels) throw ArgumentError("Invalid BitmapData.");
    if (!transparent) fillColor |= 0xFF000000u;
    // Fully transparent keeps nothing.
    if (const uint32_t p = premultiply(fillColor)) {
        pixels_.assign(static_cast<size_t>(width_) * height_, p);
        box_ = Box{0, 0, width_, height_};
    }
    ++g_live;  // counted once nothing can throw
}

BitmapData::~BitmapData() {
    g_pictureBytes -= pictureBytes_;
    --g_live;
}

std::shared_ptr<BitmapData> BitmapData::forPicture(int width, int height, bool transparent, std::string* error) {
    const size_t bytes = static_cast<size_t>(width) * height * sizeof(uint32_t);
    if (!takeFromPictureBudget(bytes)) {
        *error = "past the budget for decoded pictures (" + std::to_string(g_pictureBudget.load() >> 20) + " MB)";
        return nullptr;
    }
    std::shared_ptr<BitmapData> picture;
    try {
        picture = std::make_shared<BitmapData>(width, height, transparent, transparent ? 0u : 0xFF000000u);
    } catch (...) {
        g_pictureBytes -= bytes;
        throw;
    }
    picture->pictureBytes_ = bytes;
    return picture;
}

size_t decodedPictureBytes() {
    return g_pictureBytes;
}

void setDecodedPictureBudget(size_t bytes) {
    g_pictureBudget = bytes;
}

size_t BitmapData::liveCount() {
    return g_live;
}

void BitmapData::changed(const Rectangle& area) {
    version_ = ++g_pixelVersions;
    for (Bitmap* b : shownBy_) b->pixelsChanged(area);
}

uint32_t BitmapData::kept(int x, int y) const {
    x -= box_.x;
    y -= box_.y;
    if (x < 0 || y < 0 || x >= box_.width || y >= box_.height) return 0;
    const size_t i = static_cast<size_t>(y) * box_.width + x;
    return strengths_.empty() ? pixels_[i] : atStrength(ink_, strengths_[i]);
}

void BitmapData::keepAll() {
    if (box_.x == 0 && box_.y == 0 && box_.width == width_ && box_.height == height_ && strengths_.empty()) return;
    std::vector<uint32_t> all(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < box_.height; ++y)
        for (int x = 0; x < box_.width; ++x)
            all[static_cast<size_t>(y + box_.y) * width_ + x + box_.x] = kept(x + box_.x, y + box_.y);
    pixels_ = std::move(all);
    strengths_ = decltype(strengths_)();
    box_ = Box{0, 0, width_, height_};
}

void BitmapData::keepLess() {
    if (box_.empty() || !strengths_.empty()) return;
    const int w = box_.width, h = box_.height;
    const uint32_t* px = pixels_.data();
    // The box around what shows, and the strongest pixel in it (the greatest word: the greatest
    // alpha first). Most of a text snapshot is clear, so each pixel is looked at once: a row's
    // clear ends from the outside in, the rest for the strongest.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    uint32_t strongest = 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = px + static_cast<size_t>(y) * w;
        const int first = firstShown(row, w);
        if (first == w) continue;
        const int last = lastShown(row, w);
        x0 = std::min(x0, first), x1 = std::max(x1, last);
        y0 = std::min(y0, y), y1 = y;
        strongest = std::max(strongest, greatest(row + first, last + 1 - first));
    }
    if (x1 < 0) {
        pixels_ = decltype(pixels_)();
        box_ = Box{};
        return;
    }
    const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
    const size_t n = static_cast<size_t>(bw) * bh;
    // One colour at different strengths: the colour of its strongest pixel, if every pixel is
    // that colour at its own strength. The strengths are taken while that is checked.
    const uint32_t ink = unpremultiply(strongest) | 0xFF000000u;
    uint32_t inkAt[256];
    for (uint32_t a = 0; a < 256; ++a) inkAt[a] = atStrength(ink, a);
    std::vector<uint8_t> strengths(n);
    bool oneColour = true;
    for (int y = 0; oneColour && y < bh; ++y) {
        const uint32_t* row = px + static_cast<size_t>(y + y0) * w + x0;
        uint8_t* out = strengths.data() + static_cast<size_t>(y) * bw;
        for (int x = 0; x < bw; ++x) {
            const uint32_t p = row[x];
            if (p != inkAt[p >> 24]) {
                oneColour = false;
                break;
            }
            out[x] = static_cast<uint8_t>(p >> 24);
        }
    }
    if (oneColour) {
        strengths_ = std::move(strengths);
        ink_ = ink;
        pixels_ = decltype(pixels_)();
    } else if (n < pixels_.size()) {
        std::vector<uint32_t> part(n);
        for (int y = 0; y < bh; ++y)
            std::memcpy(part.data() + static_cast<size_t>(y) * bw, px + static_cast<size_t>(y + y0) * w + x0,
                        static_cast<size_t>(bw) * 4);
        pixels_ = std::move(part);
    } else {
        return;
    }
    box_ = Box{box_.x + x0, box_.y + y0, bw, bh};
}

const uint32_t* BitmapData::pixels(std::vector<uint32_t>& scratch) const {
    if (box_.width == width_ && box_.height == height_ && strengths_.empty()) return pixels_.data();
    scratch.assign(static_cast<size_t>(width_) * height_, 0);
    for (int y = 0; y < box_.height; ++y) {
        uint32_t* row = scratch.data() + static_cast<size_t>(y + box_.y) * width_ + box_.x;
        const size_t from = static_cast<size_t>(y) * box_.width;
        if (strengths_.empty())
            std::copy_n(pixels_.data() + from, box_.width, row);
        else
            for (int x = 0; x < box_.width; ++x) row[x] = atStrength(ink_, strengths_[from + x]);
    }
    return scratch.data();
}

size_t BitmapData::bytesKept() const {
    return pixels_.size() * sizeof(uint32_t) + strengths_.size();
}

uint32_t* BitmapData::pixelsForWriting() {
    keepAll();
    changed(rect());
    return pixels_.data();
}

void BitmapData::dispose() {
    g_pictureBytes -= pictureBytes_;
    pictureBytes_ = 0;
    pixels_ = decltype(pixels_)();
    strengths_ = decltype(strengths_)();
    box_ = Box{};
    changed(rect());
}

void BitmapData::draw(const DisplayObject& source, const Matrix* matrix, bool smoothing) {
    if (!g_drawer) throw Error("BitmapData.draw: this program has no renderer (platform/render) linked");
    keepAll();
    g_drawer(pixels_.data(), width_, height_, source, matrix ? *matrix : Matrix(), smoothing);
    keepLess();
    // What the source can reach, with room for the edges of its shapes.
    const Rectangle& b = source.localBounds();
    if (b.width > 0 || b.height > 0) {
        Rectangle reach = (matrix ? *matrix : Matrix()).transformRect(b);
        const double l = std::max(0.0, std::floor(reach.x) - 2), t = std::max(0.0, std::floor(reach.y) - 2);
        const double r = std::min<double>(width_, std::ceil(reach.right()) + 2);
        const double bt = std::min<double>(height_, std::ceil(reach.bottom()) + 2);
        if (r > l && bt > t) changed(Rectangle(l, t, r - l, bt - t));
    }
}

void BitmapData::setDrawer(Drawer drawer) {
    g_drawer = drawer;
}

uint32_t BitmapData::getPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return unpremultiply(kept(x, y));
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (!transparent_) argb |= 0xFF000000u;
    keepAll();
    pixels_[static_cast<size_t>(y) * width_ + x] = premultiply(argb);
    changed(Rectangle(x, y, 1, 1));
}

void BitmapData::fillRect(const Rectangle& r, uint32_t argb) {
    if (!transparent_) argb |= 0xFF000000u;
    uint32_t p = premultiply(argb);
    int x0 = std::max(0, static_cast<int>(r.x)), y0 = std::max(0, static_cast<int>(r.y));
    int x1 = std::min(width_, static_cast<int>(r.x + r.width)),
        y1 = std::min(height_, static_cast<int>(r.y + r.height));
    if (x1 <= x0 || y1 <= y0) return;
    keepAll();
    for (int y = y0; y < y1; ++y) std::fill_n(pixels_.data() + static_cast<size_t>(y) * width_ + x0, x1 - x0, p);
    changed(Rectangle(x0, y0, x1 - x0, y1 - y0));
}

std::shared_ptr<BitmapData> decodeImage(const std::vector<unsigned char>& bytes, std::string* error) {
    std::string dummy;
    if (!error) error = &dummy;
    static const unsigned char pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Within the budget the memory can still run out (a limit on the address space, other
    // memory held): that picture is refused like a bad one.
    try {
        if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngSig, 8) == 0) return decodePng(bytes, error);
        if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
            return decodeJpeg(bytes, error);
    } catch (const std::bad_alloc&) {
        *error = "out of memory";
        return nullptr;
    }
    *error = bytes.empty() ? "empty file" : "not a PNG or JPEG image";
    return nullptr;
}

}  // namespace rt
