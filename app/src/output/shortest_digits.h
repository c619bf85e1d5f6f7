// The shortest decimal that reads back as a given double: the fewest
// significant digits whose value rounds to the double under round-to-nearest,
// the one nearest the double when several have that many digits, and the one
// with an even last digit when two are equally near. These are the digits
// std::to_chars gives with no precision; they are found here with one
// 128-bit multiplication by a power of ten per interval bound, with no
// loop over digits.
#pragma once

#include <cstdint>

namespace zarn::app {

// significand × 10^exponent. The significand has at most 17 digits and
// may end in zeros, which the caller drops as it writes the digits.
struct ShortestDecimal {
    std::uint64_t significand = 0;
    int exponent = 0;
};

// For finite, positive, normal doubles only (the caller sends zero,
// subnormals and non-finite values elsewhere): their digits come from the
// table, whose range covers exactly the exponents normal doubles need.
// Tries fifteen_digit_decimal first, then shortest_decimal_by_interval.
ShortestDecimal shortest_decimal(double value);

// The shortest decimal of `value` (positive, normal) when it has at most 15
// significant digits and `value` lies in [2^-26, 2^50) (about 1.5 × 10^-8
// to 1.1 × 10^15), found by
// scaling by an exact power of ten, rounding to an integer and dividing
// back; false when there is no such decimal or `value` is out of that
// range. Distinct decimals of 15 digits or fewer never round to the same
// double, so a decimal that reads back as `value` is the shortest one.
bool fifteen_digit_decimal(double value, ShortestDecimal& decimal);

// The shortest decimal of `value` (positive, normal) from the bounds of the
// interval of reals that round to it, whatever its number of digits.
ShortestDecimal shortest_decimal_by_interval(double value);

}  // namespace zarn::app
