#include "platform/display/BitmapData.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include "platform/core/Errors.h"

namespace rt {

namespace {
constexpr int kMaxSide = 8191;
constexpr long kMaxPixels = 16777215;

uint32_t premultiply(uint32_t argb) {
    uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    auto ch = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (ch((argb >> 16) & 0xFF) << 16) | (ch((argb >> 8) & 0xFF) << 8) | ch(argb & 0xFF);
}

uint32_t unpremultiply(uint32_t p) {
    uint32_t a = p >> 24;
    if (a == 255 || a == 0) return a == 0 ? 0 : p;
    auto ch = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (ch((p >> 16) & 0xFF) << 16) | (ch((p >> 8) & 0xFF) << 8) | ch(p & 0xFF);
}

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

std::shared_ptr<BitmapData> decodePng(const std::vector<unsigned char>& bytes, std::string* error) {
    std::string msg;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &msg, pngErrorFn, pngWarnFn);
    if (!png) {
        *error = "out of memory";
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    PngReader reader{&bytes, 0};
    std::shared_ptr<BitmapData> result;
    std::vector<png_bytep> rows;
    std::vector<unsigned char> buffer;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        *error = "bad PNG data: " + msg;
        return nullptr;
    }
    png_set_read_fn(png, &reader, pngRead);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int bitDepth = png_get_bit_depth(png, info), colorType = png_get_color_type(png, info);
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
    buffer.resize(static_cast<size_t>(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = buffer.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    result = std::make_shared<BitmapData>(w, h, true, 0);
    uint32_t* px = result->data();
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        const unsigned char* p = &buffer[i * 4];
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

std::shared_ptr<BitmapData> decodeJpeg(const std::vector<unsigned char>& bytes, std::string* error) {
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    std::memset(&jerr, 0, sizeof jerr);
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = jpegErrorExit;
    jerr.mgr.output_message = jpegOutput;
    std::vector<unsigned char> row;
    std::shared_ptr<BitmapData> result;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        *error = std::string("bad JPEG data: ") + jerr.message;
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Checked before decompression starts: a progressive image gets buffers for all its
    // coefficients there, so a few hundred bytes that claim a huge size would allocate
    // gigabytes before the output size could be refused.
    if (cinfo.image_width > kMaxSide || cinfo.image_height > kMaxSide ||
        static_cast<long>(cinfo.image_width) * cinfo.image_height > kMaxPixels) {
        jpeg_destroy_decompress(&cinfo);
        *error = "image too large";
        return nullptr;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    unsigned w = cinfo.output_width, h = cinfo.output_height;
    if (w > kMaxSide || h > kMaxSide || static_cast<long>(w) * h > kMaxPixels) {
        jpeg_destroy_decompress(&cinfo);
        *error = "image too large";
        return nullptr;
    }
    result = std::make_shared<BitmapData>(w, h, false, 0xFF000000);
    row.resize(static_cast<size_t>(w) * 3);
    uint32_t* px = result->data();
    while (cinfo.output_scanline < h) {
        unsigned y = cinfo.output_scanline;
        unsigned char* rp = row.data();
        jpeg_read_scanlines(&cinfo, &rp, 1);
        for (unsigned x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] =
                0xFF000000u | (uint32_t(row[x * 3]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3 + 2];
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return result;
}
}  // namespace

BitmapData::BitmapData(double width, double height, bool transparent, uint32_t fillColor)
    : width_(static_cast<int>(width)), height_(static_cast<int>(height)), transparent_(transparent) {
    if (!(width >= 1) || !(height >= 1) || width_ > kMaxSide || height_ > kMaxSide ||
        static_cast<long>(width_) * height_ > kMaxPixels)
        throw ArgumentError("Invalid BitmapData.");
    if (!transparent) fillColor |= 0xFF000000u;
    pixels_.assign(static_cast<size_t>(width_) * height_, premultiply(fillColor));
}

uint32_t BitmapData::getPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return unpremultiply(pixels_[static_cast<size_t>(y) * width_ + x]);
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (!transparent_) argb |= 0xFF000000u;
    pixels_[static_cast<size_t>(y) * width_ + x] = premultiply(argb);
}

void BitmapData::fillRect(const Rectangle& r, uint32_t argb) {
    if (!transparent_) argb |= 0xFF000000u;
    uint32_t p = premultiply(argb);
    int x0 = std::max(0, static_cast<int>(r.x)), y0 = std::max(0, static_cast<int>(r.y));
    int x1 = std::min(width_, static_cast<int>(r.x + r.width)), y1 = std::min(height_, static_cast<int>(r.y + r.height));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) pixels_[static_cast<size_t>(y) * width_ + x] = p;
}

std::shared_ptr<BitmapData> decodeImage(const std::vector<unsigned char>& bytes, std::string* error) {
    std::string dummy;
    if (!error) error = &dummy;
    static const unsigned char pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngSig, 8) == 0) return decodePng(bytes, error);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return decodeJpeg(bytes, error);
    *error = bytes.empty() ? "empty file" : "not a PNG or JPEG image";
    return nullptr;
}

}  // namespace rt
