// The image loader: PNG or JPEG bytes to a bitmap. Bad data gives null with a reason;
// a decoded bitmap has a size within the limits and every pixel readable.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/display/BitmapData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    std::string error;
    auto bitmap = rt::decodeImage(bytes, &error);
    if (!bitmap) {
        if (error.empty()) fuzz::fail("an image refused without a reason");
        return 0;
    }
    const int w = bitmap->width(), h = bitmap->height();
    if (w < 1 || h < 1) fuzz::fail("a decoded image without pixels");
    // Every pixel is read (a short buffer shows up under the address sanitizer); the sum
    // only keeps the reads from being optimised away.
    uint32_t sum = bitmap->getPixel32(w - 1, h - 1);
    std::vector<uint32_t> scratch;
    const uint32_t* px = bitmap->pixels(scratch);
    for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i) sum += px[i];
    if (sum == 0x12345678u && w == 0x7FFFFFFF) fuzz::fail("unreachable");
    return 0;
}
