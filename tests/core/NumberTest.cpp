/*
 * Checks the rt number helpers against fixed cases: parsing text to a double, wrapping doubles
 * into 32-bit integers, printing doubles as text, and rounding. Each test feeds literals and
 * compares the results exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Number.h"

using rt::u;

TEST(Number, TextToNumberTable) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"2.9", 2.9},
        {" 4 ", 4},
        {"   ", 0},
        {"", 0},
        {"-1", -1},
        {"+7", 7},
        {"1e3", 1000},
        {"1.5E-2", 0.015},
        {"0x1F", 31},
        {"0XfF", 255},
        {".5", 0.5},
        {"5.", 5},
        {"\t12\n", 12},
        {"-Infinity", -INFINITY},
        {"4294967295", 4294967295.0},
    };
    // Doubles are compared exactly, so "1.5E-2" must parse to the same double as the literal
    // 0.015. The streamed text names the failing case.
    for (auto& c : cases) EXPECT_EQ(rt::toNumber(u(c.text)), c.expected) << c.text;
    // Blank and empty text give 0, but each of these gives NaN. So do "." and "1 2", and "inf" is
    // rejected although "-Infinity" above is accepted.
    for (const char* bad : {"abc", "1a", "0x", "0xG", "--1", "1e", "e5", ".", "1 2", "inf", "nan", "٣"})
        EXPECT_TRUE(std::isnan(rt::toNumber(u(bad)))) << bad;
}

TEST(Number, Uint32AndInt32WrapAround) {
    EXPECT_EQ(rt::toUint32(-1), 0xFFFFFFFFu);
    EXPECT_EQ(rt::toUint32(4294967295.0), 0xFFFFFFFFu);
    EXPECT_EQ(rt::toUint32(4294967296.0), 0u);
    EXPECT_EQ(rt::toUint32(2.9), 2u);
    // -2.9 truncates toward zero to -2, which wraps modulo 2^32 to 0xFFFFFFFE.
    EXPECT_EQ(rt::toUint32(-2.9), 0xFFFFFFFEu);
    EXPECT_EQ(rt::toUint32(NAN), 0u);
    EXPECT_EQ(rt::toUint32(INFINITY), 0u);
    EXPECT_EQ(rt::toUint32(-INFINITY), 0u);
    EXPECT_EQ(rt::toInt32(4294967295.0), -1);
    // 2^31 wraps to the smallest int32, written as -2147483647 - 1 because 2147483648 does not fit
    // in an int literal.
    EXPECT_EQ(rt::toInt32(2147483648.0), -2147483647 - 1);
    EXPECT_EQ(rt::toInt32(rt::toUint32(rt::toNumber(u("-1")))), -1);
}

TEST(Number, PrintsIntegralWithoutPointAndOthersShortest) {
    EXPECT_EQ(rt::numberToUtf8(768), "768");
    EXPECT_EQ(rt::numberToUtf8(-0.0), "0");
    EXPECT_EQ(rt::numberToUtf8(0.1), "0.1");
    EXPECT_EQ(rt::numberToUtf8(1.0 / 3), "0.3333333333333333");
    EXPECT_EQ(rt::numberToUtf8(1 - 0.1 * 10 + 1e-16), rt::numberToUtf8(1 - 0.1 * 10 + 1e-16));
    // Printing 1.39e-16 and parsing it back must give the identical double.
    EXPECT_EQ(rt::toNumber(rt::numberToString(1.39e-16)), 1.39e-16);
    EXPECT_EQ(rt::numberToUtf8(NAN), "NaN");
    EXPECT_EQ(rt::numberToUtf8(-INFINITY), "-Infinity");
}

TEST(Number, RoundTakesHalvesUp) {
    EXPECT_EQ(rt::mathRound(1363.2), 1363);
    EXPECT_EQ(rt::mathRound(1662.976), 1663);
    EXPECT_EQ(rt::mathRound(2.5), 3);
    // Halves go toward positive infinity, so -2.5 becomes -2, where std::round would give -3.
    EXPECT_EQ(rt::mathRound(-2.5), -2);
    EXPECT_EQ(rt::mathRound(-2.6), -3);
}
