#include "core/src/hex.h"

#include <gtest/gtest.h>

namespace zarn::core {
namespace hex_test {

TEST(Hex, DigitValuesInEitherCaseAndNothingAroundThem) {
    struct Case {
        char c;
        int expected;
    };
    // The neighbours of each digit range in ASCII, and bytes above 0x7F.
    const Case cases[] = {
        {'0', 0},   {'9', 9},   {'a', 10},  {'f', 15},  {'A', 10},     {'F', 15},     {'/', -1},
        {':', -1},  {'`', -1},  {'g', -1},  {'@', -1},  {'G', -1},     {'\0', -1},    {'\xff', -1},
        {'x', -1},  {' ', -1},  {'\xb0', -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex_digit_value(c.c), c.expected) << int(static_cast<unsigned char>(c.c));
}

}  // namespace hex_test
}  // namespace zarn::core
