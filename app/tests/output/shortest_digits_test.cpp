#include "app/src/output/shortest_digits.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace zarn::app {
namespace shortest_digits_test {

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

// A decimal with its trailing zeros dropped: equal values, equal forms.
std::pair<std::uint64_t, int> without_trailing_zeros(ShortestDecimal decimal) {
    while (decimal.significand != 0 && decimal.significand % 10 == 0) {
        decimal.significand /= 10;
        ++decimal.exponent;
    }
    return {decimal.significand, decimal.exponent};
}

std::size_t digit_count(std::uint64_t value) { return std::to_string(value).size(); }

// The rounding path must answer exactly when the interval bounds find 15
// digits or fewer, with the same decimal, wherever the value lies in its
// range [2^-26, 2^50); outside it, it never answers. Returns whether it
// answered.
bool expect_rounding_agrees(double value) {
    SCOPED_TRACE(::testing::Message() << std::setprecision(17) << value << " " << std::hexfloat << value);
    const auto expected = without_trailing_zeros(shortest_decimal_by_interval(value));
    ShortestDecimal decimal;
    const bool answered = fifteen_digit_decimal(value, decimal);
    if (answered) {
        EXPECT_EQ(without_trailing_zeros(decimal), expected);
    }
    const bool in_range = value >= 0x1p-26 && value < 0x1p50;
    EXPECT_EQ(answered, in_range && digit_count(expected.first) <= 15);
    return answered;
}

TEST(FifteenDigitDecimal, AgreesWithTheIntervalBoundsOnEdgeValues) {
    struct Case {
        double value;
        bool answered;
    };
    const Case cases[] = {
        {0.1, true},
        {0.3, true},
        {0.1 + 0.2, false},  // 17 digits
        {1.0 / 3.0, false},
        {9.9626, true},
        {107.8478378, true},
        {107.84783780000001, false},
        {428.10300000000035, false},
        {612.0, true},
        {1.0000000000000002, false},  // 1 + 2^-52
        {0x1p-20, true},              // 9.5367431640625e-7, exact in 14 digits
        {0x1p-24, false},             // 5.960464477539063e-8 needs 16
        {1.5e-8, true},
        {2e-8, true},      // in the range's lowest binade
        {0x1p-26, false},  // the range's lowest value needs 17 digits
        {1e-8, false},  // below 2^-26: left to the interval bounds
        {123456789012345.0, true},
        {999999999999999.0, true},
        {999999999999999.9, false},  // 16 digits below 10^15
        {123456789012345.67, false},
        {15.000000000000002, false},  // scaled past 10^15, 17 digits
        {15.5, true},                 // scaled past 10^15, 3 digits
        {1e15, true},
        {1.1e15, true},
        {1125899906842623.0, false},  // 2^50 - 1: 16 digits
        {0x1p50, false},              // 2^50: past the range
        {1234567890123450.0, false},
        {1e16, false},
        {1e300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::setprecision(17) << c.value);
        EXPECT_EQ(expect_rounding_agrees(c.value), c.answered);
    }
}

// Around each power of ten and of two in the range, where the scale, the
// digit count and the rounding interval change, and every double next to
// decimals of few digits.
TEST(FifteenDigitDecimal, AgreesWithTheIntervalBoundsNearPowersAndShortDecimals) {
    for (int exponent = -30; exponent <= 52; ++exponent)
        for (double value : neighbours(std::ldexp(1.0, exponent), 4))
            expect_rounding_agrees(value);
    for (int exponent = -9; exponent <= 16; ++exponent) {
        const std::string text = "1e" + std::to_string(exponent);
        double power = 0;
        std::from_chars(text.data(), text.data() + text.size(), power);
        for (double value : neighbours(power, 4))
            expect_rounding_agrees(value);
        for (int digit = 2; digit <= 19; ++digit)
            for (double value : neighbours(power * digit, 2))
                expect_rounding_agrees(value);
    }
    for (std::int64_t i = 1; i <= 20000; ++i)
        for (double value : neighbours(double(i) / 1000, 2))
            expect_rounding_agrees(value);
}

// Page coordinates as a PDF's words give them (decimals of up to seven
// places, and their sums and scalings, which mostly need 16 or 17 digits)
// and bit patterns over the whole range, by a fixed generator.
TEST(FifteenDigitDecimal, AgreesWithTheIntervalBoundsOnCoordinatesAndRandomBitPatterns) {
    std::uint64_t state = 0xc00d;
    auto next = [&state] {
        // splitmix64
        std::uint64_t z = (state += 0x9e3779b97f4a7c15);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return z ^ (z >> 31);
    };
    constexpr double scales[] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7};
    std::size_t answered = 0;
    std::size_t refused = 0;
    for (int i = 0; i < 1000000; ++i) {
        const double a = double(next() % 10000000) * scales[next() % 8];
        const double b = double(next() % 1000000) * scales[next() % 8];
        for (double value : {a, a + b, a * 0.75 + b, a * 1.0000001})
            if (std::isnormal(value))
                (expect_rounding_agrees(value) ? answered : refused)++;
        // Exponents folded into [2^-30, 2^52).
        const std::uint64_t z = next();
        const double pattern =
            std::bit_cast<double>((z & 0x000fffffffffffff) | (std::uint64_t(1023 - 30 + (z >> 52) % 82) << 52));
        (expect_rounding_agrees(pattern) ? answered : refused)++;
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_GT(answered, 1000000u);
    EXPECT_GT(refused, 1000000u);
}

}  // namespace shortest_digits_test
}  // namespace zarn::app
