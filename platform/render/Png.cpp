/*
 * Writes images and bitmaps as 8-bit RGBA PNG files through libpng. Each writePng passes a
 * callback that returns unpremultiplied ARGB, and writeRgba turns those words into RGBA bytes,
 * opens the file and hands row pointers to encode. Encode turns libpng's error longjmp into a
 * false return, with the message kept in PngFailure.
 */
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/render/Renderer.h"

namespace rt {

namespace {

struct PngFailure {
    std::string message;
};

void onPngError(png_structp png, png_const_charp msg) {
    // The error pointer is the PngFailure given at creation. The handler must not return to
    // libpng, so it jumps back to encode's setjmp.
    auto* f = static_cast<PngFailure*>(png_get_error_ptr(png));
    if (f) f->message = msg;
    png_longjmp(png, 1);
}
// Warnings are dropped; only errors abort.
void onPngWarning(png_structp, png_const_charp) {}

// Nothing here but what libpng needs: its error path jumps back into this frame.
bool encode(FILE* file, int width, int height, png_bytep* rows, PngFailure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    if (!png) {
        failure.message = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Reached again after onPngError jumps, so the structs are freed here instead of below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// pixelAt gives unpremultiplied ARGB words.
template <class PixelAt>
bool writeRgba(int width, int height, PixelAt pixelAt, const std::filesystem::path& path, std::string* error) {
    std::string ignored;
    // A null error pointer is pointed at a local, so every path below can assign to *error.
    if (!error) error = &ignored;
    if (width <= 0 || height <= 0) {
        *error = "empty image";
        return false;
    }
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixelAt(x, y);
            unsigned char* o = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            // 0xAARRGGBB becomes bytes R, G, B, A; for example, 0x80FF0000 gives FF 00 00 80.
            o[0] = (p >> 16) & 0xFF;
            o[1] = (p >> 8) & 0xFF;
            o[2] = p & 0xFF;
            o[3] = (p >> 24) & 0xFF;
        }
    // The deleter closes the file on every return, including after encode fails.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        *error = "cannot open " + path.string() + " for writing";
        return false;
    }
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) rows[y] = rgba.data() + static_cast<size_t>(y) * width * 4;
    PngFailure failure;
    if (!encode(file.get(), width, height, rows.data(), failure)) {
        *error = "cannot write " + path.string() + ": " + failure.message;
        return false;
    }
    // Buffered bytes can still fail to reach the file, so the flush result decides success.
    if (std::fflush(file.get()) != 0) {
        *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace

bool writePng(const render::Image& image, const std::filesystem::path& path, std::string* error) {
    return writeRgba(
        image.width, image.height, [&](int x, int y) { return image.pixel(x, y); }, path, error);
}

bool writePng(const BitmapData& bitmap, const std::filesystem::path& path, std::string* error) {
    return writeRgba(
        bitmap.width(), bitmap.height(), [&](int x, int y) { return bitmap.getPixel32(x, y); }, path, error);
}

}  // namespace rt
