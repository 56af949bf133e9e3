#pragma once
// Renderings kept as golden images in the source tree, and the one comparison every golden test
// uses. VOREL_UPDATE_GOLDEN=1 rewrites the files instead of comparing (look at them before
// committing).
//
// Machines differ in how their font and drawing libraries antialias an edge, not in where the
// edge is. So a pixel counts as off only when, in some channel, its colour lies more than
// kColourBound outside the range of the other image's pixels within one pixel of it (either
// way round); an edge drawn a fraction of a pixel lighter or further along stays inside that
// range. Off pixels are then counted per tile, not over the whole picture, so that a line of
// text missing or moved by two pixels, which puts all its off pixels in a few tiles, fails even
// where it is a small part of the picture. Measured on the bundled book's menu page: full
// hinting instead of none gives at most 2 off pixels in a tile, the whole picture drawn a
// quarter or half a pixel aside at most 12; the title missing 73, the title or a row's text
// 4 units lower (2 pixels) 28 and more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/display/BitmapData.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"

namespace golden {

constexpr int kColourBound = 32;
constexpr int kTile = 16;
// More off pixels than this in one tile (1/16 of it) fail.
constexpr int kOffPerTile = 16;

struct Comparison {
    bool sameSize = false;
    long off = 0;
    int worstTile = 0;                   // off pixels in the worst tile
    int worstTileX = 0, worstTileY = 0;  // its top-left pixel

    bool matches() const { return sameSize && worstTile <= kOffPerTile; }
    std::string describe() const {
        std::ostringstream s;
        if (!sameSize) return "the sizes differ";
        s << off << " pixels off; " << worstTile << " in the " << kTile << "x" << kTile << " tile at (" << worstTileX
          << ", " << worstTileY << "), at most " << kOffPerTile << " allowed";
        return s.str();
    }
};

namespace detail {

// How far, in the channel where it is furthest, colour v lies outside the range of `other`'s
// pixels around (x, y).
template <class Other>
int outsideNeighbours(uint32_t v, const Other& other, int x, int y, int w, int h) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int c = (v >> shift) & 0xFF;
        int lo = 255, hi = 0;
        for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
            for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                const int o = (other(nx, ny) >> shift) & 0xFF;
                lo = std::min(lo, o);
                hi = std::max(hi, o);
            }
        worst = std::max({worst, lo - c, c - hi});
    }
    return worst;
}

}  // namespace detail

inline Comparison compare(const rt::render::Image& actual, const rt::BitmapData& expected) {
    Comparison r;
    const int w = actual.width, h = actual.height;
    r.sameSize = expected.width() == w && expected.height() == h;
    if (!r.sameSize) return r;
    auto a = [&](int x, int y) { return actual.pixel(x, y); };
    auto e = [&](int x, int y) { return expected.getPixel32(x, y); };
    const int tilesX = (w + kTile - 1) / kTile;
    std::vector<int> tiles(size_t(tilesX) * ((h + kTile - 1) / kTile));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (detail::outsideNeighbours(a(x, y), e, x, y, w, h) <= kColourBound &&
                detail::outsideNeighbours(e(x, y), a, x, y, w, h) <= kColourBound)
                continue;
            ++r.off;
            int& n = tiles[size_t(y / kTile) * tilesX + x / kTile];
            if (++n > r.worstTile) {
                r.worstTile = n;
                r.worstTileX = x / kTile * kTile;
                r.worstTileY = y / kTile * kTile;
            }
        }
    return r;
}

inline std::filesystem::path sourcePath(const std::string& relativePath) {
    const char* dir = std::getenv("VOREL_SOURCE_DIR");
    return std::filesystem::path(dir ? dir : VOREL_SOURCE_DIR) / relativePath;
}

// The golden image at a path relative to the source tree.
inline std::shared_ptr<rt::BitmapData> load(const std::string& relativePath, std::string* error) {
    auto path = sourcePath(relativePath);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "missing " + path.string() + " (run with VOREL_UPDATE_GOLDEN=1 to make it)";
        return nullptr;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return rt::decodeImage(bytes, error);
}

// Compares a rendering with its golden image (or rewrites the golden image when asked); on a
// mismatch the rendering is written to the temporary folder and named in the failure.
inline void expectMatches(const rt::render::Image& img, const std::string& relativePath) {
    if (std::getenv("VOREL_UPDATE_GOLDEN")) {
        auto path = sourcePath(relativePath);
        std::string error;
        ASSERT_TRUE(rt::writePng(img, path, &error)) << error;
        GTEST_SKIP() << "golden image written to " << path;
    }
    std::string error;
    auto expected = load(relativePath, &error);
    ASSERT_TRUE(expected) << error;
    Comparison c = compare(img, *expected);
    if (c.matches()) return;
    auto actual = std::filesystem::temp_directory_path() /
                  ("vorel-actual-" + std::filesystem::path(relativePath).filename().string());
    rt::writePng(img, actual);
    ADD_FAILURE() << relativePath << ": " << c.describe() << "; the rendering is in " << actual;
}

}  // namespace golden
