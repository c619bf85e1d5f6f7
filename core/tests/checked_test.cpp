/*
 * Checks 64-bit signed addition and subtraction that stop at the limits of the type, running each
 * pair of operands through both.
 */
#include "core/src/checked.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zarn::core {
namespace checked_test {

TEST(SaturatingSigned, HeldAtTheLimitsInsteadOfWrapping) {
    struct Case {
        std::int64_t a;
        std::int64_t b;
        std::int64_t sum;
        std::int64_t difference;
    };
    // The rows sit on both sides of the edge: -1 - INT64_MIN is exactly INT64_MAX and fits, while
    // 0 - INT64_MIN is one more and is held there. Likewise -2 - INT64_MAX is one below INT64_MIN.
    const Case cases[] = {
        {5, -7, -2, 12},
        {INT64_MAX, 1, INT64_MAX, INT64_MAX - 1},
        {INT64_MAX, -1, INT64_MAX - 1, INT64_MAX},
        {INT64_MIN, -1, INT64_MIN, INT64_MIN + 1},
        {INT64_MIN, 1, INT64_MIN + 1, INT64_MIN},
        {0, INT64_MIN, INT64_MIN, INT64_MAX},
        {-1, INT64_MIN, INT64_MIN, INT64_MAX},
        {-2, INT64_MAX, INT64_MAX - 2, INT64_MIN},
        {INT64_MAX, INT64_MAX, INT64_MAX, 0},
        {INT64_MIN, INT64_MIN, INT64_MIN, 0},
        {INT64_MAX, INT64_MIN, -1, INT64_MAX},
        {INT64_MIN, INT64_MAX, -1, INT64_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " and " << c.b);
        EXPECT_EQ(saturating_add_i64(c.a, c.b), c.sum);
        EXPECT_EQ(saturating_sub_i64(c.a, c.b), c.difference);
    }
}

}  // namespace checked_test
}  // namespace zarn::core
