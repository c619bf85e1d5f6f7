/*
 * Checks in three tables how colour components become 8-bit RGB: the scaling of one value to a
 * byte, the CMYK product, and the choice of conversion by component count. Out-of-range and NaN
 * inputs get their own rows, because clamping before or after the product gives different colours.
 */
#include "pdf/src/content/color/color_conversion.h"

#include "pdf/tests/content/color_printing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace zarn::pdf {
namespace color_conversion_test {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(UnitToByte, ClampsScalesAndRoundsHalfAwayFromZero) {
    struct Case {
        double value;
        std::uint8_t byte;
    };
    const Case cases[] = {
        {0, 0},     {1, 255},   {0.5, 128},  // 127.5 rounds up
        {0.2, 51},  {0.002, 1}, {0.001, 0},  {0.998, 254}, {0.999, 255},
        {2, 255},   {-1, 0},    {-0.0, 0},   {inf, 255},   {-inf, 0},
        {nan, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(unit_to_byte(c.value), c.byte);
    }
}

// Each channel is (1 - ink)(1 - k), clamped only when it becomes a byte: 0.25 * 255 = 63.75 gives
// 64.
TEST(ColorToRgb, ProductsOfUnclampedComponents) {
    struct Case {
        double c, m, y, k;
        core::Color rgb;
    };
    const Case cases[] = {
        {0, 0, 0, 0, {255, 255, 255}},
        {1, 0, 0, 0, {0, 255, 255}},
        {0, 0, 0, 1, {0, 0, 0}},
        {0.2, 0.4, 0.6, 0, {204, 153, 102}},
        {0, 0, 0, 0.5, {128, 128, 128}},
        // (1 - 1.5)(1 - 1.5) = 0.25: the negative factors multiply.
        {1.5, 1.5, 1.5, 1.5, {64, 64, 64}},
        {1.5, 0, 0, 1.5, {64, 0, 0}},
        {-1, 0, 0, 0, {255, 255, 255}},
        // A NaN reaches only the channels it enters; k enters all three.
        {nan, 0, 0, 0, {0, 255, 255}},
        {0, 0, 0, nan, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.c << ' ' << c.m << ' ' << c.y << ' ' << c.k);
        EXPECT_EQ(color_to_rgb(c.c, c.m, c.y, c.k), c.rgb);
    }
}

// One component is gray, three are RGB and four are CMYK; with two, the missing blue is 0.
// Clamping CMYK must let NaN through: turned into 0 ink, it would give red 255 instead of 0.
TEST(ComponentsToRgb, ByComponentCount) {
    struct Case {
        std::vector<double> components;
        core::Color rgb;
    };
    const Case cases[] = {
        {{}, {0, 0, 0}},
        {{0.5}, {128, 128, 128}},
        {{2}, {255, 255, 255}},
        {{1, 0, 0.5}, {255, 0, 128}},
        {{1, 0, 0, 0}, {0, 255, 255}},
        // CMYK samples are clamped first, unlike the k operator's colours.
        {{1.5, 1.5, 1.5, 1.5}, {0, 0, 0}},
        {{0, 0, 0, -1}, {255, 255, 255}},
        // Counts of no colour space: the leading components as R, G, B.
        {{1, 0.5}, {255, 128, 0}},
        {{0.2, 0.4, 0.6, 0.8, 1}, {51, 102, 153}},
        {{nan}, {0, 0, 0}},
        {{nan, 1, 1}, {0, 255, 255}},
        {{nan, 0, 0, 0}, {0, 255, 255}},
        {{0, 0, 0, nan}, {0, 0, 0}},
        {{1, nan}, {255, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.components));
        EXPECT_EQ(components_to_rgb(c.components), c.rgb);
    }
}

}  // namespace color_conversion_test
}  // namespace zarn::pdf
