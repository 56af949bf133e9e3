// Where large pixel buffers come from: memory the process keeps and reuses, and memory made
// ready ahead of need.
#include <gtest/gtest.h>

#include "platform/display/BitmapData.h"

using rt::BitmapData;
namespace pm = rt::pixel_memory;

namespace {

// 256 x 256 pixels: 256 kB, well above the heap's share, eight to a 2 MB run.
constexpr int kSide = 256;
constexpr size_t kBytes = size_t{kSide} * kSide * 4;

bool allPixels(const BitmapData& d, uint32_t argb) {
    for (int y = 0; y < d.height(); ++y)
        for (int x = 0; x < d.width(); ++x)
            if (d.getPixel32(x, y) != argb) return false;
    return true;
}

}  // namespace

TEST(PixelMemory, AFreedBufferIsHandedOutAgainWithTheNewBitmapsOwnFill) {
    if (!pm::kPooled) GTEST_SKIP() << "sanitizer builds keep pixels on the heap";
    auto first = std::make_unique<BitmapData>(kSide, kSide, true, 0xFFFF0000u);
    const uint32_t* where = first->pixelsForWriting();
    first.reset();
    const size_t held = pm::stats().held;
    for (uint32_t fill : {0x80000000u, 0xFF00FF00u}) {
        SCOPED_TRACE(fill);
        BitmapData again(kSide, kSide, true, fill);
        EXPECT_EQ(again.pixelsForWriting(), where);
        EXPECT_TRUE(allPixels(again, fill));
        EXPECT_EQ(pm::stats().held, held);
    }
}

TEST(PixelMemory, PreparedMemoryServesLaterBitmapsWithoutMappingMore) {
    if (!pm::kPooled) GTEST_SKIP() << "sanitizer builds keep pixels on the heap";
    const size_t want = 3 * (size_t{2} << 20);
    int steps = 1;
    while (pm::prepare(want)) ++steps;
    EXPECT_EQ(steps, 3);  // one 2 MB run a call
    EXPECT_GE(pm::stats().free, want);
    EXPECT_FALSE(pm::prepare(want));  // nothing more to do
    const auto before = pm::stats();
    std::vector<std::unique_ptr<BitmapData>> rows;
    for (size_t used = 0; used + kBytes <= want; used += kBytes)
        rows.push_back(std::make_unique<BitmapData>(kSide, kSide, true, 0xFF000000u));
    EXPECT_EQ(rows.size(), want / kBytes);
    EXPECT_EQ(pm::stats().takenCold, before.takenCold);
    EXPECT_EQ(pm::stats().held, before.held);
    for (const auto& row : rows) EXPECT_TRUE(allPixels(*row, 0xFF000000u));
}

TEST(PixelMemory, HugeAndSmallBuffersAreNotKept) {
    if (!pm::kPooled) GTEST_SKIP() << "sanitizer builds keep pixels on the heap";
    const auto before = pm::stats();
    {
        BitmapData huge(4096, 1100, false, 0xFF123456u);  // 18 MB: a mapping of its own
        BitmapData small(100, 100);                       // 40 kB: the heap's
        EXPECT_EQ(huge.getPixel32(4095, 1099), 0xFF123456u);
        EXPECT_EQ(small.getPixel32(99, 99), 0xFFFFFFFFu);
        EXPECT_EQ(pm::stats().held, before.held);
    }
    EXPECT_EQ(pm::stats().held, before.held);
    EXPECT_EQ(pm::stats().free, before.free);
}
