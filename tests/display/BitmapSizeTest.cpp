// The size a bitmap is asked for comes from layout arithmetic (a field's width times a
// resolution), so any double may arrive: each is judged before it becomes an int.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/core/Errors.h"
#include "platform/display/BitmapData.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(BitmapSize, SizesOutsideTheLimitsAreInvalidBeforeAnyConversion) {
    struct Case {
        double w, h;
    };
    const Case bad[] = {
        {3e9, 10},
        {10, 3e9},
        {-3e9, 10},
        {1e300, 1e300},
        {std::nan(""), 10},
        {10, std::nan("")},
        {kInf, 10},
        {10, -kInf},
        {0.99, 10},
        {0, 10},
        {-1, 10},
        {8192, 1},
        {1, 8192},
        {4096, 4096},       // 16,777,216 pixels: one more than a bitmap may
                            // hold
        {2147483648.0, 1},  // one past the largest int
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        try {
            rt::BitmapData b(c.w, c.h);
            ADD_FAILURE() << "accepted as " << b.width() << " x " << b.height();
        } catch (const rt::ArgumentError& e) {
            EXPECT_STREQ(e.what(), "Invalid BitmapData.");
        } catch (const std::exception& e) {
            ADD_FAILURE() << "refused with the wrong error: " << e.what();
        }
    }
}

TEST(BitmapSize, SizesWithinTheLimitsAreTruncated) {
    struct Case {
        double w, h;
        int wantW, wantH;
    };
    const Case good[] = {
        {1, 1, 1, 1}, {1.99, 2.5, 1, 2}, {8191.9, 2, 8191, 2}, {4096, 4095.5, 4096, 4095},  // 16,773,120 pixels
    };
    for (const auto& c : good) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        rt::BitmapData b(c.w, c.h, true, 0);
        EXPECT_EQ(b.width(), c.wantW);
        EXPECT_EQ(b.height(), c.wantH);
    }
}

}  // namespace
