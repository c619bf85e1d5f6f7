/*
 * Tests of format, which fills placeholders in a string, and of append_non_finite, which writes
 * NaN and the infinities.
 */
#include "core/src/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace zarn::core {
namespace format_test {

// A count that does not match is no error: a placeholder without an argument stays as written, and
// a surplus argument is dropped. Doubled braces give one brace, and a lone one is kept. A width
// pads with zeros, so 0xe9 under {:04X} gives 00E9. The lowest 64-bit value is written as a
// subtraction because its digits alone do not fit a signed literal.
TEST(Format, FillsPlaceholdersInOrder) {
    struct Case {
        std::string actual;
        std::string expected;
    };
    const Case cases[] = {
        {format("no placeholders"), "no placeholders"},
        {format("{} of {}", 3, std::string("four")), "3 of four"},
        {format("'{}' is {} bytes", "a.pdf", std::uint64_t(18446744073709551615ull)),
         "'a.pdf' is 18446744073709551615 bytes"},
        {format("{}", std::int64_t(-9223372036854775807ll - 1)), "-9223372036854775808"},
        {format("{} {}", true, 'x'), "true x"},
        {format("U+{:04X}", 0xe9), "U+00E9"},
        {format("{:X} {:x} {:02x}", 255, 255, 5), "FF ff 05"},
        {format("{{}} {}", 1), "{} 1"},
        {format("missing {} and {}", 1), "missing 1 and {}"},
        {format("surplus {}", 1, 2), "surplus 1"},
        {format("unclosed { brace", 1), "unclosed { brace"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// A whole number gets no decimal point, so 100.0 gives "100".
TEST(Format, FloatsUseTheShortestRoundTripForm) {
    EXPECT_EQ(format("{}", 0.1), "0.1");
    EXPECT_EQ(format("{}", 1.5f), "1.5");
    EXPECT_EQ(format("{}", 100.0), "100");
    EXPECT_EQ(format("{}", 0.1f), "0.1");  // a float is not widened to double digits
}

TEST(Format, NonFiniteValuesHaveOneSpelling) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(format("{} {} {}", std::nan(""), infinity, -infinity), "NaN inf -inf");
    EXPECT_EQ(format("{} {}", std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()),
              "NaN -inf");
    // A finite value is left to the caller's own notation.
    std::string out = "x";
    // For a finite value the function returns false and must leave the string alone; the "x"
    // already in it would show a stray write or a clearing.
    EXPECT_FALSE(append_non_finite(out, -0.0));
    EXPECT_FALSE(append_non_finite(out, std::numeric_limits<double>::max()));
    EXPECT_EQ(out, "x");
}

}  // namespace format_test
}  // namespace zarn::core
