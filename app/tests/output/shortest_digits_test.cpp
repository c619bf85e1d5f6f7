#include "app/src/output/shortest_digits.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zarn::app {
namespace {

// The library's shortest digits in scientific form, d[.ddd]e±XX, as the
// digits and the exponent of the last one (the form shortest_decimal gives
// once its trailing zeros are dropped).
std::string library_form(double value) {
    std::array<char, 40> text;
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific);
    std::string digits;
    const char* p = text.data();
    for (; *p != 'e'; ++p)
        if (*p != '.')
            digits += *p;
    int exponent = 0;
    const char* exponent_start = p + 1 + (p[1] == '+' ? 1 : 0);
    std::from_chars(exponent_start, result.ptr, exponent);
    return digits + "e" + std::to_string(exponent - int(digits.size()) + 1);
}

std::string our_form(double value) {
    ShortestDecimal decimal = shortest_decimal(value);
    while (decimal.significand % 10 == 0) {
        decimal.significand /= 10;
        ++decimal.exponent;
    }
    return std::to_string(decimal.significand) + "e" + std::to_string(decimal.exponent);
}

void expect_library_digits(double value) {
    SCOPED_TRACE(::testing::Message() << std::hexfloat << value);
    EXPECT_EQ(our_form(value), library_form(value));
}

// Doubles next to `value`, `steps` each way, that are still normal.
std::vector<double> neighbours(double value, int steps) {
    std::vector<double> values{value};
    double below = value;
    double above = value;
    for (int i = 0; i < steps; ++i) {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, std::numeric_limits<double>::infinity());
        values.push_back(below);
        values.push_back(above);
    }
    std::erase_if(values, [](double v) { return !std::isnormal(v); });
    return values;
}

TEST(ShortestDecimal, KnownValues) {
    struct Case {
        double value;
        std::string form;
    };
    const Case cases[] = {
        {1.0, "1e0"},
        {0.1, "1e-1"},
        {0.3, "3e-1"},
        {0.1 + 0.2, "30000000000000004e-17"},
        {612.0, "612e0"},
        {1e23, "1e23"},
        {std::numeric_limits<double>::min(), "22250738585072014e-324"},
        {std::numeric_limits<double>::max(), "17976931348623157e292"},
        {9007199254740993.0, "9007199254740992e0"},  // 2^53 + 1 rounds to 2^53
        {123456.75, "12345675e-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(our_form(c.value), c.form);
        EXPECT_EQ(library_form(c.value), c.form);
    }
}

// Where the digits are hardest to get right: powers of two (whose interval
// below is half the one above), powers of ten, the ends of the normal
// range, integers near 2^53 where they stop being exact, halves, and
// values whose layout changes between plain and exponent form.
TEST(ShortestDecimal, MatchesTheLibraryAtEdgeValues) {
    for (int exponent = -1022; exponent <= 1023; ++exponent)
        for (double value : neighbours(std::ldexp(1.0, exponent), 2))
            expect_library_digits(value);
    for (int exponent = -307; exponent <= 308; ++exponent) {
        const std::string text = "1e" + std::to_string(exponent);
        double power = 0;
        std::from_chars(text.data(), text.data() + text.size(), power);
        for (double value : neighbours(power, 3))
            expect_library_digits(value);
        for (int digit = 2; digit <= 9; ++digit)
            if (std::isfinite(power * digit))
                expect_library_digits(power * digit);
    }
    for (double value : neighbours(std::numeric_limits<double>::max(), 3))
        expect_library_digits(value);
    for (double value : neighbours(std::numeric_limits<double>::min(), 3))
        expect_library_digits(value);
    for (double value : neighbours(9007199254740992.0, 20))
        expect_library_digits(value);
    for (std::int64_t i = 1; i <= 100000; ++i) {
        expect_library_digits(double(i));
        expect_library_digits(double(i) + 0.5);
        expect_library_digits(double(i) / 1024);
        expect_library_digits(double(i) * 1e-5);
        expect_library_digits(double(i) * 1e10);
    }
}

// Millions of bit patterns spread over every exponent, by a fixed
// generator so that a failure repeats.
TEST(ShortestDecimal, MatchesTheLibraryOnRandomBitPatterns) {
    std::uint64_t state = 0x5eed;
    std::size_t compared = 0;
    std::size_t mismatches = 0;
    for (int i = 0; i < 2000000; ++i) {
        // splitmix64
        std::uint64_t z = (state += 0x9e3779b97f4a7c15);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        z ^= z >> 31;
        const double value = std::bit_cast<double>(z & ~(std::uint64_t(1) << 63));
        if (!std::isnormal(value))
            continue;
        ++compared;
        if (our_form(value) != library_form(value) && ++mismatches <= 10)
            ADD_FAILURE() << std::hexfloat << value << ": " << our_form(value) << " vs " << library_form(value);
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(compared, 1950000u);
}

}  // namespace
}  // namespace zarn::app
