/*
 * Checks that saturating_cast drops the fraction of a double and clamps the result to the range of
 * the target integer type, with NaN giving zero.
 */
#include "font/src/types/saturating_cast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace zarn::font {
namespace saturating_cast_test {

TEST(SaturatingCast, TruncatesAndClamps) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        std::int16_t i16;
        std::int32_t i32;
        std::uint16_t u16;
    };
    // Truncation goes toward zero, so -10.9 becomes -10, or 0 when unsigned. The lowest 32-bit
    // value is written as a subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {0, 0, 0, 0},
        {10.9, 10, 10, 10},
        {-10.9, -10, -10, 0},
        {40000, 32767, 40000, 40000},
        {-40000, -32768, -40000, 0},
        {1e300, 32767, 2147483647, 65535},
        {-inf, -32768, -2147483647 - 1, 0},
        {nan, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(saturating_cast<std::int16_t>(c.value), c.i16);
        EXPECT_EQ(saturating_cast<std::int32_t>(c.value), c.i32);
        EXPECT_EQ(saturating_cast<std::uint16_t>(c.value), c.u16);
    }
    // 1e19 is above the 64-bit maximum of about 9.22e18.
    EXPECT_EQ(saturating_cast<std::int64_t>(1e19), std::numeric_limits<std::int64_t>::max());
}

}  // namespace saturating_cast_test
}  // namespace zarn::font
