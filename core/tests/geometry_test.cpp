/*
 * Tests of the affine transforms: the order of multiplication, the mapping of points, and the
 * spread of non-finite numbers.
 */
#include "core/src/geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <ostream>

namespace zarn::core {

// Stands in the namespace of Transform, not in that of the tests, so that GoogleTest finds it by
// argument-dependent lookup and prints the six numbers on a failure.
void PrintTo(const Transform& m, std::ostream* out) {
    *out << '[' << m.a << ' ' << m.b << ' ' << m.c << ' ' << m.d << ' ' << m.e << ' ' << m.f << ']';
}

namespace geometry_test {

// NaN is unequal even to itself, so the tests check for it with std::isnan and not with EXPECT_EQ.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Shift then scale also scales the offset: (10, 20) becomes (20, 60). Scale then shift leaves it
// at (10, 20). The quarter turn maps (10, 20) to (-20, 10).
TEST(Transform, MultiplyAppliesTheLeftOperandFirst) {
    const Transform scale{2, 0, 0, 3, 0, 0};
    const Transform shift{1, 0, 0, 1, 10, 20};
    const Transform turn{0, 1, -1, 0, 0, 0};  // a quarter turn counter-clockwise
    struct Case {
        const char* name;
        Transform product;
        Transform expected;
    };
    const Case cases[] = {
        {"scale, then shift", multiply(scale, shift), {2, 0, 0, 3, 10, 20}},
        {"shift, then scale", multiply(shift, scale), {2, 0, 0, 3, 20, 60}},
        {"shift, then turn", multiply(shift, turn), {0, 1, -1, 0, -20, 10}},
        {"identity on the left", multiply(identity_transform, turn), turn},
        {"identity on the right", multiply(turn, identity_transform), turn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.product, c.expected);
    }
}

TEST(Transform, PointsTranslationsAndTheSixNumbers) {
    const Transform m = transform_from({2, 1, -1, 3, 5, 7});
    EXPECT_EQ(m, (Transform{2, 1, -1, 3, 5, 7}));
    // x is 2*1 - 1*1 + 5 = 6 and y is 1*1 + 3*1 + 7 = 11.
    EXPECT_EQ(transform_point(m, 1, 1), (Point{6, 11}));
    EXPECT_EQ(transform_point(m, 0, 0), (Point{5, 7}));
    // A translation in m's own space moves the origin by the mapped offset.
    EXPECT_EQ(translate(1, 1, m), (Transform{2, 1, -1, 3, 6, 11}));
    EXPECT_EQ(translate(0, 0, m), m);
}

TEST(Transform, NonFiniteEntriesSpreadAndAreFound) {
    for (int slot = 0; slot < 6; ++slot) {
        for (double bad : {nan, inf, -inf}) {
            SCOPED_TRACE(::testing::Message() << "slot " << slot << " holds " << bad);
            std::array<double, 6> numbers{1, 0, 0, 1, 0, 0};
            numbers[std::size_t(slot)] = bad;
            EXPECT_FALSE(all_finite(transform_from(numbers)));
        }
    }
    EXPECT_TRUE(all_finite(identity_transform));
    // Every product is computed in full: a NaN scale reaches the translation.
    const Transform product = multiply(Transform{1, 0, 0, 1, 5, 5}, Transform{nan, 0, 0, 1, 0, 0});
    EXPECT_TRUE(std::isnan(product.a));
    // e is 5*NaN + 5*0 + 0, which is NaN.
    EXPECT_TRUE(std::isnan(product.e));
    // f is 5*0 + 5*1 + 0 and takes no part of the NaN, so it stays 5.
    EXPECT_EQ(product.f, 5);
}

}  // namespace geometry_test
}  // namespace zarn::core
